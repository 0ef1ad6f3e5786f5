function sorties = appeler (nlhs, nom, varargin)
  % Calls plug-in nom with nlhs results; returns them in a cell array.
  sorties = cell (1, nlhs);
  if (nlhs == 0)
    feval (nom, varargin{:});
  else
    [sorties{:}] = feval (nom, varargin{:});
  end
end
