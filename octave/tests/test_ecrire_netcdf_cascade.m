function test_ecrire_netcdf_cascade ()
  % ecrire_netcdf_cascade: a simulation and its zoom read back with the netcdf
  % package: field, coordinates in the parent's frame, CF and provenance attributes;
  % every refusal before a file is created.
  dans_dossier_temporaire (@fichiers_relus, 'ecrire_netcdf_cascade');
end

function fichiers_relus ()
  ancienne = getenv ('CASCADE_GRAINE');
  setenv ('CASCADE_GRAINE', '42');
  entrees = {1, 0.5, 0.05, 1/32, 2, [1 0 1], 8, 0, [1 0.8 0.3 0]};
  [Qr, T, Z, x, y] = simuler_cascade (entrees{:});
  zoom = {[0.25 0.125 0.5 0.25], 1/64, 0.02, 0.05, T, Z};
  evalc ('[Q1, ~, ~, x1, y1] = zoomer_cascade (zoom{:});');   % without its printed line
  setenv ('CASCADE_GRAINE', ancienne);

  ecrire_netcdf_cascade ('s.nc', Qr, x, y, 'simuler_cascade', entrees, 42);
  ecrire_netcdf_cascade ('z.nc', Q1, x1, y1, 'zoomer_cascade', zoom, 43, 's.nc');

  verifier_egal (ncread ('s.nc', 'Qr'), Qr.', 'field read back (dimensions y, x)');
  verifier_egal (ncread ('s.nc', 'x'), x(:), 'x read back');
  verifier_egal (ncread ('z.nc', 'x'), x1(:) + 0.25, 'zoom x: the frame corner added');
  verifier_egal (ncread ('z.nc', 'y'), y1(:) + 0.125, 'zoom y: the frame corner added');
  verifier (all (ismember (ncread ('z.nc', 'x')(1:2:end), x)), 'zoom nodes on the parent''s');

  attendus = {'Conventions', 'CF-1.8'; 'plugin', 'simuler_cascade'; 'seed', int64(42); ...
              'type_loi', int32(2); 'motif', int32(8); 'parametres_loi', [1 0 1]; 'forme', [1 0.8 0.3 0]; ...
              'origin', [0 0]};
  for k = 1:rows (attendus)
    verifier_egal (ncreadatt ('s.nc', '/', attendus{k, 1}), attendus{k, 2}, ...
                   ['simulation attribute ' attendus{k, 1}]);
  end
  contents = fileread (fullfile (fileparts (which ('ecrire_netcdf_cascade')), 'Contents.m'));
  version = regexp (contents, '(?m)^% Version (\S+)', 'tokens', 'once'){1};
  verifier_egal (ncreadatt ('s.nc', '/', 'version'), version, 'version of Contents.m');
  date = ncreadatt ('s.nc', '/', 'date_created');
  verifier (! isempty (regexp (date, '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$', 'once')), 'date, UTC');
  octets = typecast (T(:), 'uint8');
  attendus = {'cadre', [0.25 0.125 0.5 0.25]; 'origin', [0.25 0.125]; ...
              'parent_file', 's.nc'; 'tirages_shape', int32(size (T)); ...
              'tirages_sha256', hash('sha256', char (octets(:).'))};
  for k = 1:rows (attendus)
    verifier_egal (ncreadatt ('z.nc', '/', attendus{k, 1}), attendus{k, 2}, ...
                   ['zoom attribute ' attendus{k, 1}]);
  end
  for nom = {'x', 'y'}
    verifier_egal ({ncreadatt('s.nc', nom{1}, 'units'), ncreadatt('s.nc', nom{1}, 'axis')}, ...
                   {'1', upper(nom{1})}, ['units and axis of ' nom{1}]);
  end
  verifier_egal (ncreadatt ('s.nc', 'Qr', 'long_name'), ...
                 'normalised compound Poisson cascade field', 'long_name of Qr');

  % Refusals: the message, and no file.
  prefixe = 'ecrire_netcdf_cascade: ';
  cas = {{'r.nc', Qr, x(2:end), y, 'simuler_cascade', entrees, 42}, ...
         'x doit avoir une valeur par colonne de Qr et y une par ligne !';
         {'r.nc', Qr, x, y, 'composer_zones', entrees, 42}, ...
         'Le plugin doit etre simuler_cascade ou zoomer_cascade !';
         {'r.nc', Qr, x, y, 'simuler_cascade', [entrees, {1}], 42}, ...
         'Les entrees doivent etre une cellule des 9 entrees de simuler_cascade au plus !';
         {'r.nc', Qr, x, y, 'simuler_cascade', entrees, 2^32}, ...
         'La graine doit etre vide ou un entier de 0 a 4294967295 !';
         {'r.nc', Qr, x, y, 'simuler_cascade', entrees, 1.5}, ...
         'La graine doit etre vide ou un entier de 0 a 4294967295 !';
         {'r.nc', Q1, x1, y1, 'zoomer_cascade', {[0 0 1]}, 43}, ...
         'Le cadre du zoom doit avoir quatre parametres !';
         {'r.nc', Q1, x1, y1, 'zoomer_cascade', zoom, 43, 'autre.nc'}, ...
         'Le fichier parent n''est pas un fichier NetCDF ecrit par cascade !';
         {'r.nc', 'Qr', x, y, 'simuler_cascade', entrees, 42}, ...
         'Qr doit etre une matrice reelle non vide !';
         {'r.nc', Qr, x, y, 'simuler_cascade'}, 'Il faut sept ou huit arguments en entree !'};
  for k = 1:rows (cas)
    verifier_erreur (@() ecrire_netcdf_cascade (cas{k, 1}{:}), [prefixe cas{k, 2}], ...
                     sprintf ('refusal %d', k));
    verifier (! exist ('r.nc', 'file'), sprintf ('refusal %d creates no file', k));
  end
  % What is not ours is never replaced; a file of ours is, and no temporary file stays.
  f = fopen ('notes.nc', 'w');
  fputs (f, 'mes notes');
  fclose (f);
  mkdir ('dossier.nc');
  system ('ln -s s.nc lien.nc');
  cibles = {'notes.nc', 'notes.nc existe et n''a pas ete ecrit par cascade : il ne sera pas remplace !';
            'dossier.nc', 'dossier.nc existe et n''a pas ete ecrit par cascade : il ne sera pas remplace !';
            'lien.nc', 'lien.nc est un lien symbolique : il ne sera pas remplace !';
            fullfile('absent', 'r.nc'), 'Le dossier absent n''existe pas !'};
  for k = 1:rows (cibles)
    verifier_erreur (@() ecrire_netcdf_cascade (cibles{k, 1}, Qr, x, y, 'simuler_cascade', ...
                                                entrees, 42), [prefixe cibles{k, 2}], cibles{k, 1});
  end
  verifier_egal (fileread ('notes.nc'), 'mes notes', 'a file not ours kept');
  verifier (isfolder ('dossier.nc') && isempty (readdir ('dossier.nc')(3:end)), 'a folder kept');
  ecrire_netcdf_cascade ('z.nc', Qr, x, y, 'simuler_cascade', entrees, 42);
  verifier_egal (ncread ('z.nc', 'Qr'), Qr.', 'a file of ours replaced');
  restes = dir ('.*partiel*');
  verifier (isempty (restes), 'no temporary file left');
  % What a writer of this host killed outright left beside the target goes at the next
  % writing (Python's writers name theirs the same way); a running writer's stays.
  machine = gethostname ();
  machine(! isalnum (machine)) = '_';
  [~, mort] = system ('echo $$');
  mort = sprintf ('.z.nc.partiel-%s-%d-0badcafe', machine, str2double (mort));
  vivant = sprintf ('.z.nc.partiel-%s-%d-00000000', machine, getpid ());
  fclose (fopen (mort, 'w'));
  fclose (fopen (vivant, 'w'));
  ecrire_netcdf_cascade ('z.nc', Qr, x, y, 'simuler_cascade', entrees, 42);
  verifier (! exist (mort, 'file') && exist (vivant, 'file'), 'a killed writer''s leftover removed');
  delete (vivant);
  try
    ecrire_netcdf_cascade ('s.nc', Qr, x, y, 'simuler_cascade', entrees);
    verifier (false, 'six arguments: no error');
  catch err
    verifier_egal (err.identifier, 'cascade:ecrire_netcdf_cascade', 'error identifier');
  end
end
