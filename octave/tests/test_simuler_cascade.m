function test_simuler_cascade ()
  % The simulation plug-in loaded in Octave: outputs, identifiers, zone list,
  % values recomputed from the draws, every message, the warning.
  section (@principal, 'simuler_cascade: the documented call');
  section (@cinq_sorties, 'simuler_cascade: five outputs');
  section (@loi_constante, 'simuler_cascade: constant law field');
  section (@lois, 'simuler_cascade: laws');
  section (@shapers, 'simuler_cascade: shapers');
  section (@formes, 'simuler_cascade: shape data');
  section (@meme_seconde, 'simuler_cascade: same second');
  section (@messages, 'simuler_cascade: messages');
  section (@valeurs_limites, 'simuler_cascade: edge values');
  section (@avertissement, 'simuler_cascade: warning');
  section (@entrees_etranges, 'simuler_cascade: odd inputs');
end

function principal ()
  loi = [0 0.1 1];
  % The documented call: shapes and classes of the three outputs.
  [Q, T, Z] = simuler_cascade (1, 1, 0.01, 1/256, 1, loi, 2, 0);
  verifier_egal (size (Q), [257 257], 'field size');
  verifier (isa (Q, 'double') && isreal (Q) && isa (T, 'double') && isa (Z, 'double'), ...
            'outputs are real doubles');
  verifier (rows (T) == 6 && columns (T) > 0, 'draw matrix is 6 x n');
  verifier_egal (size (Z), [1 7], 'zone list of a disc simulation');
  verifier (all (isfinite (Q(:))) && all (Q(:) > 0), 'log-normal field is positive');
  verifier (all (T(3, :) >= 0.01 & T(3, :) < 1), 'sizes in [r_min, 1)');
  verifier (all (T(5, :) >= 0 & T(5, :) < 2*pi), 'angles in [0, 2 pi)');
  verifier (all (abs (T(1, :) - 0.5) <= 1 & abs (T(2, :) - 0.5) <= 1), ...
            'centres within the widened domain');
  ids = identifiants (T);
  verifier (all (ids(:, 1) == 2 & ids(:, 2) == 0 & ids(:, 3) == 2 & ids(:, 4) == 0 ...
                 & ids(:, 5) == 0), 'identifiers of a disc simulation');
  [zones, entete] = lire_zones (Z);
  verifier_egal (entete, [1 0 0 0 0], 'zone list header');
  verifier (zones.n_points == 0 && zones.parent == -1 && zones.vide == 0 ...
            && zones.motif == 2 && zones.angle == 0 && zones.code == 2 ...
            && zones.type_loi == 1 && isequal (zones.loi, loi), 'base zone block');
end

function cinq_sorties ()
  % Five outputs: node coordinates as index times dx.
  [Q, T, Z, x, y] = simuler_cascade (1, 0.5, 0.2, 0.3, 3, [0.5 0 1], 1, 1);
  verifier_egal (size (Q), [2 4], 'field of a 1 x 0.5 domain with dx = 0.3');
  verifier_egal (x, (0:3) * 0.3, 'abscissae');
  verifier_egal (y, (0:1) * 0.3, 'ordinates');
  ids = identifiants (T);
  verifier (all (ids(:, 1) == 1 & ids(:, 2) == 1 & ids(:, 3) == 1), ...
            'turned squares carry kernel code 1');
end

function loi_constante ()
  % Constant law: the field recomputed from the draws, bit for bit.
  for motif = [1 2]
    W0 = 0.5; r_min = 0.05; dx = 1/40;
    [Q, T] = appeler_trois (1, 0.75, r_min, dx, 3, [W0 0 2], motif, 0);
    verifier (all (T(4, :) == W0), sprintf ('motif %d: every W is W0', motif));
    attendu = champ_attendu (T, 41, 31, dx, W0, r_min ^ (2 * (1 - W0)));
    verifier_egal (Q, attendu, sprintf ('motif %d: field recomputed from the draws', motif));
  end
end

