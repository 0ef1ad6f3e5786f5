function lancer_endurance (n_appels)
  % Soak: n_appels calls (10000 by default) of each plug-in in this one Octave process,
  % on small grids: every motif under the four laws, zooms of zooms and of composed
  % lists, cuts and insertions, pushes and pops, conversions, masks, curves and the
  % theory of the simulations and their zone lists. With
  % the seed fixed by CASCADE_GRAINE, every output of every call (law 1 included: a
  % seeded call drops the Gaussian value that law 1 carries) must be identical, byte
  % for byte, to its first occurrence. A pop must give back what was pushed. The resident memory must not grow by more than 8 MB
  % between the first hundred calls of a round and its end. Prints "N passed, N failed".
  if (nargin < 1)
    n_appels = 10000;
  end
  debut_suite ();
  setenv ('CASCADE_GRAINE', '4242');
  dans_dossier_temporaire (@() endurer (n_appels), 'soak');
  fin_suite ();
end

function endurer (n_appels)
  % One round per plug-in on the same base material.
  plugins = plugins_cascade ();
  if (numel (plugins_construits ('soak')) < numel (plugins))
    return;  % the material needs every plug-in; each missing one has failed
  end
  b = materiel ();
  for k = 1:numel (plugins)
    tour (plugins{k}, n_appels, b);
  end
end

function tour (nom, n, b)
  % One round: n calls of one plug-in, their outputs compared, the memory measured.
  premiers = containers.Map ();
  etat = struct ('chaine', {cell(1, b.n)}, 'coupes', {cell(1, b.n)}, ...
                 'inserees', {cell(1, b.n)}, 'table', zeros (5, 0, 'int32'), 'empiles', {{}});
  compares = 0;
  differents = 0;
  premier_different = '';
  erreur = '';
  apres_cent = NaN;
  debut = tic ();
  for k = 1:n
    try
      [cle, sorties, attendu, etat] = appel (nom, k, b, etat);
    catch err
      erreur = sprintf ('call %d ended in "%s"', k, err.message);
      break;
    end
    if (isempty (attendu) && ! isempty (cle))
      if (isKey (premiers, cle))
        attendu = premiers(cle);
      else
        premiers(cle) = sorties;
      end
    end
    if (! isempty (attendu))
      compares += 1;
      if (! memes_octets (sorties, attendu))
        differents += 1;
        if (isempty (premier_different))
          premier_different = sprintf ('call %d (%s)', k, cle);
        end
      end
    end
    if (k == min (100, n))
      apres_cent = memoire_residente ();
    end
  end
  duree = toc (debut);
  a_la_fin = memoire_residente ();
  verifier (isempty (erreur), sprintf ('soak %s: %s', nom, erreur));
  verifier (compares > 0 && differents == 0, ...
            sprintf ('soak %s: %d of %d repeated outputs differ from their first occurrence, first at %s', ...
                     nom, differents, compares, premier_different));
  verifier (a_la_fin - apres_cent <= 8 * 1024, ...
            sprintf ('soak %s: resident memory grew from %d kB after 100 calls to %d kB', ...
                     nom, apres_cent, a_la_fin));
  printf ('-- soak %s: %d calls in %.1f s, %d outputs compared, resident memory %.1f MB after 100 calls, %.1f MB at the end\n', ...
          nom, n, duree, compares, apres_cent / 1024, a_la_fin / 1024);
end

