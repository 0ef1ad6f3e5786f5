function dans_dossier_temporaire (f, description)
  % Runs f () in a scratch current directory with the warnings off. An unexpected
  % error fails the run, with where it happened; then the directory is removed and
  % the warnings are restored.
  avertissements = warning ('off', 'all');
  ici = pwd ();
  dossier = tempname ();
  mkdir (dossier);
  cd (dossier);
  try
    f ();
  catch err
    lieux = arrayfun (@(s) sprintf ('%s:%d', s.name, s.line), err.stack, 'UniformOutput', false);
    verifier (false, sprintf ('%s: unexpected error: %s (at %s)', description, err.message, ...
                              strjoin (lieux', ' < ')));
  end
  cd (ici);
  confirm_recursive_rmdir (false, 'local');
  rmdir (dossier, 's');
  warning (avertissements);
end