function lois ()
  % Law 1 with sigma2 = 0 gives W = exp(mu); law 2 keeps W in [0, Temp + 1).
  [~, T] = appeler_trois (1, 1, 0.1, 1/16, 1, [-0.2 0 1], 2, 0);
  verifier (all (T(4, :) == exp (-0.2)), 'sigma2 = 0: every W is exp(mu)');
  [Q, T] = appeler_trois (1, 1, 0.1, 1/16, 2, [0.5 0 1], 2, 0);
  verifier (all (T(4, :) >= 0 & T(4, :) < 1.5), 'law 2: W in [0, Temp + 1)');
end

function shapers ()
  loi = [0 0.1 1];
  % Shapers come first and are counted in the header.
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 1, loi, 4, 0);
  [~, entete] = lire_zones (Z);
  verifier (entete(5) == columns (T) && all (identifiants (T)(:, 3) == 4), ...
            'exponential shapers: n_shapers counts every draw');
end

function formes ()
  loi = [0 0.1 1];
  % Shape data: the spline outline is closed in the list, the caller's copy is not.
  contour = [0.3 0; 0 0.3; -0.3 0; 0 -0.3; 0.25 0.01];
  avant = contour;
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 1, loi, 6, 1, contour);
  verifier_egal (contour, avant, 'outline input left unchanged');
  [zones, entete] = lire_zones (Z);
  verifier (numel (Z) == 7 + 2 * 5 && entete(2) == 1, 'spline zone list length');
  verifier_egal (zones.donnees(:)', [contour(1:4, 1)' 0.3 contour(1:4, 2)' 0], ...
                 'outline closed in the zone list');
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 1, loi, 7, 0, [0.5 0.3 0.2]);
  verifier (numel (Z) == 10 && isequal (lire_zones (Z).donnees(:)', [0.5 0.3 0.2]), ...
            'ellipse zone list');
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 1, loi, 8, 0, [1; 0.5; 0]);
  [~, entete] = lire_zones (Z);
  verifier (numel (Z) == 10 && entete(4) == 1 && entete(5) == columns (T), ...
            'profile shaper zone list');
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 1, loi, 5, 0, [0 0; 0.4 0; 0 0.4]);
  verifier (all (isfinite (Q(:))) && numel (Z) == 13, 'triangle polygon pulses');
end

function meme_seconde ()
  % Ten calls in a loop within one second draw ten different fields; the first is the
  % field of a call seeded with that second. CASCADE_GRAINE seeds every call.
  unsetenv ('CASCADE_GRAINE');
  args = {1, 1, 0.05, 1/32, 3, [0.4 0 1], 2, 0};
  do
    % Start at a fresh second: earlier calls of this second already seeded with it.
    t = floor (time ());
    while (floor (time ()) == t)
      pause (0.01);
    end
    % The plug-ins' clock may tick a few milliseconds after Octave's.
    pause (0.05);
    t0 = floor (time ());
    champs = cell (1, 10);
    for k = 1:10
      [champs{k}, ~, ~] = simuler_cascade (args{:});
    end
  until (floor (time ()) == t0)
  distincts = true;
  for k = 2:10
    for j = 1:k-1
      distincts = distincts && ~isequal (champs{j}, champs{k});
    end
  end
  verifier (distincts, 'ten calls in one second give ten different fields');
  setenv ('CASCADE_GRAINE', sprintf ('%d', t0));
  [Q0, T0, Z0] = simuler_cascade (args{:});
  [Q1, T1, Z1] = simuler_cascade (args{:});
  verifier (isequal (Q0, champs{1}), 'the first call of the second is seeded with it');
  verifier (isequal (Q0, Q1) && isequal (T0, T1) && isequal (Z0, Z1), ...
            'CASCADE_GRAINE seeds every call');
  setenv ('CASCADE_GRAINE', '4294967295');
  [Q2, ~, ~] = simuler_cascade (args{:});
  verifier (~isequal (Q2, Q0), 'another seed, another field');
  for valeur = {'', '-1', '4294967296', '12a', ' 7', '1e3'}
    setenv ('CASCADE_GRAINE', valeur{1});
    verifier_erreur (@() appeler (3, 'simuler_cascade', args{:}), ...
                     'simuler_cascade: CASCADE_GRAINE doit etre un entier decimal de 0 a 4294967295 !', ...
                     sprintf ('malformed CASCADE_GRAINE "%s"', valeur{1}));
  end
  unsetenv ('CASCADE_GRAINE');
