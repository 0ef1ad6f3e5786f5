function test_pile_etats ()
  % The state stack in Octave, in a scratch directory: file sizes, the index,
  % round trips byte for byte, the last pop, messages.
  section (@aller_retour, 'pile_etats: push and pop');
end

function aller_retour ()
  ici = pwd ();
  dossier = tempname ();
  mkdir (dossier);
  cd (dossier);
  retour = onCleanup (@() nettoyer (ici, dossier));

  vide = zeros (5, 0, 'int32');
  Q1 = reshape (1:6, 2, 3);
  T1 = [rand(5, 4); typecast(uint8(1:32), 'double')];
  Z1 = [typecast(uint8([1 0 0 0 0 0 0 0]), 'double') 2 3 4 5];
  pile = pile_etats (vide, Q1, T1, 1, 2, 3, 4, 5, 6, Z1);
  verifier_egal (pile, int32 ([41; 2; 3; 4; 5]), 'index after the first push');
  verifier_egal (taille_fichier (), 328, 'file after the first push');

  Q2 = rand (3, 2);
  T2 = zeros (6, 0);
  Z2 = 7;
  pile = pile_etats (pile, Q2, T2, [7 8], 8, 9, 10, 11, 12, Z2);
  verifier_egal (pile, int32 ([41 13; 2 3; 3 2; 4 0; 5 1]), 'index after the second push');
  verifier_egal (taille_fichier (), 8 * 54, 'file after the second push');

  [pile, Q, T, a, b, c, d, e, f, Z] = pile_etats (pile);
  verifier_egal (pile, int32 ([41; 2; 3; 4; 5]), 'index after a pop');
  verifier_egal ({Q, T, Z}, {Q2, T2, Z2}, 'second state popped');
  verifier_egal ([a b c d e f], 7:12, 'scalars keep their first value');
  verifier (isequal (size (a), [1 1]) && isequal (size (T), [6 0]), 'popped shapes');
  verifier_egal (taille_fichier (), 8 * 54, 'a pop does not shorten the file');

  Q3 = ones (1, 1);
  pile = pile_etats (pile, Q3, zeros (6, 1), 0, 0, 0, 0, 0, 0, zeros (1, 0));
  verifier_egal (pile(:, 2), int32 ([13; 1; 1; 1; 0]), 'index after a third push');
  [pile, Q, T, a, b, c, d, e, f, Z] = pile_etats (pile);
  verifier_egal ({Q, T}, {Q3, zeros(6, 1)}, 'third state popped');

  [pile, Q, T, a, b, c, d, e, f, Z] = pile_etats (pile);
  verifier_egal (pile, zeros (5, 0, 'int32'), 'empty index after the last pop');
  verifier (isequal (Q, Q1) && isequal (typecast (T(6, :), 'uint8'), uint8 (1:32)) ...
            && isequal (T, T1) && isequal ([a b c d e f], 1:6) && isequal (Z, Z1), ...
            'first state popped byte for byte');
  verifier_egal (taille_fichier (), 0, 'file emptied by the last pop');

  for nlhs = [0 2]
    verifier_erreur (@() appeler (nlhs, 'pile_etats', vide, Q1, T1, 1, 2, 3, 4, 5, 6, Z1), ...
                     'pile_etats: Mauvais nombre d''arguments !', sprintf ('push with %d outputs', nlhs));
  end
  verifier_erreur (@() appeler (1, 'pile_etats', vide, Q1), ...
                   'pile_etats: Mauvais nombre d''arguments !', 'two inputs');
  verifier_erreur (@() appeler (9, 'pile_etats', pile), ...
                   'pile_etats: Mauvais nombre d''arguments !', 'pop with 9 outputs');

  % A pop of an empty stack, or one whose file is missing, ends in an error.
  try
    appeler (10, 'pile_etats', vide);
    verifier (false, 'pop of an empty stack is refused');
  catch
    verifier (true, '');
  end
  delete ('pile.dat');
  try
    appeler (10, 'pile_etats', int32 ([6; 0; 0; 0; 0]));
    verifier (false, 'pop without a file is refused');
  catch
    verifier (true, '');
  end
  try
    pile_etats (int32 ([6; 0; 0; 0; 0]), 1, zeros (6, 0), 0, 0, 0, 0, 0, 0, []);
    verifier (false, 'push onto a stack without its file is refused');
  catch
    verifier (true, '');
  end
  pile = pile_etats (vide, Q1, T1, 1, 2, 3, 4, 5, 6, Z1);
  verifier_egal (pile(:, 1), int32 ([41; 2; 3; 4; 5]), 'Octave goes on');
end

function n = taille_fichier ()
  d = dir ('pile.dat');
  n = d.bytes;
end

function nettoyer (ici, dossier)
  cd (ici);
  confirm_recursive_rmdir (false, 'local');
  rmdir (dossier, 's');
end
