function kilo_octets = memoire_residente ()
  % The resident memory of this process (VmRSS), in kB.
  etat = fileread ('/proc/self/status');
  kilo_octets = str2double (regexp (etat, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end
