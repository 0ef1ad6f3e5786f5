function test_ajuster_cascade ()
  % Calibration in Octave: a seeded ensemble of law 3 fields gives back W0 and densite
  % within a few errors, a held densite stays held, the warning on a parameter on its
  % bound, the outputs' shapes and the messages.
  S = zeros (257, 257, 6);
  for k = 1:6
    setenv ('CASCADE_GRAINE', num2str (500 + k));
    [Qr, T, Z] = simuler_cascade (1, 1, 1/256, 1/256, 3, [0.6 0 1], 2, 0);
    S(:, :, k) = Qr;
  end
  unsetenv ('CASCADE_GRAINE');
  sorties = cell (1, 8);
  [sorties{:}] = ajuster_cascade (S, 1/256, 3, 2, 0, []);
  [p, e, r, o, Ke, Ka, eK, qq] = sorties{:};
  verifier (all (abs (p([1 3]) - [0.6 1]) <= 4 * e([1 3])), 'law 3 recovered within four errors');
  verifier (p(2) == 0 && e(2) == 0, 'b unused by law 3');
  verifier_egal (o, [0.25 0.5 0.75 1.25 1.5], 'default orders fitted');
  tailles = {[1 3], [1 3], [1 3], [1 5], [1 5], [1 5], [1 5], [1 2]};
  verifier (isequal (cellfun (@size, sorties, 'UniformOutput', false), tailles), 'output shapes');
  % Six fields with the jackknife's errors: the residual of the generalised fit, its
  % threshold Hotelling's for a covariance of nu = 5 degrees of freedom,
  % 5/3 F_0.99(3, 3) = 5/3 * 29.457.
  [p, e, r] = ajuster_cascade (S, 1/256, 3, 2, 0, [], [], [], [], [], [], 0);
  verifier (r(3) == 3 && r(1) >= 0 && abs (r(2) - 5 / 3 * 29.457) < 1e-3 * r(2), 'generalised residual and threshold');
  % Two fields with the jackknife's errors: the orders weighed apart, chi2 of the listed
  % residuals.
  [p2, e2, r2, o2, Ke2, Ka2, eK2] = ajuster_cascade (S(:, :, 1:2), 1/256, 3, 2, 0, [], [], [], [], [], [], 0);
  verifier (r2(3) == 3 && abs (r2(1) - sum (((Ke2 - Ka2) ./ eK2) .^ 2) / 3) < 1e-12, 'residual per degree of freedom');

  [p, e] = ajuster_cascade (S, 1/256, 3, 2, 0, [], [], [NaN 0 1]);
  verifier (p(3) == 1 && e(3) == 0 && e(1) > 0, 'densite held');

  % Law 1 with mu free on a law 3 field: sigma2 goes to its bound 0.
  lastwarn ('');
  [p, e] = ajuster_cascade (S, 1/256, 1, 2, 0, [], [], [], [], [], 1);
  [texte, identifiant] = lastwarn ();
  verifier_egal (identifiant, 'cascade:ajustement', 'warning identifier');
  verifier_egal (texte, 'ajuster_cascade: Le parametre sigma2 est sur sa borne : son erreur n''est pas estimee !', ...
                 'warning text');
  verifier (p(2) == 0 && isnan (e(2)), 'sigma2 on its bound');

  % Three weakly intermittent law 1 fields: sigma2 and densite are seen through their
  % product alone, the fit says so under its own identifier.
  L = zeros (129, 129, 3);
  for k = 1:3
    setenv ('CASCADE_GRAINE', num2str (k - 1));
    [Qr, T, Z] = simuler_cascade (1, 1, 1/128, 1/128, 1, [-0.05 0.1 1], 2, 0);
    L(:, :, k) = Qr;
  end
  unsetenv ('CASCADE_GRAINE');
  lastwarn ('');
  ajuster_cascade (L, 1/128, 1, 2, 0, []);
  [texte, identifiant] = lastwarn ();
  verifier_egal (identifiant, 'cascade:ajustement_correles', 'degeneracy identifier');
  verifier (strncmp (texte, 'ajuster_cascade: Les parametres sigma2 et densite ne se distinguent pas', 70), ...
            'degeneracy text');

  verifier_erreur (@() appeler (1, 'ajuster_cascade', S, 1/256), ...
                   'ajuster_cascade: Il faut six a treize arguments en entree !', 'two inputs');
  verifier_erreur (@() appeler (1, 'ajuster_cascade', S, 1/256, 3, 2, 0, [], [], [], [], [], [], [], 1), ...
                   'ajuster_cascade: H doit etre dans ]-1, 1[, ou NaN pour l''estimer !', 'H = 1');
  % H held at 0.3 on a field integrated by 0.3: the fit of its flux, the ninth output [0.3 0].
  phi = zeros (size (S));
  for k = 1:size (S, 3)
    phi(:, :, k) = integrer_champ (S(:, :, k), 0.3, 1/256);
  end
  [p0, e0] = ajuster_cascade (S, 1/256, 3, 2, 0, [], [], [], [], [], [], 0);
  [p3, e3, ~, ~, ~, ~, ~, ~, H3] = ajuster_cascade (phi, 1/256, 3, 2, 0, [], [], [], [], [], [], 0, 0.3);
  verifier (max (abs (p3 - p0)) < 1e-6 && isequal (H3, [0.3 0]), 'H held: the flux of an integrated field');
  verifier_erreur (@() appeler (1, 'ajuster_cascade', S, 1/256, 3, 2, 0, [], [], [0.5 0 1]), ...
                   'ajuster_cascade: Il faut au moins un parametre libre !', 'nothing free');
  verifier_erreur (@() appeler (1, 'ajuster_cascade', ones (16), 1/16, 3, 2, 0, [], [], [], [], [1/16 1]), ...
                   'ajuster_cascade: Trop peu d''ordres ajustables (hors 0 et 1, sous min(q_D, q_s)) pour les parametres libres !', ...
                   'constant field');
  try
    ajuster_cascade (S, 1/256, 4, 2, 0, []);
  catch err
    verifier_egal (err.identifier, 'cascade:ajuster_cascade', 'identifier');
  end
end
