function test_simuler_fenetre ()
  % The window plug-in loaded in Octave: windows of seeded simulations against the
  % whole fields, draws and lists, a zoom inside a window, every message of its own.
  section (@blocs, 'simuler_fenetre: blocks of the whole field');
  section (@zoom, 'simuler_fenetre: a zoom inside a window');
  section (@messages, 'simuler_fenetre: messages');
end

function [Q, T, Z, x, y] = simulation_graine (graine, varargin)
  % The whole simulation seeded with graine, CASCADE_GRAINE given back as it was.
  avant = getenv ('CASCADE_GRAINE');
  setenv ('CASCADE_GRAINE', sprintf ('%d', graine));
  [Q, T, Z, x, y] = simuler_cascade (varargin{:});
  if (isempty (avant))
    unsetenv ('CASCADE_GRAINE');
  else
    setenv ('CASCADE_GRAINE', avant);
  end
end

function k = atteignent (T, dx, nx, ny, f)
  % The columns of T whose node ranges on the nx x ny grid meet the window f.
  h = T(3, :) * 0.5;
  i_min = max (0, ceil ((T(1, :) - h) / dx));
  i_max = min (nx - 1, floor ((T(1, :) + h) / dx));
  j_min = max (0, ceil ((T(2, :) - h) / dx));
  j_max = min (ny - 1, floor ((T(2, :) + h) / dx));
  k = find (i_max >= f(1) - 1 & i_min <= f(1) + f(3) - 2 & j_max >= f(2) - 1 & j_min <= f(2) + f(4) - 2);
end

function blocs ()
  spline = [0 -0.4; 0.4 0; 0 0.4; -0.4 0; 0.01 -0.39];
  cas = {{1, [0 0.1 3], 6, 1, spline}, {2, [0.5 0 6], 3, 0}, {3, [0.8 0 6], 7, 1, [0.4 0.2 0.5]}};
  for c = cas
    args = [{1.5, 1, 0.05, 0.03}, c{1}];
    [Q, T, Z, x, y] = simulation_graine (77, args{:});
    [ny, nx] = size (Q);
    for f = {[1 1 nx ny], [4 6 13 9], [nx ny 1 1], [nx-4 1 5 ny]}
      w = f{1};
      [Qf, Tf, Zf, xf, yf] = simuler_fenetre (w, 77, args{:});
      lignes = w(2):w(2)+w(4)-1;
      colonnes = w(1):w(1)+w(3)-1;
      quoi = sprintf ('law %d, window %s', c{1}{1}, mat2str (w));
      verifier (isequal (Qf, Q(lignes, colonnes)), [quoi ': the block of the whole field']);
      verifier (isequal (typecast (Tf(:), 'uint8'), typecast (reshape (T(:, atteignent (T, 0.03, nx, ny, w)), [], 1), 'uint8')), ...
                [quoi ': the whole draws that reach the window, in order']);
      octets = typecast (Z, 'uint8');
      if (any (c{1}{3} == [3 4 8]))
        octets(5:8) = typecast (int32 (columns (Tf)), 'uint8');
      end
      verifier (isequal (typecast (Zf, 'uint8'), octets), [quoi ': the whole list, its shaper count']);
      verifier (isequal (xf, x(colonnes)) && isequal (yf, y(lignes)), [quoi ': the rows']);
    end
  end
end

function zoom ()
  args = {1.5, 1, 0.05, 0.03, 1, [0 0.1 3], 5, 1, [-0.4 -0.3; 0.4 -0.2; 0.1 0.4; -0.4 -0.3]};
  [~, T, Z] = simulation_graine (78, args{:});
  [~, Tf, Zf] = simuler_fenetre ([11 7 20 12], 78, args{:});
  avant = getenv ('CASCADE_GRAINE');
  setenv ('CASCADE_GRAINE', '79');
  entier = cell (1, 3);
  fenetre = cell (1, 3);
  evalc ('[entier{:}] = zoomer_cascade ([0.36 0.24 0.3 0.2], 0.01, 0.012, 0.05, T, Z);');
  evalc ('[fenetre{:}] = zoomer_cascade ([0.36 0.24 0.3 0.2], 0.01, 0.012, 0.05, Tf, Zf);');
  setenv ('CASCADE_GRAINE', avant);
  if (isempty (avant))
    unsetenv ('CASCADE_GRAINE');
  end
  verifier (isequal (entier, fenetre), 'the zoom of a frame inside the window is the whole one''s');
end

function messages ()
  base = {1, 1, 0.1, 1/16, 3, [0.5 0 1], 2, 0};
  id = 'cascade:simuler_fenetre';
  try
    appeler (3, 'simuler_fenetre', [1 1 1 1], -1, base{:});
    verifier (false, 'a negative seed is refused');
  catch err
    verifier (strcmp (err.identifier, id), 'the refusal carries the plug-in''s identifier');
  end
  cas = {
    {3, {[1 1 1 1], 1, base{1:7}}, 'Il faut dix ou onze arguments en entree !'}
    {4, {[1 1 1 1], 1, base{:}}, 'Il faut trois ou cinq arguments en sortie !'}
    {3, {[1 1 1], 1, base{:}}, 'fenetre doit etre un vecteur de quatre entiers !'}
    {3, {[1 1 NaN 1], 1, base{:}}, 'fenetre doit etre un vecteur de quatre entiers !'}
    {3, {[1 0.5 1 1], 1, base{:}}, 'fenetre doit etre un vecteur de quatre entiers !'}
    {3, {[0 1 1 1], 1, base{:}}, 'La premiere colonne et la premiere ligne de la fenetre doivent etre au moins 1 !'}
    {3, {[1 1 0 1], 1, base{:}}, 'La fenetre doit avoir au moins une colonne et une ligne !'}
    {3, {[1 1 1 1], 2^32, base{:}}, 'graine doit etre un entier de 0 a 4294967295 !'}
    {3, {[1 1 1 1], 0.5, base{:}}, 'graine doit etre un entier de 0 a 4294967295 !'}
    {3, {[1 1 1 1], 1, base{1:4}, 5, base{6:8}}, 'Loi inconnue !'}
    {3, {[1 1 1 1], 1, base{1:6}, 6, 0}, 'Il faut onze arguments en entree !'}
    {3, {[1 1 18 1], 1, base{:}}, 'La fenetre doit tenir dans la grille de la simulation !'}
    {5, {[17 1 1 18], 1, base{:}}, 'La fenetre doit tenir dans la grille de la simulation !'}
  };
  for k = 1:numel (cas)
    c = cas{k};
    verifier_erreur (@() appeler (c{1}, 'simuler_fenetre', c{2}{:}), ['simuler_fenetre: ' c{3}], ...
                     sprintf ('case %d', k));
  end
  s = appeler (3, 'simuler_fenetre', [17 17 1 1], 4294967295, base{:});
  verifier_egal (size (s{1}), [1 1], 'the last node, the last seed');
end
