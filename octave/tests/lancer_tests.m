function lancer_tests ()
  % Runs the Octave suite of the toolbox: one test file per plug-in built in
  % build/octave. Prints "N passed, N failed" and exits with status 1 on failure.
  debut_suite ();

  plugins = plugins_cascade ();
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

  fin_suite ();
end

function verifier_aide (nom)
  texte = evalc (sprintf ('help %s', nom));
  verifier (! isempty (strfind (texte, [upper(nom) '  '])) ...
            && ! isempty (strfind (texte, 'Example')), ['help ' nom]);
end
