function Q = champ_attendu (T, nx, ny, dx, W0, q)
  % Field of draws that all carry the multiplier W0, recomputed in Octave from the
  % draw matrix: motif 1 without angle covers every node of the support's node
  % range, motif 2 the nodes strictly within r/2 of the centre. Divided by q.
  ids = identifiants (T);
  if (any (ids(:, 1) > 2 | (ids(:, 1) == 1 & ids(:, 2) != 0)) || any (T(4, :) != W0))
    error ('champ_attendu: only fixed squares and discs of multiplier W0');
  end
  compte = zeros (ny, nx);
  [I, J] = meshgrid (0:nx-1, 0:ny-1);
  for k = 1:columns (T)
    x = T(1, k); y = T(2, k); r = T(3, k); h = r * 0.5;
    dans = I >= max (0, ceil ((x - h) / dx)) & I <= min (nx - 1, floor ((x + h) / dx)) ...
         & J >= max (0, ceil ((y - h) / dx)) & J <= min (ny - 1, floor ((y + h) / dx));
    if (ids(k, 1) == 2)
      dX = I * dx - x; dY = J * dx - y;
      dans &= (dX .* dX + dY .* dY) < (r * r) * 0.25;
    end
    compte += dans;
  end
  Q = (W0 .^ compte) / q;
end