end

function messages ()
  loi = [0 0.1 1];
  % Every message, in the order of the checks.
  b = {1, 1, 0.1, 1/16, 1, loi, 2, 0};
  cas = {
    {b{1:7}},                          'Il faut huit ou neuf arguments en entree !'
    {b{:}, 0, 0},                      'Il faut huit ou neuf arguments en entree !'
    {0, b{2:end}},                     'x_max doit etre un scalaire strictement positif !'
    {[1 1], b{2:end}},                 'x_max doit etre un scalaire strictement positif !'
    {NaN, b{2:end}},                   'x_max doit etre un scalaire strictement positif !'
    {0, b{2:4}, 4, b{6:end}},          'x_max doit etre un scalaire strictement positif !'
    {b{1}, -1, b{3:end}},              'y_max doit etre un scalaire strictement positif !'
    {b{1:2}, 0, b{4:end}},             'r_min doit etre un scalaire strictement positif !'
    {b{1:2}, 1, b{4:end}},             'r_min doit etre strictement inferieur a 1 !'
    {b{1:3}, 0, b{5:end}},             'dx doit etre un scalaire strictement positif !'
    {b{1:3}, Inf, [1 1], b{6:end}},    'dx doit etre fini !'
    {b{1:4}, [1 1], b{6:end}},         'type_loi doit etre un scalaire !'
    {b{1:4}, 5, b{6:end}},             'Loi inconnue !'
    {b{1:4}, 0.5, b{6:end}},           'Loi inconnue !'
    {b{1:4}, -1, b{6:end}},            'Loi inconnue !'
    {b{1:5}, [0 0.1 1 1], b{7:end}},   'Mauvais nombre de parametres de loi !'
    {b{1:5}, ones(2, 3), b{7:end}},    'Mauvais nombre de parametres de loi !'
    {b{1:5}, [0 0.1 0], b{7:end}},     'La parametre de densite de la loi doit etre strictement positif !'
    {b{1:5}, [0 -0.1 1], b{7:end}},    'Le parametre sigma2 doit etre positif !'
    {b{1:5}, [NaN 0.1 1], b{7:end}},   'Le parametre mu doit etre fini !'
    {b{1:5}, [-Inf 0.1 1], 9, 0},      'Le parametre mu doit etre fini !'
    {b{1:5}, [0 Inf 1], b{7:end}},     'Le parametre sigma2 doit etre fini !'
    {b{1:4}, 2, [Inf 0 1], b{7:end}},  'Le parametre Temp doit etre fini !'
    {b{1:4}, 2, [0 0 1], b{7:end}},    'Le parametre Temp doit etre strictement positif !'
    {b{1:4}, 3, [1 0 1], b{7:end}},    'Le parametre W0 doit etre positif et strictement inferieur a 1 !'
    {b{1:4}, 3, [-0.1 0 1], b{7:end}}, 'Le parametre W0 doit etre positif et strictement inferieur a 1 !'
    {b{1:6}, [2 2], 0},                'motif doit etre un scalaire !'
    {b{1:6}, 9, 0},                    'type de motif inconnu !'
    {b{1:6}, 0, 0},                    'type de motif inconnu !'
    {b{1:7}, [0 0]},                   'angle doit etre un scalaire !'
    {b{1:7}, 2},                       'angle doit etre egal a 0 ou 1 !'
    {b{1:6}, 5, 0},                    'Il faut neuf arguments en entree !'
    {b{1:6}, 7, 0},                    'Il faut neuf arguments en entree !'
    {b{1:6}, 5, 0, [0 0; 1 1]},        'La matrice des points de la forme est invalide !'
    {b{1:6}, 5, 0, ones(3, 3)},        'La matrice des points de la forme est invalide !'
    {b{1:6}, 6, 0, [0 0; 1 0; 0 1]},   'La matrice des points de la forme est invalide !'
    {b{1:6}, 5, 0, [0 0; 0.3 NaN; 0 0.3]},          'Le contour contient des points non finis (NaN ou Inf) !'
    {b{1:6}, 6, 0, [0 0; 0.3 0; Inf 0.3; 0 0]},     'Le contour contient des points non finis (NaN ou Inf) !'
    {b{1:6}, 7, 0, [NaN 0.2 0.5]},     'Les valeurs de l''ellipse doivent etre finies !'
    {b{1:6}, 7, 1, [0.4 0.2 Inf]},     'Les valeurs de l''ellipse doivent etre finies !'
    {b{1:6}, 8, 0, 1},                 'Les points du shaper doivent etre dans un vecteur de longueur au moins 2 !'
    {b{1:6}, 8, 0, [1 NaN 0]},         'Les points du shaper doivent etre finis !'
    {b{1:6}, 8, 0, [1; 0.5; -Inf]},    'Les points du shaper doivent etre finis !'
    {b{1:6}, 8, 0, ones(2, 2)},        'Les points du shaper doivent etre dans un vecteur de longueur au moins 2 !'
  };
  for k = 1:rows (cas)
    verifier_erreur (@() appeler (3, 'simuler_cascade', cas{k, 1}{:}), ...
                     ['simuler_cascade: ' cas{k, 2}], sprintf ('message case %d', k));
  end
  for nlhs = [0 1 2 4 6]
    verifier_erreur (@() appeler (nlhs, 'simuler_cascade', b{:}), ...
                     'simuler_cascade: Il faut trois ou cinq arguments en sortie !', ...
                     sprintf ('%d outputs', nlhs));
  end
  verifier_erreur (@() appeler (3, 'simuler_cascade', 1, 1, 0.01, 1/256, 5, [0 0.1 1], 2, 0), ...
                   'simuler_cascade: Loi inconnue !', 'the documented unknown law');
