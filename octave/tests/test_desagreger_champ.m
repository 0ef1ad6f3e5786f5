function test_desagreger_champ ()
  % The downscaling plug-in loaded in Octave: block means by mode, names against codes,
  % zero and NaN cells, stacks as 3-D arrays, seeds, and its messages.
  section (@moyennes, 'desagreger_champ: block means by mode');
  section (@piles, 'desagreger_champ: stacks and seeds');
  section (@messages, 'desagreger_champ: messages');
end

function m = moyennes_blocs (F, f)
  % The means of the f x f blocks of each page of F.
  [nyf, nxf, T] = size (F);
  m = squeeze (mean (mean (reshape (F, f, nyf / f, f, nxf / f, T), 1), 3));
  m = reshape (m, nyf / f, nxf / f, T);
end

function moyennes ()
  C = [1 2 0.5; 0 4 NaN; 3 0.25 8];
  base = {C, 2, 8, 1, [-0.05 0.1 1], 2, 0, [], 11};
  for mode = {'cellule', 'lisse', 'globale'}
    F = desagreger_champ (base{:}, mode{1});
    verifier_egal (size (F), [24 24], [mode{1} ': the fine grid']);
    m = moyennes_blocs (F, 8);
    verifier (all (m(C == 0) == 0) && all (isnan (m(isnan (C)))), [mode{1} ': dry and missing blocks']);
    connues = C > 0;
    if (strcmp (mode{1}, 'cellule'))
      verifier (max (abs (m(connues) ./ C(connues) - 1)) < 1e-13, 'cellule: every block mean');
    elseif (strcmp (mode{1}, 'globale'))
      verifier (abs (mean (m(~isnan (C))) / mean (C(~isnan (C))) - 1) < 1e-13, 'globale: the whole mean');
    end
    code = find (strcmp (mode{1}, {'cellule', 'lisse', 'globale'}));
    verifier (isequaln (F, desagreger_champ (base{:}, code)), [mode{1} ': its name and its code alike']);
  end
  verifier (isequaln (desagreger_champ (base{:}), desagreger_champ (base{:}, [], [], [])), ...
            'the defaults of []');
  C8 = reshape (0.5 + mod ((1:64) .^ 2 * 0.37, 2), 8, 8);
  [F1, p] = desagreger_champ (C8, 1, 2, 1, [], 2, 0, [], 11);
  verifier (isequal (size (p), [1 3]) && p(2) > 0 && p(3) > 0, 'the fitted parameters');
  verifier (isequal (F1, desagreger_champ (C8, 1, 2, 1, p, 2, 0, [], 11)), ...
            'the fitted call is the call with its parameters');
  poids = repmat ([1 2], 24, 12);
  Fp = desagreger_champ (base{:}, 'cellule', poids, 4);
  m = moyennes_blocs (Fp, 8);
  verifier (max (abs (m(C > 0) ./ C(C > 0) - 1)) < 1e-13, 'weights and r_max: the block means');
end

function piles ()
  C = cat (3, [1 2; 3 4], [4 3; 2 1], [1 1; 1 1]);
  F = desagreger_champ (C, 1, 4, 2, [0.5 0 1], 1, 1, [], 5);
  verifier_egal (size (F), [8 8 3], 'a stack gives a stack');
  m = moyennes_blocs (F, 4);
  verifier (max (abs (m(:) ./ C(:) - 1)) < 1e-13, 'each time keeps its means');
  verifier (isequal (F(:, :, 1), desagreger_champ (C(:, :, 1), 1, 4, 2, [0.5 0 1], 1, 1, [], 5)), ...
            'the first time is the call of that time alone');
  verifier (isequal (F, desagreger_champ (C, 1, 4, 2, [0.5 0 1], 1, 1, [], 5)), 'the same seed, the same bytes');
  verifier (~isequal (F, desagreger_champ (C, 1, 4, 2, [0.5 0 1], 1, 1, [], 6)), 'another seed, another field');
end

function messages ()
  base = {[1 2; 3 4], 1, 4, 1, [-0.05 0.1 1], 2, 0, []};
  id = 'cascade:desagreger_champ';
  try
    desagreger_champ (base{:}, -1);
    verifier (false, 'a negative seed is refused');
  catch err
    verifier (strcmp (err.identifier, id), 'the refusal carries the plug-in''s identifier');
  end
  cas = {
    {1, {base{:}}, 'Il faut de neuf a douze arguments en entree !'}
    {3, {base{:}, 1}, 'Il faut un ou deux arguments en sortie !'}
    {1, {single([1 2]), base{2:end}, 1}, 'C doit etre une matrice reelle de doubles ny x nx ou une pile ny x nx x T !'}
    {1, {[1 -2], base{2:end}, 1}, 'Les valeurs de C doivent etre positives ou nulles !'}
    {1, {[1 Inf], base{2:end}, 1}, 'Les valeurs de C doivent etre finies (NaN marque une cellule manquante) !'}
    {1, {base{1:2}, 1, base{4:end}, 1}, 'facteur doit etre un entier de 2 a 65536 !'}
    {1, {base{:}, 1, 'boites'}, 'conservation doit valoir ''cellule'', ''lisse'' ou ''globale'' (ou 1, 2 ou 3) !'}
    {1, {base{:}, 1, [], ones(8, 7)}, 'poids doit etre une matrice (ny*facteur) x (nx*facteur) de doubles, ou [] !'}
    {1, {base{:}, 1, [], [], 0.25}, 'r_max doit etre un scalaire fini strictement superieur a D/facteur !'}
  };
  for k = 1:numel (cas)
    c = cas{k};
    verifier_erreur (@() appeler (c{1}, 'desagreger_champ', c{2}{:}), ['desagreger_champ: ' c{3}], ...
                     sprintf ('case %d', k));
  end
end
