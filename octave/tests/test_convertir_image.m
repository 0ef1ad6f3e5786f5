function test_convertir_image ()
  % Display conversion in Octave: both stretches, the range in a frame, messages.
  verifier_egal (convertir_image ([2 4 3]), uint8 ([0 255 127]), 'full stretch');
  verifier_egal (convertir_image ([2 4 3], 10, 20), uint8 ([10 20 15]), 'stretch onto [10, 20]');
  verifier_egal (convertir_image ([2 4 3], 20, 10), uint8 ([20 10 15]), 'downward stretch');
  verifier_egal (convertir_image ([2 4 3], 300, 2.9), uint8 ([44 2 23]), ...
                 'grey levels keep their low 8 bits, truncated');
  verifier_egal (convertir_image (7 * ones (2, 3)), zeros (2, 3, 'uint8'), 'constant field');
  verifier_egal (convertir_image (7 * ones (2, 3), 5, 9), zeros (2, 3, 'uint8'), ...
                 'constant field onto [5, 9]');

  Q = reshape (1:12, 3, 4) .^ 2;
  G = convertir_image (Q);
  verifier (isequal (size (G), [3 4]) && G(1) == 0 && G(end) == 255, 'field shape kept');
  verifier_egal (G, uint8 (fix ((Q - 1) * (255 / 143))), 'stretch recomputed');

  G = uint8 ([9 50 60 1; 8 70 40 2; 7 30 80 3]);
  [gmin, gmax] = convertir_image ([], G, [1 0 2 3]);
  verifier_egal ({gmin, gmax}, {30, 80}, 'range in the frame (1, 0, 2, 3)');
  [gmin, gmax] = convertir_image (0, G, [3; 1; 0; 0]);
  verifier_egal ({gmin, gmax}, {2, 2}, 'empty frame gives its first element');

  verifier_erreur (@() appeler (1, 'convertir_image'), ...
                   'convertir_image: Mauvais nombre d''arguments', 'no input');
  verifier_erreur (@() appeler (2, 'convertir_image', [1 2]), ...
                   'convertir_image: Mauvais nombre d''arguments', 'two outputs of a stretch');
  verifier_erreur (@() appeler (1, 'convertir_image', 1, 2), ...
                   'convertir_image: Mauvais nombre d''arguments', 'two inputs');
  for cadre = {ones(2, 2), ones(1, 5), ones(1, 3)}
    verifier_erreur (@() appeler (2, 'convertir_image', [], G, cadre{1}), ...
                     'convertir_image: Le cadre du zoom doit avoir quatre parametres !', ...
                     sprintf ('frame of size %s', mat2str (size (cadre{1}))));
  end

  % An empty field or a frame reaching outside the image: refused or clipped (the
  % choice is the plug-in's), and Octave goes on.
  for mauvais = {{zeros(0, 3)}, {[], G, [3 0 2 1]}, {[], G, [0 2 1 5]}, {[], G, [-1 0 1 1]}, ...
                 {[], G, [5 5 0 0]}}
    try
      appeler (1 + (numel (mauvais{1}) == 3), 'convertir_image', mauvais{1}{:});
    catch
    end
  end
  verifier_egal (convertir_image ([1 3]), uint8 ([0 255]), 'Octave goes on');
end