end

function valeurs_limites ()
  % Accepted edge values: truncated codes, column parameters, an ignored ninth input.
  [Q, T] = appeler_trois (1, 1, 0.1, 1/16, 3.7, [0.5; 0; 1], 2.9, 0.4, 'ignored');
  verifier (all (identifiants (T)(:, 1) == 2) && all (T(4, :) == 0.5), ...
            'law 3.7 and motif 2.9 truncate to 3 and 2');
end

function avertissement ()
  % The convergence warning: the call goes on; none for a convergent law.
  lastwarn ('');
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 2, [4 0 1], 2, 0);
  [texte, identifiant] = lastwarn ();
  verifier_egal (texte, 'simuler_cascade: La convergence n''est pas guarantie !', ...
                 'convergence warning');
  verifier_egal (identifiant, 'cascade:convergence', 'convergence warning identifier');
  % Silenced by its identifier.
  warning ('off', 'cascade:convergence');
  lastwarn ('');
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 2, [4 0 1], 2, 0);
  warning ('on', 'cascade:convergence');
  verifier_egal (lastwarn (), '', 'convergence warning silenced by its identifier');
  verifier (all (size (Q) == [17 17]) && numel (Z) == 7, 'outputs after the warning');
  lastwarn ('');
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 2, [1 0 1], 2, 0);
  verifier_egal (lastwarn (), '', 'no warning for a convergent law');
end

function entrees_etranges ()
  loi = [0 0.1 1];
  b = {1, 1, 0.1, 1/16, 1, [0 0.1 1], 2, 0};
  % Inputs of other classes, complex or empty: an error or a result, and Octave
  % goes on.
  etranges = {{int8(1), b{2:end}}, {b{1:3}, 1i/16, b{5:end}}, {[], b{2:end}}, ...
              {b{1:5}, single([0 0.1 1]), b{7:end}}, {b{1:6}, 7, 0, []}, ...
              {b{1:6}, 6, 0, zeros(0, 2)}, {b{1:6}, 'a', 0}, {b{1:6}, 8, 0, {}}};
  for k = 1:numel (etranges)
    try
      appeler (3, 'simuler_cascade', etranges{k}{:});
    catch
    end
  end
  [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 1, loi, 2, 0);
  verifier (all (size (Q) == [17 17]), 'Octave goes on after bad inputs');
end

function [Q, T, Z] = appeler_trois (varargin)
  [Q, T, Z] = simuler_cascade (varargin{:});
end
