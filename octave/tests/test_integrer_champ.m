function test_integrer_champ ()
  % Fractional integration in Octave: a periodic mode scaled by |k|^-H, the mean kept,
  % H then -H giving the field back on both border treatments, H = 0 the field itself,
  % the same bytes on every thread setting, a stack page by page, and the refusals in order.
  n = 64;
  [x, y] = meshgrid (0:n-1, 0:n-1);
  onde = 2 + cos (2*pi*(3*x + 4*y) / n);            % |k| = 5 / (n dx)
  dx = 1/n;
  I = integrer_champ (onde, 0.4, dx, 1);
  verifier (max (abs (I(:) - (2 + (onde(:) - 2) * 5^-0.4))) < 1e-12, ...
            'periodic: a mode of |k| = 5 / (n dx) times |k|^-H, the mean kept');

  graine = rand ('seed');
  rand ('seed', 17);
  champ = rand (33, 48) + 1;
  rand ('seed', graine);
  for periodique = [0 1]
    aller = integrer_champ (champ, 0.3, 0.5, periodique);
    retour = integrer_champ (aller, -0.3, 0.5, periodique);
    verifier (max (abs (retour(:) - champ(:))) < 1e-12, sprintf ('H then -H, periodique = %d', periodique));
  end
  verifier (isequal (integrer_champ (champ, 0), champ), 'H = 0: the field itself');
  pile = cat (3, champ, 2 * champ, flipud (champ));
  I = integrer_champ (pile, 0.3, 0.5);
  verifier (isequal (size (I), size (pile)) && isequal (I(:, :, 3), integrer_champ (flipud (champ), 0.3, 0.5)) ...
            && isequal (I(:, :, 2), integrer_champ (2 * champ, 0.3, 0.5)), 'a stack, page by page');
  verifier (isequal (size (integrer_champ (champ, 0.5)), size (champ)), 'output shape');
  % The mirror treatment: cos(pi a i / (ny - 1)) cos(pi b j / (nx - 1)) is a mode of the
  % mirrored period, |k| = sqrt((a / (2 (ny - 1)))^2 + (b / (2 (nx - 1)))^2) / dx.
  [j, i] = meshgrid (0:47, 0:32);
  miroir = 3 + cos (pi * 5 * i / 32) .* cos (pi * 2 * j / 47);
  k = sqrt ((5 / 64)^2 + (2 / 94)^2) / 0.5;
  I = integrer_champ (miroir, -0.45, 0.5);
  verifier (max (abs (I(:) - (3 + (miroir(:) - 3) * k^0.45))) < 1e-12, ...
            'mirror: a cosine mode of the extension times |k|^-H');

  noms = {'CASCADE_THREADS', 'CASCADE_CHEMIN'};
  avant = cellfun (@getenv, noms, 'UniformOutput', false);
  reference = integrer_champ (champ, 0.7, 0.1);
  reglages = {'1', ''; '3', ''; '', 'simple'};
  for k = 1:rows (reglages)
    for v = 1:2
      if (isempty (reglages{k, v}))
        unsetenv (noms{v});
      else
        setenv (noms{v}, reglages{k, v});
      end
    end
    verifier (isequal (integrer_champ (champ, 0.7, 0.1), reference), ...
              sprintf ('same bytes with CASCADE_THREADS=%s CASCADE_CHEMIN=%s', reglages{k, :}));
  end
  for v = 1:2
    if (isempty (avant{v}))
      unsetenv (noms{v});
    else
      setenv (noms{v}, avant{v});
    end
  end

  refus = {{champ}, 'Mauvais nombre d''arguments !', 'one input';
           {single(champ), 0.5}, 'Le champ doit etre un tableau reel de doubles !', 'a single field';
           {ones(3, 3, 2, 2), 0.5}, 'Le champ doit etre une matrice ny x nx ou une pile ny x nx x M !', 'four dimensions';
           {ones(1, 5), 0.5}, 'Le champ doit avoir au moins 2 x 2 noeuds !', 'one row';
           {[1 NaN; 1 1], 0.5}, 'Les valeurs du champ doivent etre finies !', 'a NaN';
           {champ, 1}, 'H doit etre dans ]-1, 1[ !', 'H = 1';
           {champ, [0.1 0.2]}, 'H doit etre dans ]-1, 1[ !', 'two H';
           {champ, 0.5, -1}, 'dx doit etre un scalaire strictement positif et fini !', 'dx < 0';
           {champ, 0.5, [], 2}, 'periodique doit valoir 0 ou 1 !', 'periodique = 2'};
  for k = 1:rows (refus)
    verifier_erreur (@() integrer_champ (refus{k, 1}{:}), ['integrer_champ: ' refus{k, 2}], refus{k, 3});
  end
  verifier_erreur (@() appeler (2, 'integrer_champ', champ, 0.5), ...
                   'integrer_champ: Mauvais nombre d''arguments !', 'two outputs');
end
