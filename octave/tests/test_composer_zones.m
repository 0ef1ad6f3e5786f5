function test_composer_zones ()
  % Composition in Octave: the cut, the insertion, the zoom of the result with
  % its field recomputed from the draws, messages, refused lists.
  section (@decoupe, 'composer_zones: cut');
  section (@insertion, 'composer_zones: insertion and zoom');
  section (@messages, 'composer_zones: messages');
  section (@entrees_refusees, 'composer_zones: refused inputs');
end

function [T1, Z1, T2, Z2, disque, Tc, Zc] = simulations (W0)
  % A base of discs, a simulation of squares, a disc outline and the cut.
  [~, T1, Z1] = simuler_cascade (1, 1, 0.1, 1/32, 3, [W0 0 1], 2, 0);
  [~, T2, Z2] = simuler_cascade (1, 1, 0.1, 1/32, 3, [W0 0 2], 1, 0);
  t = linspace (0, 2*pi, 13)';
  disque = [0.5 + 0.25*cos(t), 0.5 + 0.25*sin(t)];
  if (nargout > 5)
    [Tc, Zc] = composer_zones (T2, Z2, disque);
  end
end

function decoupe ()
  [~, ~, T2, Z2, disque] = simulations (0.5);
  T2_avant = T2; Z2_avant = Z2;

  % Cut around every draw: every draw stays, zone 0 carries the outline.
  grand = [-2 -2; 3 -2; 3 3; -2 3; -2 -2];
  [Tc, Zc] = composer_zones (T2, Z2, grand);
  verifier_egal (Tc, T2, 'cut around every draw keeps them all');
  zones = lire_zones (Zc);
  verifier (numel (zones) == 1 && zones(1).n_points == 5 && isequal (zones(1).x(:), grand(:, 1)) ...
            && isequal (zones(1).y(:), grand(:, 2)), 'zone 0 carries the cutting outline');

  % Cut to a disc: the kept draws are the input's draws inside, in order.
  [Tc, Zc] = composer_zones (T2, Z2, disque);
  verifier (isequal (T2, T2_avant) && isequal (Z2, Z2_avant), 'inputs left unchanged');
  [garde, ou] = ismember (Tc', T2', 'rows');
  verifier (all (garde) && all (diff (ou) > 0) && columns (Tc) < columns (T2), ...
            'cut keeps a subset of the draws, in order');
  verifier (all (hypot (Tc(1, :) - 0.5, Tc(2, :) - 0.5) < 0.26), 'kept draws lie in the disc');
  dehors = T2(:, ! ismember (1:columns (T2), ou));
  verifier (all (hypot (dehors(1, :) - 0.5, dehors(2, :) - 0.5) > 0.24), ...
            'dropped draws lie outside the disc');

end

function insertion ()
  % Insertion of the cut disc into the first simulation.
  W0 = 0.5;
  [T1, Z1, T2, Z2, disque, Tc, Zc] = simulations (W0);
  [Tr, Zr] = composer_zones (T1, Z1, Tc, Zc);
  verifier_coherence (Tr, Zr, 'insertion');
  zones = lire_zones (Zr);
  verifier (numel (zones) == 2 && zones(2).parent == -1 && zones(2).motif == 1 ...
            && zones(2).n_points == 13 && isequal (zones(2).loi, [W0 0 2]), 'inserted region');
  ids = identifiants (Tr);
  n2 = columns (Tc);
  verifier (isequal (Tr(1:5, end-n2+1:end), Tc(1:5, :)) && all (ids(end-n2+1:end, 4) == 1) ...
            && all (ids(1:end-n2, 4) == 0), 'draws of the region follow, in zone 1');
  premiers = Tr(:, 1:end-n2);
  verifier (all (hypot (premiers(1, :) - 0.5, premiers(2, :) - 0.5) > 0.24), ...
            'base draws inside the region are removed');

  % The composed simulation turned into a field by a zoom at the same scale.
  [Q, T, Z] = zoomer_cascade ([0 0 1 1], 1/32, 0.1, 0.1, Tr, Zr);
  verifier_coherence (T, Z, 'zoom of the composition');
  verifier_egal (Q, champ_attendu (T, 33, 33, 1/32, W0, 1), 'composed field from its draws');
  [Q, T, Z] = zoomer_cascade ([0.25 0.25 0.5 0.5], 1/64, 0.05, 0.1, Tr, Zr);
  verifier_coherence (T, Z, 'refined composition');
  ids = identifiants (T);
  verifier (any (ids(:, 4) == 0) && any (ids(:, 4) == 1), 'both regions in the refined field');

end

function messages ()
  [T1, Z1, T2, Z2, disque, Tc, Zc] = simulations (0.5);
  verifier_erreur (@() appeler (2, 'composer_zones', T1, Z1), ...
                   'composer_zones: Il faut trois ou quatre entrees !', 'two inputs');
  verifier_erreur (@() appeler (2, 'composer_zones', T1, Z1, Tc, Zc, 1), ...
                   'composer_zones: Il faut trois ou quatre entrees !', 'five inputs');
  for nlhs = [0 1 3]
    verifier_erreur (@() appeler (nlhs, 'composer_zones', T1, Z1, disque), ...
                     'composer_zones: Il faut deux sorties !', sprintf ('%d outputs', nlhs));
  end
  for contour = {[0 0; 1 1], ones(3, 3)}
    verifier_erreur (@() appeler (2, 'composer_zones', T1, Z1, contour{1}), ...
                     'composer_zones: La matrice des points de la forme est invalide !', ...
                     sprintf ('outline of size %s', mat2str (size (contour{1}))));
  end
  % A point that is not finite would keep no draw and leave no outline to insert.
  mauvais = disque;
  mauvais(2, 2) = NaN;
  verifier_erreur (@() appeler (2, 'composer_zones', T1, Z1, mauvais), ...
                   'composer_zones: Le contour contient des points non finis (NaN ou Inf) !', ...
                   'cutting outline with a NaN point');

end

function entrees_refusees ()
  [T1, Z1, T2, Z2, disque, Tc, Zc] = simulations (0.5);
  n2 = columns (Tc);
  % Refused: a 3-point cutting outline, a second list without a base outline,
  % malformed lists and draws; Octave goes on.
  mauvais = {{T1, Z1, [0 0; 1 0; 0 1]}, {T1, Z1, T2, Z2}, {T1, Z1(1:end-1), disque}, ...
             {T1, ones(1, 7), disque}, {T1(1:5, :), Z1, disque}, {T1, Z1, Tc, Zc(1:end-2)}, ...
             {T1, Z1, [Tc(1:5, :); zeros(1, n2)], Zc}};
  for k = 1:numel (mauvais)
    try
      appeler (2, 'composer_zones', mauvais{k}{:});
      verifier (false, sprintf ('malformed input %d is refused', k));
    catch
      verifier (true, '');
    end
  end
  [Tc2, Zc2] = composer_zones (T2, Z2, disque);
  verifier (isequal (Tc2, Tc) && isequal (Zc2, Zc), 'Octave goes on');
end