function [cle, sorties, attendu, etat] = appel (nom, k, b, etat)
  % Call k of a round: the outputs, the key of the call when its outputs must repeat
  % ('' otherwise), or the outputs it must give back exactly (attendu). The b.n base
  % simulations are 8 motifs under each law.
  n = b.n;
  cle = '';
  attendu = {};
  switch (nom)
    case 'simuler_cascade'
      % 4 n distinct calls: 8 motifs, each law, 4 grids.
      j = mod (k - 1, 4 * n);
      motif = 1 + mod (j, 8);
      loi = 1 + mod (floor (j / 8), numel (b.lois));
      v = 1 + floor (j / n);
      largeurs = [1 1 1 0.5]; pas = [1/8 1/16 1/32 1/16]; tailles = [0.2 0.15 0.1 0.2];
      args = {largeurs(v), 1, tailles(v), pas(v), loi, b.lois{loi}, motif, mod(v, 2)};
      if (motif >= 5)
        args{end+1} = b.formes{motif};
      end
      sorties = cell (1, 3 + 2 * mod (v, 2));
      [sorties{:}] = simuler_cascade (args{:});
      cle = sprintf ('simulation %d', j);
    case 'simuler_fenetre'
      % Four windows of each base simulation's inputs, each with a seed of its own.
      j = mod (k - 1, 4 * n);
      i = 1 + mod (j, n);
      fenetres = {[1 1 1 1], [2 3 5 4], [1 1 17 17], [9 4 9 14]};
      sorties = cell (1, 5);
      [sorties{:}] = simuler_fenetre (fenetres{1 + floor(j / n)}, 1000 + j, b.args{i}{:});
      cle = sprintf ('window %d', j);
    case 'zoomer_cascade'
      % A zoom of each base, a zoom of that zoom and of the next one, and a zoom of
      % each composed list.
      j = mod (k - 1, 4 * n);
      i = 1 + mod (j, n);
      d = floor (j / n);
      switch (d)
        case 0
          source = {b.T{i}, b.Z{i}};
          reglage = {[0.25 0.25 0.5 0.5], 1/32, 0.1, 0.2};
        case 1
          source = etat.chaine{i};
          reglage = {[0.1 0.1 0.25 0.25], 1/64, 0.05, 0.1};
        case 2
          source = etat.chaine{i};
          reglage = {[0.05 0.05 0.125 0.125], 1/128, 0.025, 0.05};
        otherwise
          source = b.composees{i};
          reglage = {[0 0 1 1], 1/16, 0.1, 0.2};
      end
      sorties = cell (1, 3);
      evalc ('[sorties{:}] = zoomer_cascade (reglage{:}, source{:});');
      if (d < 2)
        etat.chaine{i} = sorties(2:3);
      end
      cle = sprintf ('zoom %d', j);
    case 'composer_zones'
      % Cuts to two outlines, the insertion of a cut, a cut of an insertion.
      j = mod (k - 1, 4 * n);
      i = 1 + mod (j, n);
      d = floor (j / n);
      sorties = cell (1, 2);
      switch (d)
        case 0
          [sorties{:}] = composer_zones (b.T{i}, b.Z{i}, b.contours{1});
          etat.coupes{i} = sorties;
        case 1
          [sorties{:}] = composer_zones (b.T{i}, b.Z{i}, b.contours{2});
        case 2
          a = b.autre(i);
          [sorties{:}] = composer_zones (b.T{a}, b.Z{a}, etat.coupes{i}{:});
          etat.inserees{i} = sorties;
        otherwise
          [sorties{:}] = composer_zones (etat.inserees{i}{:}, b.contours{2} * 0.8 + 0.1);
      end
      cle = sprintf ('composition %d', j);
    case 'pile_etats'
      % Five pushes, then five pops that give back the states in reverse order.
      i = 1 + mod (k - 1, n);
      if (mod (k - 1, 10) < 5)
        etat_pousse = {b.Q{i}, b.T{i}, k, 1, 0.2, 1/16, b.loi(i), 1 + mod(i - 1, 8), b.Z{i}};
        etat.empiles{end+1} = {etat.table, etat_pousse{:}};
        sorties = {pile_etats(etat.table, etat_pousse{:})};
        etat.table = sorties{1};
      else
        sorties = cell (1, 10);
        [sorties{:}] = pile_etats (etat.table);
        attendu = etat.empiles{end};
        etat.empiles(end) = [];
        etat.table = sorties{1};
      end
    case 'convertir_image'
      % The full stretch, the stretch onto [20, 230], the range in a frame.
      j = mod (k - 1, 3 * n);
      i = 1 + mod (j, n);
      switch (floor (j / n))
        case 0
          sorties = {convertir_image(b.Q{i})};
        case 1
          sorties = {convertir_image(b.Q{i}, 20, 230)};
        otherwise
          sorties = cell (1, 2);
          [sorties{:}] = convertir_image ([], b.G{i}, [2 3 8 6]);
      end
      cle = sprintf ('conversion %d', j);
    case 'masquer_image'
      j = mod (k - 1, 2 * n);
      i = 1 + mod (j, n);
      sorties = {masquer_image(b.contours{1 + floor(j / n)} * 16, b.Q{i})};
      cle = sprintf ('mask %d', j);
    case 'tracer_spline'
      j = mod (k - 1, 8);
      echantillons = [1 2 5 16];
      sorties = {tracer_spline(b.contours{1 + mod(j, 2)}, echantillons(1 + floor (j / 2)))};
      cle = sprintf ('curve %d', j);
    case 'theorie_cascade'
      % The theory of each base simulation's inputs, then of its zone list.
      j = mod (k - 1, 2 * n);
      i = 1 + mod (j, n);
      sorties = cell (1, 10);
      if (j < n)
        args = b.args{i};
        if (numel (args) == 8)
          args{end+1} = [];
        end
        [sorties{:}] = theorie_cascade (args{:}, [0.5 1 2]);
      else
        [sorties{:}] = theorie_cascade (b.Z{i}, 0.05, [1 2]);
      end
      cle = sprintf ('theory %d', j);
    case 'analyser_champ'
      j = mod (k - 1, n);
      sorties = cell (1, 11);
      [sorties{:}] = analyser_champ (b.Q{1 + j}, 1/16);
      cle = sprintf ('analysis %d', j);
    case 'desagreger_champ'
      % A corner of each base field downscaled in each mode, each with its own seed.
      j = mod (k - 1, 3 * n);
      i = 1 + mod (j, n);
      args = b.args{i};
      modes = {'cellule', 'lisse', 'globale'};
      sorties = {desagreger_champ(b.Q{i}(1:6, 1:5), 0.5, 4, args{5}, args{6}, 2, 0, [], 2000 + j, ...
                                  modes{1 + floor(j / n)})};
      cle = sprintf ('downscaling %d', j);
    case 'ajuster_cascade'
      % The fit of each base field with the law and motif it was made with.
      j = mod (k - 1, n);
      args = b.args{1 + j};
      forme = [];
      if (numel (args) == 9)
        forme = args{9};
      end
      % The jackknife's errors, but every 500th call a bootstrap of two replicates: the
      % default bootstrap of a single field simulates and refits forty fields, which
      % ten thousand calls cannot afford.
      erreurs = 0;
      if (mod (k, 500) == 0)
        erreurs = 2;
      end
      sorties = cell (1, 8);
      avant = warning ('off', 'cascade:ajustement');
      [sorties{:}] = ajuster_cascade (b.Q{1 + j}, 1/16, args{5}, args{7}, args{8}, forme, [0.5 2 3], ...
                                      [NaN NaN 1], [], [1/16 1], 0, erreurs);
      warning (avant);
      cle = sprintf ('fit %d %d', j, erreurs);
    case 'integrer_champ'
      % Each base field integrated mirrored and periodic, at two orders of each sign.
      j = mod (k - 1, 96);
      H = [0.3 -0.3 0.8 -0.8](1 + floor (j / 24));
      sorties = {integrer_champ(b.Q{1 + mod(j, 24)}, H, 1/16, mod (j, 2))};
      cle = sprintf ('integration %d', j);
  end
