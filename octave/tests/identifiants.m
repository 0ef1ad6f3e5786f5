function ids = identifiants (T)
  % Identifiers packed in row 6 of a draw matrix, one row per draw:
  % [motif, angle flag, kernel code, zone index, shape index].
  n = columns (T);
  ids = zeros (n, 5);
  if (n == 0)
    return;
  end
  octets = reshape (typecast (T(6, :), 'uint8'), 8, n);
  ids(:, 1) = double (octets(1, :))';
  ids(:, 2) = double (octets(2, :))';
  mots = reshape (typecast (reshape (octets(3:8, :), 1, []), 'int16'), 3, n);
  ids(:, 3:5) = double (mots)';
end
