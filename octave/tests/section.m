function section (f, description)
  % Runs one group of checks; an unexpected error fails the group, not the suite.
  try
    f ();
  catch err
    verifier (false, sprintf ('%s: unexpected error: %s', description, err.message));
  end
end
