function lancer_tests ()
  % Runs the Octave suite of the toolbox: one test file per plug-in named in
  % cmake/plugins.txt, on the modules of build/octave (or those already on the path).
  % A listed plug-in without a module fails. Prints "N passed, N failed" and exits
  % with status 1 on failure.
  global resultats_tests
  resultats_tests = struct ('passes', 0, 'echecs', 0);
  crash_dumps_octave_core (false);

  ici = fileparts (mfilename ('fullpath'));
  addpath (ici);
  warning ('off', 'backtrace');
  plugins = lire_plugins (fullfile (ici, '..', '..', 'cmake', 'plugins.txt'));
  modules = fullfile (ici, '..', '..', 'build', 'octave');
  if (isempty (file_in_loadpath ([plugins{1} '.mex'])) && exist (modules, 'dir'))
    addpath (modules);
  end

  for k = 1:numel (plugins)
    nom = plugins{k};
    if (isempty (file_in_loadpath ([nom '.mex'])))
      verifier (false, sprintf ('%s: listed in cmake/plugins.txt but not built', nom));
      continue;
    end
    printf ('-- %s\n', nom);
    try
      feval (['test_' nom]);
    catch err
      verifier (false, sprintf ('%s: unexpected error: %s', nom, err.message));
    end
    verifier_aide (nom);
    verifier_identifiant (nom);
  end

  if (! isempty (file_in_loadpath ('simuler_cascade.mex')))
    printf ('-- thread setting\n');
    test_reglage_fils ();
  end

  printf ('%d passed, %d failed\n', resultats_tests.passes, resultats_tests.echecs);
  if (resultats_tests.echecs > 0)
    exit (1);
  end
  exit (0);
end

function verifier_aide (nom)
  texte = evalc (sprintf ('help %s', nom));
  verifier (! isempty (strfind (texte, [upper(nom) '  '])) ...
            && ! isempty (strfind (texte, 'Example')), ['help ' nom]);
end

% A refused call carries the identifier "cascade:<plug-in>".
function verifier_identifiant (nom)
  try
    feval (nom);
    verifier (false, [nom ' with no input: no error']);
  catch err
    verifier_egal (err.identifier, ['cascade:' nom], [nom ': error identifier']);
  end
end

% The plug-in names of the list file: one per line, blank lines and # comments skipped.
function plugins = lire_plugins (fichier)
  lignes = strtrim (strsplit (fileread (fichier), "\n"));
  plugins = lignes(! cellfun (@isempty, lignes) & ! strncmp (lignes, '#', 1));
end
