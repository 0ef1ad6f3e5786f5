function test_theorie_cascade ()
  % The theory in Octave: the outputs' shapes and values that have closed forms, the
  % zone-list form, a seeded ensemble against the exact moments, and the messages.
  q = [0.5 1 2];
  [K, lambda, m, qD, qs, g, c, u, n, f] = theorie_cascade (4, 4, 0.01, 1/64, 1, [0 0.1 1], 2, 0, [], q);
  verifier (isequal (size (K), [1 3]) && isequal (size (m), [1 3]) && isequal (size (u), [1 2]) ...
            && isequal (size (n), [1 2]) && isscalar (f), 'output shapes');
  verifier (abs (K(2)) < 1e-14 && abs (lambda - 1) < 1e-14, 'the disc: K(1) = 0, lambda = densite');
  % K(q) = densite*(E[W^q] - 1 - q*(E[W] - 1)) for the disc, with E[W^q] = exp(q^2*sigma2/2).
  attendu = exp (q.^2 * 0.05) - 1 - q * (exp (0.05) - 1);
  verifier (max (abs (K - attendu)) < 1e-12, 'K(q) of the log-normal disc');
  verifier (u(1) == 2 && abs (u(2) - g(2)) < 1e-15, 'alpha = 2 and C1 = gamma(1) for law 1');
  verifier (abs (n(1) - (1 - exp (0.05))) < 1e-15 && abs (n(2) + (exp (0.2) - 1)) < 1e-15, ...
            'L and the convergence indicator of the law');
  verifier (abs (f - 0.01^n(1)) < 1e-12 * f, 'the disc zoom factor is r_min^L');
  verifier (qD > 1 && isfinite (qD) && qs > 1, 'orders of divergence and of sampling');
  % The square covers 4/pi times as often; law 3 gives an exact mean below 1.
  [K, lambda, m] = theorie_cascade (2, 2, 0.05, 1/16, 3, [0.5 0 1], 1, 0, [], 1);
  verifier (abs (lambda - 4/pi) < 1e-12 && abs (K - (4/pi - 1) * (-0.5)) < 1e-12 && m < 1, ...
            'square: lambda = 4/pi, K(1) = (lambda - 1)(W0 - 1)');

  % A seeded ensemble of disc fields: mean of Qr^q at nodes 1 apart within four
  % standard errors from the exact moments of orders q and 2q.
  q = [1 2];
  [~, ~, m] = theorie_cascade (10, 10, 0.1, 0.5, 2, [0.5 0 1], 2, 0, [], [q 2*q]);
  valeurs = [];
  avant = getenv ('CASCADE_GRAINE');
  for graine = 1:10
    setenv ('CASCADE_GRAINE', sprintf ('%d', 9000 + graine));
    [Qr, ~, ~] = simuler_cascade (10, 10, 0.1, 0.5, 2, [0.5 0 1], 2, 0);
    valeurs = [valeurs; reshape(Qr(1:2:end, 1:2:end), [], 1)];
  end
  if (isempty (avant))
    unsetenv ('CASCADE_GRAINE');
  else
    setenv ('CASCADE_GRAINE', avant);
  end
  for k = 1:2
    erreur = sqrt ((m(k+2) - m(k)^2) / numel (valeurs));
    verifier (abs (mean (valeurs.^q(k)) - m(k)) < 4 * erreur, sprintf ('ensemble moment of order %g', q(k)));
  end

  % The zone-list form: one row per zone, the limit moments.
  [~, ~, Z] = simuler_cascade (1, 1, 0.1, 1/16, 1, [0 0.1 1], 7, 0, [0.4 0.2 0.3]);
  [Kz, lz, mz] = theorie_cascade (Z, 0.01, [1 2]);
  [Ks, ls] = theorie_cascade (1, 1, 0.1, 1/16, 1, [0 0.1 1], 7, 0, [0.4 0.2 0.3], [1 2]);
  verifier (isequal (Kz, Ks) && lz == ls && max (abs (mz - 0.01.^(-Kz))) < 1e-12 * max (mz), ...
            'zone list form: the zone''s law and motif, limit moments');

  % With H: xi(q) = q*H - Kn(q) and beta = 1 + 2H - Kn(2), Kn of the disc's law 1 in closed form.
  q = [0.5 1 2 3];
  [~, ~, ~, ~, ~, ~, ~, ~, ~, ~, xi, beta, xi_haar] = ...
      theorie_cascade (1, 1, 0.01, 1/16, 1, [-0.05 0.1 1.5], 2, 0, [], q, 1, 0.3);
  Kn = 1.5 * (exp (0.1 * q .* (q - 1) / 2) - 1);
  verifier (max (abs (xi - (0.3 * q - Kn))) < 1e-13 && isequal (xi, xi_haar) && ...
            abs (beta - (1.6 - Kn(3))) < 1e-13, 'H = 0.3: xi, beta and the Haar exponents');
  [~, ~, ~, ~, ~, ~, ~, ~, ~, ~, xi] = theorie_cascade (1, 1, 0.01, 1/16, 1, [-0.05 0.1 1.5], 2, 0, [], q, 1, -0.3);
  verifier (all (isnan (xi)), 'H < 0: no increments exponents');
  verifier_erreur (@() appeler (1, 'theorie_cascade', 1, 1, 0.1, 0.1, 1, [0 0.1 1], 2, 0, [], 1, 1, 1), ...
                   'theorie_cascade: H doit etre dans ]-1, 1[ !', 'H = 1');

  verifier_erreur (@() appeler (1, 'theorie_cascade', 1), ...
                   'theorie_cascade: Il faut deux a cinq arguments (liste de zones) ou neuf a douze arguments en entree !', ...
                   'one input');
  verifier_erreur (@() appeler (1, 'theorie_cascade', 1, 1, 0.1, 0.1, 1, [0 0.1 1], 2, 0, [], [1 NaN]), ...
                   'theorie_cascade: q doit etre un vecteur non vide d''ordres finis !', 'an order NaN');
  verifier_erreur (@() appeler (1, 'theorie_cascade', 1, 1, 0.1, 0.1, 1, [0 0.1 1], 2, 0, [], 1, 0), ...
                   'theorie_cascade: n_echantillons doit etre un scalaire fini superieur ou egal a 1 !', ...
                   'an ensemble below one square');
  verifier_erreur (@() appeler (1, 'theorie_cascade', 1, 1, 0.1, 0.1, 5, [0 0.1 1], 2, 0, []), ...
                   'theorie_cascade: Loi inconnue !', 'law 5');
  verifier_erreur (@() appeler (1, 'theorie_cascade', Z', 0.01), ...
                   'theorie_cascade: La liste des zones doit etre un vecteur ligne reel de doubles !', ...
                   'a zone list as a column');
  try
    theorie_cascade (1, 1, 0.1, 0.1, 5, [0 0.1 1], 2, 0, []);
  catch err
    verifier (strcmp (err.identifier, 'cascade:theorie_cascade'), 'identifier of the errors');
  end
end
