function noms = plugins_cascade ()
  % The plug-ins of the toolbox as cmake/plugins.txt names them, in its order: the first
  % word of each line, blank lines and # comments skipped.
  ici = fileparts (mfilename ('fullpath'));
  lignes = strtrim (strsplit (fileread (fullfile (ici, '..', '..', 'cmake', 'plugins.txt')), "\n"));
  lignes = lignes(! cellfun (@isempty, lignes) & ! strncmp (lignes, '#', 1));
  noms = cellfun (@(l) strtok (l), lignes, 'UniformOutput', false);
end
