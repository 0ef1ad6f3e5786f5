function lancer_hote_octave (natif, mex)
  % The native Octave glue alone, through the module essai_octave of the folder natif:
  % input views without copies, zero-filled outputs of every type, 1 x 1 outputs,
  % warnings, printed text, refusals, the result count, and help; then the same calls
  % through the MEX glue (the same plug-in as essai_octave.mex in the folder mex) must
  % give the same views, outputs, texts and errors. Prints "N passed, N failed".
  debut_suite ();
  addpath (natif);

  section (@() vues (), 'input views');
  section (@() sorties_nulles (), 'zero-filled outputs');
  section (@() messages (), 'warnings, text and refusals');
  section (@() nombre_de_resultats (), 'result count');
  verifier (strncmp (get_help_text ('essai_octave'), ...
                     'ESSAI_OCTAVE  A plug-in that exercises the native Octave glue.', 62), 'help text');

  section (@() comme_mex (natif, mex), 'native glue against the MEX glue');
  fin_suite ();
end

function comme_mex (natif, mex)
  natifs = observer (natif, '.oct');
  mexs = observer (mex, '.mex');
  for champ = fieldnames (natifs)'
    verifier_egal (natifs.(champ{1}), mexs.(champ{1}), ['the MEX glue gives the same ' champ{1}]);
  end
end

function r = observer (dossier, extension)
  % What essai_octave gives from the module of dossier, which must be the one loaded.
  rmpath (dossier);
  addpath (dossier);
  clear essai_octave
  chemin = which ('essai_octave');
  verifier (strcmp (chemin(end-3:end), extension), sprintf ('essai_octave%s loaded', extension));
  pile = reshape (1:24, 2, 3, 4);
  r.vues = essai_octave (1, [1 2; 3 4], pile, 5, 1:3, int32 ([1 2 3]), uint8 (7), true, 'ab', ...
                         single (2), 1 + 2i, sparse ([1 0 2]), {1}, struct ('a', 1), @sin, ...
                         zeros (0, 3), ones (2, 0, 5), int8 (1), uint16 (1), int64 (1), ...
                         single (1i), sparse (true), [1; 2]);
  r.vues(8, 16:17) = 0;   % whether an empty input has data is not part of the boundary
  r.sorties = cell (1, 4);
  [r.sorties{:}] = essai_octave (2, 5);
  r.texte = evalc ('try, essai_octave (4); catch err, printf (''%s|%s\n'', err.message, err.identifier); end');
  [r.avertissement{1:2}] = lastwarn ();
  essai_octave (5);
  r.ans = ans;
  try
    essai_octave (9);
    r.erreur = {};
  catch err
    r.erreur = {err.message, err.identifier};
  end
end

function vues ()
  % Columns: class code, complex, sparse, rows, columns, dimensions, pages, data, last value.
  pile = reshape (1:24, 2, 3, 4);
  d = essai_octave (1, [1 2; 3 4], pile, 5, 1:3, int32 ([1 2 3]), uint8 (7), true, 'ab', ...
                    single (2), 1 + 2i, sparse ([1 0 2]), {1}, struct ('a', 1), @sin);
  attendu = [0 0 0 2 2 2 1 1 4;   % a full double matrix, its last value read through the view
             0 0 0 2 12 3 4 1 24; % a 2 x 3 x 4 stack: 12 columns, 4 pages
             0 0 0 1 1 2 1 1 5;   % a scalar
             0 0 0 1 3 2 1 1 3;   % a range, made full
             8 0 0 1 3 2 1 1 -1;  % int32
             5 0 0 1 1 2 1 1 -1;  % uint8
             2 0 0 1 1 2 1 1 -1;  % logical
             3 0 0 1 2 2 1 1 -1;  % char
             1 0 0 1 1 2 1 1 -1;  % single
             0 1 0 1 1 2 1 0 -1;  % complex: no data
             0 0 1 1 3 2 1 0 -1;  % sparse: no data
             12 0 0 1 1 2 1 0 -1; % cell
             13 0 0 1 1 2 1 0 -1; % struct
             14 0 0 1 1 2 1 0 -1]';  % a function handle
  verifier_egal (d, attendu, 'views of every kind of input');
  d = essai_octave (1, zeros (0, 3), ones (2, 0, 5));
  verifier_egal (d([1:6 9], :), [0 0 0 0 3 2 -1; 0 0 0 2 0 3 -1]', 'views of empty arrays');
end

function sorties_nulles ()
  % A call that leaves garbage in released storage, then outputs of the same size that
  % must read as zero, small (cleared) and large (pages handed back). A first large
  % array released raises the C library's threshold for fresh mappings, so that the
  % next ones reuse released heap storage.
  [~, ~, ~] = essai_octave (3, 1200);
  for n = [1 3 300 700 1000 3000]
    [~, ~, ~] = essai_octave (3, n);
    [d, e, o, somme] = essai_octave (2, n);
    verifier (somme == 0 && isequal (size (d), [n n]) && isa (e, 'int32') && isequal (size (e), [n 3]) ...
              && isa (o, 'uint8') && isequal (size (o), [2 n]) && ! any (d(:)) && ! any (e(:)) && ! any (o(:)), ...
              sprintf ('outputs of %d x %d read as zero', n, n));
  end
  [d, e, g] = essai_octave (3, 2);
  verifier (isequal (d, 2.5) && isequal (e, int32 (-7)) && isequal (size (g), [2 2]) && all (isnan (g(:))), ...
            '1 x 1 outputs written after their creation');
end

function messages ()
  % Warnings and text in their order, then the refusal with its identifier.
  lastwarn ('');
  texte = evalc ('try, essai_octave (4); catch err, printf (''%s|%s\n'', err.message, err.identifier); end');
  verifier_egal (texte, sprintf (['warning: essai_octave: Attention !\nwarning: Sans identifiant !\n' ...
                                  'valeur : 42\nessai_octave: Refus voulu !|cascade:essai_octave\n']), ...
                 'warnings, text and refusal');
  [message, identifiant] = lastwarn ();
  verifier_egal ({message, identifiant}, {'Sans identifiant !', ''}, 'a warning without identifier');
  warning ('error', 'cascade:essai');
  try
    essai_octave (4);
    verifier (false, 'a warning made an error: no error');
  catch err
    verifier_egal ({err.message, err.identifier}, {'essai_octave: Attention !', 'cascade:essai'}, ...
                   'a warning with an identifier names the plug-in');
  end
  warning ('on', 'cascade:essai');
  verifier_erreur (@() essai_octave (9), 'essai_octave: Action inconnue !', 'a refusal before any output');
end

function nombre_de_resultats ()
  essai_octave (5);
  verifier_egal (ans, [0 0], 'a statement call hands its first result to ans');
  x = essai_octave (5);
  verifier_egal (x, [1 0], 'one result requested');
end
