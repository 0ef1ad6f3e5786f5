function test_zoomer_cascade ()
  % The zoom in Octave: kept old draws, new draws, the field recomputed from the
  % draws, the printed count, two zooms in a row, every message, refused lists.
  section (@chemin_principal, 'zoomer_cascade: main path');
  section (@messages, 'zoomer_cascade: messages');
  section (@entrees_refusees, 'zoomer_cascade: refused inputs');
end

function [T0, Z0, cadre] = simulation_initiale (W0)
  [~, T0, Z0] = simuler_cascade (1, 1, 0.1, 1/32, 3, [W0 0 1], 2, 0);
  cadre = [0.25 0.3 0.5 0.4];
end

function chemin_principal ()
  W0 = 0.5;
  [T0, Z0, cadre] = simulation_initiale (W0);
  T0_avant = T0; Z0_avant = Z0;
  texte = evalc ('[Q, T, Z, x, y] = zoomer_cascade (cadre, 1/64, 0.05, 0.1, T0, Z0);');
  verifier (isequal (T0, T0_avant) && isequal (Z0, Z0_avant), 'inputs left unchanged');
  verifier_egal (size (Q), [26 33], 'field over the frame');
  verifier_egal ({x, y}, {(0:32) / 64, (0:25) / 64}, 'node coordinates in the frame');
  verifier_coherence (T, Z, 'zoom');

  % Old draws kept: centre within half a unit of the frame and support on the grid.
  garde = anciens_gardes (T0, cadre, 1/64, 33, 26);
  n_anciens = sum (garde);
  anciens = T0(:, garde);
  anciens(1, :) -= cadre(1);
  anciens(2, :) -= cadre(2);
  verifier_egal (T(:, 1:n_anciens), anciens, 'old draws kept in order, shifted');
  nouveaux = T(:, n_anciens+1:end);
  verifier (columns (nouveaux) > 0 && all (nouveaux(3, :) >= 0.05 & nouveaux(3, :) < 0.1), ...
            'new draws with sizes in [r_min, r_min_prec)');
  verifier_egal (texte, sprintf ('nombre de points tires : %d\n', columns (nouveaux)), ...
                 'printed count of new draws');
  verifier_egal (Q, champ_attendu (T, 33, 26, 1/64, W0, 1), 'field recomputed from the draws');

  % A second zoom into the first; r_min = r_min_prec draws nothing.
  [Q2, T2, Z2] = zoomer_cascade ([0.1 0.1 0.2 0.2], 1/128, 0.025, 0.05, T, Z);
  verifier (isequal (size (Q2), [26 26]) && all (Q2(:) > 0), 'second zoom');
  verifier_coherence (T2, Z2, 'second zoom');
  texte = evalc ('[Q3, T3, Z3] = zoomer_cascade ([0 0 0.2 0.2], 1/128, 0.025, 0.025, T2, Z2);');
  verifier_egal (texte, sprintf ('nombre de points tires : 0\n'), 'no new draw when r_min = r_min_prec');
  verifier_egal (Q3, champ_attendu (T3, 26, 26, 1/128, W0, 1), 'field of the kept draws alone');

  % Shapers of the old simulation lead and stay counted.
  [~, Ts, Zs] = simuler_cascade (1, 1, 0.1, 1/32, 1, [0 0.1 1], 3, 0);
  [~, Tz, Zz] = zoomer_cascade ([0.5 0.5 0.5 0.5], 1/64, 0.05, 0.1, Ts, Zs);
  verifier_coherence (Tz, Zz, 'zoom of a shaper simulation');
end

