function test_masquer_image ()
  % Image masking in Octave: the worked example, clipping, messages.
  [j, i] = meshgrid (0:5, 0:4);
  A = 10 * i + j + 1;
  contour = [3.2 0.6; 4.3 2.7; 2.6 4.4; 0.7 2.4; 3.2 0.6];
  attendu = [0 0 0 0 0; 0 0 13 14 0; 0 22 23 24 25; 0 32 33 34 35; 0 42 43 44 0];
  verifier_egal (masquer_image (contour, A), attendu, 'masked 5 x 5 example');
  verifier (isempty (masquer_image (contour + 10, A)), 'outline beyond the last row and column');
  B = masquer_image (contour - 2, A);
  verifier (rows (B) <= 3 && columns (B) <= 3 && all (ismember (B(:), [0; A(:)])), ...
            'outline straddling the corner is clipped');

  verifier_erreur (@() appeler (1, 'masquer_image', contour), ...
                   'masquer_image: Il faut deux entrees !', 'one input');
  verifier_erreur (@() appeler (2, 'masquer_image', contour, A), ...
                   'masquer_image: Il faut au maximum une sortie !', 'two outputs');
  for mauvais = {[0 0; 1 1], [0 0; 3 0; 0 3], ones(4, 3)}
    verifier_erreur (@() appeler (1, 'masquer_image', mauvais{1}, A), ...
                     'masquer_image: La matrice des points de la forme est invalide !', ...
                     sprintf ('outline of size %s', mat2str (size (mauvais{1}))));
  end
  for v = [NaN Inf]
    mauvais = contour;
    mauvais(2, 1) = v;
    verifier_erreur (@() appeler (1, 'masquer_image', mauvais, A), ...
                     'masquer_image: Le contour contient des points non finis (NaN ou Inf) !', ...
                     sprintf ('outline with a point %g', v));
  end
  for image = {zeros(0, 0), int8(A), A + 1i}
    try
      masquer_image (contour, image{1});
    catch
    end
  end
  verifier_egal (masquer_image (contour, A), attendu, 'Octave goes on');
end
