function noms = plugins_construits (suite)
  % The plug-ins of cmake/plugins.txt whose module is on the path, in its order. Each
  % listed plug-in without a module is a failure of the suite named by suite: a plug-in
  % of the toolbox is tested, never skipped.
  noms = plugins_cascade ();
  construit = cellfun (@module_construit, noms);
  for k = find (! construit)
    verifier (false, sprintf ('%s: %s is listed in cmake/plugins.txt but not built', suite, noms{k}));
  end
  noms = noms(construit);
end