function messages ()
  [T0, Z0, cadre] = simulation_initiale (0.5);

  % Every message, in the order of the checks.
  b = {cadre, 1/64, 0.05, 0.1, T0, Z0};
  cas = {
    {b{1:5}},                        'Il faut six arguments en entree !'
    {ones(2, 2), b{2:end}},          'Le cadre du zoom doit avoir quatre parametres !'
    {[0 0 1], b{2:end}},             'Le cadre du zoom doit avoir quatre parametres !'
    {[NaN 0 0.5 0.5], b{2:end}},     'x_cadre et y_cadre doivent etre finis !'
    {[0; Inf; 0.5; 0.5], 0, b{3:end}}, 'x_cadre et y_cadre doivent etre finis !'
    {b{1}, 0, b{3:end}},             'dx doit etre un scalaire strictement positif !'
    {b{1}, [1 1], b{3:end}},         'dx doit etre un scalaire strictement positif !'
    {b{1}, Inf, 0, b{4:end}},        'dx doit etre fini !'
    {b{1:2}, 0, b{4:end}},           'r_min doit etre un scalaire strictement positif !'
    {b{1:3}, -1, b{5:end}},          'r_min_prec doit etre un scalaire strictement positif !'
    {b{1:3}, 1, b{5:end}},           'r_min_prec doit etre strictement inferieur a 1 !'
    {b{1:2}, 0.2, b{4:end}},         'r_min doit etre inferieur a r_min_prec !'
    {b{1:4}, T0(1:5, :), Z0},        'Mauvais nombre de lignes pour la matrice des tirages !'
  };
  for k = 1:rows (cas)
    verifier_erreur (@() appeler (3, 'zoomer_cascade', cas{k, 1}{:}), ...
                     ['zoomer_cascade: ' cas{k, 2}], sprintf ('message case %d', k));
  end
  for nlhs = [0 1 4]
    verifier_erreur (@() appeler (nlhs, 'zoomer_cascade', b{:}), ...
                     'zoomer_cascade: Il faut trois ou cinq arguments en sortie !', ...
                     sprintf ('%d outputs', nlhs));
  end

end

function entrees_refusees ()
  % Arrays no simulation could have written are refused, and Octave goes on.
  [T0, Z0, cadre] = simulation_initiale (0.5);
  b = {cadre, 1/64, 0.05, 0.1, T0, Z0};
  faux_zone = T0;
  ids = uint8 (zeros (1, 8)); ids(1) = 2; ids(3) = 2; ids(5) = 5;
  faux_zone(6, 1) = typecast (ids, 'double');
  entete = typecast (Z0(1), 'uint8'); entete(1) = 3;
  mauvais = {{b{1:4}, faux_zone, Z0}, {b{1:4}, T0, Z0(1:end-1)}, {b{1:4}, T0, [Z0 0]}, ...
             {b{1:4}, T0, [typecast(entete, 'double') Z0(2:end)]}, {b{1:4}, T0, ones(1, 7)}, ...
             {b{1:4}, T0, []}, {b{1:4}, [T0(1:5, :); NaN(1, columns(T0))], Z0}};
  for k = 1:numel (mauvais)
    try
      appeler (3, 'zoomer_cascade', mauvais{k}{:});
      verifier (false, sprintf ('malformed input %d is refused', k));
    catch
      verifier (true, '');
    end
  end
  t = linspace (0, 2*pi, 9)';
  [Tc, Zc] = composer_zones (T0, Z0, [0.5 + 0.3*cos(t), 0.5 + 0.3*sin(t)]);
  try
    appeler (3, 'zoomer_cascade', [0 0 1 1], 1/32, 0.05, 0.1, Tc, Zc);
    verifier (false, 'a cut list (zone 0 with an outline) is refused');
  catch
    verifier (true, '');
  end
  [Q, T, Z] = zoomer_cascade (cadre, 1/64, 0.1, 0.1, T0, Z0);
  verifier (isequal (size (Q), [26 33]), 'Octave goes on');
end

function garde = anciens_gardes (T, cadre, dx, nx, ny)
  x = T(1, :); y = T(2, :); h = T(3, :) * 0.5;
  dans = x >= cadre(1) - 0.5 & x <= cadre(1) + cadre(3) + 0.5 ...
       & y >= cadre(2) - 0.5 & y <= cadre(2) + cadre(4) + 0.5;
  x -= cadre(1); y -= cadre(2);
  garde = dans & max (0, ceil ((x - h) / dx)) <= min (nx - 1, floor ((x + h) / dx)) ...
               & max (0, ceil ((y - h) / dx)) <= min (ny - 1, floor ((y + h) / dx));
end
