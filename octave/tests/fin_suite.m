function fin_suite ()
  % Ends a run of an Octave suite: prints "N passed, N failed" and leaves Octave with
  % status 1 when a check failed, 0 otherwise.
  global resultats_tests
  printf ('%d passed, %d failed\n', resultats_tests.passes, resultats_tests.echecs);
  exit (resultats_tests.echecs > 0);
end
