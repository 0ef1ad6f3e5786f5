function verifier_erreur (appel, message, description)
  % Checks that appel() ends in an Octave error whose text is exactly message.
  try
    appel ();
    verifier (false, sprintf ('%s: no error (expected "%s")', description, message));
  catch err
    verifier (strcmp (err.message, message), ...
              sprintf ('%s: got "%s", expected "%s"', description, err.message, message));
  end
end
