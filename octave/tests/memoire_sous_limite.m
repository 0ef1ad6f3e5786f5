function memoire_sous_limite ()
  % Run by ctest under an address-space limit (ulimit -v) of about 2 GB: requests whose
  % outputs cannot fit end with the plug-in's memory message and Octave goes on; small
  % requests still succeed. Prints "N passed, N failed" and exits with status 1 on failure.
  global resultats_tests
  resultats_tests = struct ('passes', 0, 'echecs', 0);
  crash_dumps_octave_core (false);
  setenv ('CASCADE_GRAINE', '42');
  grand = 1 / 29999;   % 30000 x 30000 nodes: a 7.2 GB field
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 0.05, 3, [0.5 0 1], 2, 0);
  cas = {
    'simuler_cascade', {1, 1, 0.1, grand, 3, [0.5 0 1], 2, 0}, 3
    'zoomer_cascade',  {[0 0 1 1], grand, 0.05, 0.1, T, Z},    3
    'tracer_spline',   {[1 0; 0 1; -1 0; 0 -1; 1 0], 1e8},     1
  };
  for k = 1:rows (cas)
    verifier_erreur (@() appeler (cas{k, 3}, cas{k, 1}, cas{k, 2}{:}), ...
                     [cas{k, 1} ': Memoire insuffisante !'], sprintf ('%s beyond memory', cas{k, 1}));
  end
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 0.01, 3, [0.5 0 1], 2, 0);
  verifier_egal (size (Q), [101 101], 'a small simulation still succeeds');
  [Q2, T2, Z2] = zoomer_cascade ([0 0 0.5 0.5], 0.005, 0.05, 0.1, T, Z);
  verifier_egal (size (Q2), [101 101], 'a small zoom still succeeds');
  verifier_egal (size (tracer_spline ([1 0; 0 1; -1 0; 0 -1; 1 0], 16)), [65 2], ...
                 'a small curve still succeeds');
  % A plug-in cleared and loaded again leaves nothing behind: the working lists it kept
  % for its next calls go back to the system with the module (about 10 MiB a load here).
  [Q, T, Z] = simuler_cascade (1, 1, 1/512, 1/1024, 1, [-0.05 0.1 1], 2, 0);
  clear Q T Z simuler_cascade
  avant = memoire_residente ();
  for k = 1:15
    [Q, T, Z] = simuler_cascade (1, 1, 1/512, 1/1024, 1, [-0.05 0.1 1], 2, 0);
    clear Q T Z simuler_cascade
  end
  croissance = (memoire_residente () - avant) / 1024;
  verifier (croissance < 30, sprintf (['a plug-in cleared and loaded again 15 times ' ...
                                       'leaves no memory behind (%.0f MiB more)'], croissance));
  unsetenv ('CASCADE_GRAINE');
  printf ('%d passed, %d failed\n', resultats_tests.passes, resultats_tests.echecs);
  exit (resultats_tests.echecs > 0);
end
