function test_tracer_spline ()
  % Curve sampling in Octave: the diamond, sampling counts, closing row, messages.
  losange = [1 0; 0 1; -1 0; 0 -1; 1 0];
  C = tracer_spline (losange, 2);
  attendu = [1 0; 11/16 7/8; 0 1; -11/16 5/8; -1 0; -11/16 -5/8; 0 -1; 11/16 -7/8; 1 0];
  verifier (isequal (size (C), [9 2]) && max (abs (C(:) - attendu(:))) < 1e-12, ...
            'diamond sampled twice per segment');
  for k = {1, 0, -3, NaN}
    C = tracer_spline (losange, k{1});
    verifier_egal (C, losange, sprintf ('sampling count %g gives the points', k{1}));
  end
  verifier_egal (size (tracer_spline (losange, 2.9)), [9 2], 'count 2.9 truncates to 2');
  C = tracer_spline (losange, 16);
  verifier (isequal (size (C), [65 2]) && isequal (C(1:16:end, :), losange), ...
            'every 16th row is an input point');
  ouvert = [1 0; 0 1; -1 0; 0 -1];
  C = tracer_spline (ouvert, 3);
  verifier (rows (C) == 10 && isequal (C(end, :), C(1, :)), 'the last row closes the curve');

  verifier_erreur (@() appeler (1, 'tracer_spline', losange), ...
                   'tracer_spline: Il faut deux entrees !', 'one input');
  verifier_erreur (@() appeler (2, 'tracer_spline', losange, 2), ...
                   'tracer_spline: Il faut au maximum une sortie !', 'two outputs');
  for contour = {[0 0; 1 1], ones(4, 3), ones(4, 1)}
    verifier_erreur (@() appeler (1, 'tracer_spline', contour{1}, 2), ...
                     'tracer_spline: La matrice des points de la forme est invalide !', ...
                     sprintf ('outline of size %s', mat2str (size (contour{1}))));
  end
  verifier_erreur (@() appeler (1, 'tracer_spline', [0 0; 1 0; 0 1], 2), ...
                   'tracer_spline: Un contour de spline doit avoir au moins 4 points !', ...
                   'three points make no curve');
  for v = [NaN Inf -Inf]
    mauvais = losange;
    mauvais(3, 2) = v;
    verifier_erreur (@() appeler (1, 'tracer_spline', mauvais, 2), ...
                     'tracer_spline: Le contour contient des points non finis (NaN ou Inf) !', ...
                     sprintf ('outline with a point %g', v));
  end
  try
    tracer_spline (losange, 1e12);
    verifier (false, 'a huge sampling count is refused');
  catch
    verifier (true, '');
  end
  try
    tracer_spline (losange, []);
  catch
  end
  verifier_egal (size (tracer_spline (losange, 3)), [13 2], 'Octave goes on');
end
