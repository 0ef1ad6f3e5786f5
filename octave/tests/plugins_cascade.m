function noms = plugins_cascade ()
  % The plug-ins of the toolbox as cmake/plugins.txt names them, in its order: one per
  % line, blank lines and # comments skipped.
  ici = fileparts (mfilename ('fullpath'));
  lignes = strtrim (strsplit (fileread (fullfile (ici, '..', '..', 'cmake', 'plugins.txt')), "\n"));
  noms = lignes(! cellfun (@isempty, lignes) & ! strncmp (lignes, '#', 1));
end