end

function b = materiel ()
  % b.n base simulations (8 motifs under each law) of 17 x 17 nodes, their grey
  % images, two outlines, and each base with the cut of another base inserted.
  b.lois = {[0 0.1 1], [0.5 0 1], [0.6 0 1], [1.5 0.1 1]};
  b.n = 8 * numel (b.lois);
  b.formes = {[], [], [], [], [0 0; 0.4 0; 0 0.4], [0.3 0; 0 0.3; -0.3 0; 0 -0.3; 0.3 0], ...
              [0.5 0.3 0.2], [1 0.5 0]};
  t = linspace (0, 2*pi, 13)';
  b.contours = {[0.5 + 0.3*cos(t), 0.5 + 0.3*sin(t)]};
  t = linspace (0, 2*pi, 25)';
  r = 0.3 + 0.1 * cos (5 * t);
  b.contours{2} = [0.5 + r .* cos(t), 0.5 + r .* sin(t)];
  for i = 1:b.n
    motif = 1 + mod (i - 1, 8);
    loi = 1 + floor ((i - 1) / 8);
    args = {1, 1, 0.2, 1/16, loi, b.lois{loi}, motif, mod(i, 2)};
    if (motif >= 5)
      args{end+1} = b.formes{motif};
    end
    [b.Q{i}, b.T{i}, b.Z{i}] = simuler_cascade (args{:});
    b.args{i} = args;
    b.G{i} = convertir_image (b.Q{i});
    b.loi(i) = loi;
  end
  b.autre = 1 + mod ((1:b.n) + 4, b.n);
  for i = 1:b.n
    a = b.autre(i);
    [Tc, Zc] = composer_zones (b.T{a}, b.Z{a}, b.contours{1});
    [T, Z] = composer_zones (b.T{i}, b.Z{i}, Tc, Zc);
    b.composees{i} = {T, Z};
  end
end

function egal = memes_octets (a, b)
  % Two cell arrays of outputs hold the same classes, sizes and bytes.
  egal = numel (a) == numel (b);
  for k = 1:numel (a)
    if (! egal)
      return;
    end
    x = a{k}; y = b{k};
    egal = strcmp (class (x), class (y)) && isequal (size (x), size (y)) ...
           && isequal (typecast (x(:), 'uint8'), typecast (y(:), 'uint8'));
  end
end
