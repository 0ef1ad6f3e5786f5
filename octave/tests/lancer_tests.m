function lancer_tests ()
  % Runs the Octave suite of the toolbox: one test file per plug-in built in
  % build/octave. Prints "N passed, N failed" and exits with status 1 on failure.
  global resultats_tests
  resultats_tests = struct ('passes', 0, 'echecs', 0);
  crash_dumps_octave_core (false);

  ici = fileparts (mfilename ('fullpath'));
  addpath (ici);
  warning ('off', 'backtrace');
  modules = fullfile (ici, '..', '..', 'build', 'octave');
  if (isempty (file_in_loadpath ('simuler_cascade.m')) && exist (modules, 'dir'))
    addpath (modules);
  end

  plugins = {'simuler_cascade', 'zoomer_cascade', 'composer_zones', ...
             'masquer_image', 'tracer_spline', 'pile_etats', 'convertir_image'};
  for k = 1:numel (plugins)
    nom = plugins{k};
    if (isempty (file_in_loadpath ([nom '.mex'])))
      printf ('-- %s: not built, skipped\n', nom);
      continue;
    end
    printf ('-- %s\n', nom);
    try
      feval (['test_' nom]);
    catch err
      verifier (false, sprintf ('%s: unexpected error: %s', nom, err.message));
    end
    verifier_aide (nom);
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
