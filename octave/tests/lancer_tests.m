function lancer_tests ()
  % Runs the Octave suite of the toolbox: one test file per plug-in named in
  % cmake/plugins.txt, on the modules of build/octave (or those already on the path:
  % build/octave_natif's with CASCADE_MODULES_OCTAVE=natif),
  % then the thread setting, ecrire_netcdf_cascade, tracer_analyse_cascade and the seeds.
  % A listed plug-in without a module fails. Prints "N passed, N failed" and exits
  % with status 1 on failure.
  debut_suite ();

  plugins = plugins_cascade ();
  for k = 1:numel (plugins)
    nom = plugins{k};
    if (! module_construit (nom))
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

  autres = {'thread setting', @test_reglage_fils; 'ecrire_netcdf_cascade', @test_ecrire_netcdf_cascade;
            'tracer_analyse_cascade', @test_tracer_analyse_cascade; 'seeds', @test_graines};
  for k = 1:rows (autres)
    printf ('-- %s\n', autres{k, 1});
    try
      autres{k, 2} ();
    catch err
      verifier (false, sprintf ('%s: unexpected error: %s', autres{k, 1}, err.message));
    end
  end

  fin_suite ();
end

function verifier_aide (nom)
  texte = evalc (sprintf ('help %s', nom));
  verifier (! isempty (strfind (texte, [upper(nom) '  '])) ...
            && ! isempty (strfind (texte, 'Example')), ['help ' nom]);
  % The module's help is its help file's, as Octave reads it (a native module carries
  % its own copy of the text).
  verifier_egal (get_help_text (nom), get_help_text (file_in_loadpath ([nom '.m'])), ...
                 ['help ' nom ' is the text of ' nom '.m']);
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
