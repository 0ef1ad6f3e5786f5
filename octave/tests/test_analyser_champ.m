function test_analyser_champ ()
  % Field analysis in Octave: the binomial cascade's K(q) in closed form, a constant
  % field, a 3-D stack, NaN nodes left out, the outputs' shapes and the messages.
  w = [0.4 1.2; 0.8 1.6];
  Q = 1;
  for n = 1:6
    Q = kron (Q, w);
  end
  q = [-0.5 0.5 1 2 3];
  [K, eK, M, l] = analyser_champ (Q, 1/64, q);
  attendu = log2 (arrayfun (@(p) sum (w(:) .^ p) / 4, q))';
  verifier (max (abs (K - attendu)) < 1e-12, 'binomial cascade: K(q) in closed form');
  verifier (all (eK < 1e-12), 'binomial cascade: the fit is exact');
  verifier_egal (l, 2 .^ (0:6) / 64, 'box sides in length units');
  verifier (max (abs (M(3, :) - 1)) < 1e-14, 'M(1, l) = 1');

  [K, eK, M, l, Ke, aC] = analyser_champ (4 * ones (16, 12), 0.1, [1 2], [], [], [0.5 2]);
  verifier (isequal (K, [0; 0]) && isequal (eK, [0; 0]) && isequal (Ke, [0 0]), 'constant field: K = 0');
  verifier (isnan (aC(1)) && isnan (aC(3)), 'constant field: no alpha or C1');

  % A stack of the cascade and its transpose: the same K, no spread between them.
  [K, eK] = analyser_champ (cat (3, Q, Q.'), 1/64, q);
  verifier (max (abs (K - attendu)) < 1e-12 && all (eK < 1e-12), 'stack of two realisations');
  % The same stack M x ny x nx, read with axe = 1: the same bytes.
  P = cat (3, Q, Q.', 2 * Q);
  [K3, eK3] = analyser_champ (P, 1/64, q);
  [K1, eK1] = analyser_champ (permute (P, [3 1 2]), 1/64, q, [], [], [], [], [], 1);
  verifier (isequal (K1, K3) && isequal (eK1, eK3), 'stack M x ny x nx with axe = 1');

  % A NaN node removes its boxes: the field with a NaN corner against the field
  % whose corner box of every side is left out by hand at side 1.
  Z = rand (8, 8) + 0.5;
  Z(1, 1) = NaN;
  [K, eK, M] = analyser_champ (Z, 1, 2, [1 2]);
  v = Z(~isnan (Z));
  verifier (abs (M(1) - mean ((v / mean (v)) .^ 2)) < 1e-14, 'NaN node left out at side 1');
  B = reshape (sum (sum (reshape (Z, 2, 4, 2, 4), 1), 3), 4, 4);
  b = B(~isnan (B));
  verifier (abs (M(2) - mean ((b / mean (b)) .^ 2)) < 1e-14, 'box with a NaN left out at side 2');

  sorties = cell (1, 11);
  [sorties{:}] = analyser_champ (rand (32, 40) + 0.1, 1/32);
  tailles = {[6 1], [6 1], [6 6], [1 6], [1 5], [1 4], [1 16], [1 16], [1 3], [50 6], [1 51]};
  verifier (isequal (cellfun (@size, sorties, 'UniformOutput', false), tailles), 'output shapes');

  verifier_erreur (@() appeler (1, 'analyser_champ', 1), ...
                   'analyser_champ: Mauvais nombre d''arguments !', 'one input');
  verifier_erreur (@() appeler (1, 'analyser_champ', -ones (4), 1), ...
                   'analyser_champ: Les valeurs du champ doivent etre positives ou nulles et finies (NaN hors de la region) !', ...
                   'negative field');
  verifier_erreur (@() appeler (1, 'analyser_champ', ones (4, 4, 2, 2), 1), ...
                   'analyser_champ: Le champ doit etre une matrice ny x nx ou une pile ny x nx x M !', ...
                   'four dimensions');
  verifier_erreur (@() appeler (1, 'analyser_champ', ones (4), 0), ...
                   'analyser_champ: dx doit etre un scalaire strictement positif et fini !', 'dx 0');
  verifier_erreur (@() appeler (1, 'analyser_champ', ones (4), 1, [], [1 9]), ...
                   'analyser_champ: Les cotes des boites doivent etre des entiers de 1 a min(ny, nx), au moins deux differents !', ...
                   'side beyond the field');
  try
    analyser_champ (ones (4), -1);
  catch err
    verifier_egal (err.identifier, 'cascade:analyser_champ', 'identifier');
  end

  % A realisation zero everywhere is left out of a stack with a warning of its own
  % identifier; a field without a positive value is refused.
  lastwarn ('');
  [K, eK] = analyser_champ (cat (3, Q, zeros (64), Q.'), 1/64, q);
  [texte, identifiant] = lastwarn ();
  verifier_egal (identifiant, 'cascade:realisations_nulles', 'warning identifier of a zero realisation');
  verifier_egal (texte, ['analyser_champ: Realisations sans valeur positive (nulles ou NaN partout) laissees de ' ...
                         'cote : 1 sur 3 !'], 'warning text of a zero realisation');
  [K2, eK2] = analyser_champ (cat (3, Q, Q.'), 1/64, q);
  verifier (isequal (K, K2) && isequal (eK, eK2), 'the stack analysed without its zero realisation');
  verifier_erreur (@() appeler (1, 'analyser_champ', zeros (8), 1), ...
                   'analyser_champ: Le champ n''a aucune valeur positive (nul ou NaN partout) : rien n''est estimable !', ...
                   'all-zero field');

  % The fluctuations: a plane's Haar fluctuations give xi(q) = q; with H held the flux
  % is the field differentiated by H, a signed field accepted.
  [x, y] = meshgrid (0:63, 0:63);
  [~, ~, ~, ~, ~, ~, ~, ~, ~, ~, ~, S, xi, ~, ~, H] = analyser_champ (100 + 0.5 * y - x, 1/64, [1 2], [2 4 8 16]);
  verifier (max (abs (xi(:, 1) - [1; 2])) < 1e-12 && abs (H(1) - 1) < 1e-12 && isequal (size (S), [2 4]), ...
            'Haar fluctuations of a plane');
  phi = integrer_champ (Q, 0.3, 1/64);
  K_flux = analyser_champ (Q, 1/64, q);
  K_tenu = analyser_champ (phi - mean (phi(:)), 1/64, q, [], [], [], [], [], [], 0.3);
  verifier (all (isfinite (K_tenu)), 'a signed field analysed through its flux');
  K_tenu = analyser_champ (phi, 1/64, q, [], [], [], [], [], [], 0.3);
  verifier (max (abs (K_tenu - K_flux)) < 1e-6, 'the flux of a field integrated by H');
  verifier_erreur (@() appeler (1, 'analyser_champ', ones (4), 1, [], [], [], [], [], [], [], 1), ...
                   'analyser_champ: H doit etre dans ]-1, 1[, ou NaN pour l''estimer !', 'H = 1');
end
