function construit = module_construit (nom)
  % Whether the plug-in nom has its module on the path: its MEX module (.mex), or its
  % native module (.oct) when CASCADE_MODULES_OCTAVE is "natif", as in the suites' runs
  % on build/octave_natif. A module of the other kind does not count.
  extension = '.mex';
  if (strcmp (getenv ('CASCADE_MODULES_OCTAVE'), 'natif'))
    extension = '.oct';
  end
  construit = ! isempty (file_in_loadpath ([nom extension]));
end
