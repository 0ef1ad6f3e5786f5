function verifier (condition, description)
  % Records one check of the suite; prints the failed ones.
  global resultats_tests
  if (isequal (condition, true))
    resultats_tests.passes += 1;
  else
    resultats_tests.echecs += 1;
    printf ('FAILED: %s\n', description);
  end
end
