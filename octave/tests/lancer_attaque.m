function lancer_attaque (n_appels, journal, graine)
  % Attacks every plug-in with random and corrupted inputs: outputs of real calls
  % (draw matrices and zone lists edited byte by byte, truncated, lengthened, swapped
  % between calls) and values of other classes, complex, sparse, empty, NaN, infinite
  % or huge. Every call must either return or end in the plug-in's own error, and
  % Octave must reach the end. The corruption choices follow a fixed seed; with
  % journal true every call is printed before it runs, to find the one that crashes.
  % Another graine gives another sequence of choices. Prints "N passed, N failed".
  if (nargin < 1)
    n_appels = 4000;
  end
  if (nargin < 2)
    journal = false;
  end
  if (nargin < 3)
    graine = 20240611;
  end
  debut_suite ();
  rand ('state', graine);
  randn ('state', graine);
  setenv ('CASCADE_GRAINE', sprintf ('%d', graine));
  dans_dossier_temporaire (@() attaquer (n_appels, journal, graine), 'attack');
  fin_suite ();
end

function attaquer (n_appels, journal, graine)
  % The attack proper: aimed cases, the limits of the zone list format, seeds the
  % environment cannot hold, then n_appels random calls of the built plug-ins.
  plugins = plugins_construits ('attack');  % each missing one fails; the others are attacked
  m = materiel (plugins);
  bilan = struct ('retours', 0, 'refus', 0, 'memoire', 0);
  cibles = cas_cibles (m);
  for k = 1:numel (cibles)
    cible = cibles{k};
    [m, bilan] = essayer (m, bilan, sprintf ('targeted case %d', k), cible{1}, cible{2}, ...
                          cible{3}, {'targeted'}, journal, cible{4:end});
  end
  if (all (ismember ({'simuler_cascade', 'composer_zones'}, plugins)))
    [m, bilan] = limites_du_format (m, bilan, journal);
  end
  % Seeds the environment variable cannot hold: refused or ignored, never a crash.
  for valeur = {'abc', '-1', '4294967296', '', ' 42', '1e3', '42abc', repmat('9', 1, 400)}
    setenv ('CASCADE_GRAINE', valeur{1});
    for nom = intersect ({'simuler_cascade', 'zoomer_cascade'}, plugins)
      [nlhs, args] = appel_valide (nom{1}, m);
      [m, bilan] = essayer (m, bilan, 'seed', nom{1}, nlhs, args, ...
                            {sprintf('CASCADE_GRAINE "%s"', valeur{1})}, journal);
    end
  end
  setenv ('CASCADE_GRAINE', sprintf ('%d', graine));
  for k = 1:n_appels
    nom = plugins{au_hasard(numel (plugins))};
    [nlhs, args, genres] = appel_valide (nom, m);
    [nlhs, args, notes] = corrompre (nlhs, args, genres, m);
    [m, bilan] = essayer (m, bilan, sprintf ('call %d', k), nom, nlhs, args, notes, journal);
  end
  printf ('-- attack: %d calls, %d returned, %d refused (%d for lack of memory)\n', ...
          bilan.retours + bilan.refus, bilan.retours, bilan.refus, bilan.memoire);
  toujours_vivant (plugins);
end

% ---------------------------------------------------------------------------
% One call and its verdict.

function [m, bilan, sorties] = essayer (m, bilan, quoi, nom, nlhs, args, notes, journal, connu)
  % Runs nom with the given arguments: a return or an error of the plug-in's own is
  % accepted; a returned simulation is kept in the material for later calls. A case
  % marked with a known fault (connu) that still gives a foreign error is reported
  % without failing; once the plug-in answers it properly the mark must go.
  description = sprintf ('%s: %s, %d outputs, %d inputs [%s]', quoi, nom, nlhs, ...
                         numel (args), strjoin (notes, '; '));
  if (journal)
    printf ('%s\n', description);
    fflush (stdout);
  end
  sorties = {};
  try
    evalc ('sorties = appeler (nlhs, nom, args{:});');
  catch err
    propre = message_propre (nom, err.message);
    if (nargin > 8)
      if (propre)
        verifier (false, sprintf ('%s: the known fault "%s" is fixed, remove its mark', ...
                                  description, connu));
      else
        printf ('KNOWN FAULT (not counted): %s: %s: "%s"\n', description, connu, err.message);
      end
      bilan.refus += 1;
      return;
    end
    verifier (propre, sprintf ('%s: foreign error "%s"', description, err.message));
    bilan.refus += 1;
    bilan.memoire += propre && ! isempty (strfind (err.message, 'Memoire insuffisante'));
    return;
  end
  bilan.retours += 1;
  if (nargin > 8)
    verifier (false, sprintf ('%s: the known fault "%s" is fixed, remove its mark', description, connu));
  end
  [saine, m] = accueillir (m, nom, nlhs, args, sorties);
  verifier (saine, sprintf ('%s: returned outputs of the wrong form', description));
  if (any (strcmp (nom, {'simuler_cascade', 'simuler_fenetre', 'zoomer_cascade'})))
    verifier (parametres_finis (nom, args), ...
              sprintf ('%s: returned although a parameter is not finite', description));
  end
end

function propre = message_propre (nom, message)
  % The plug-in's own messages are French sentences ending in " !" (the argument
  % count message of convertir_image has none); errors of Octave itself have neither.
  prefixe = [nom ': '];
  propre = strncmp (message, prefixe, numel (prefixe)) ...
           && (numel (message) > numel (prefixe) + 2 && strcmp (message(end-1:end), ' !') ...
               || strcmp (message, 'convertir_image: Mauvais nombre d''arguments'));
end

function [saine, m] = accueillir (m, nom, nlhs, args, sorties)
  % Checks the form of what a call returned; simulations, zooms and compositions
  % join the material, the stack index follows the accepted pushes and pops.
  saine = true;
  if (nlhs == 0 || isempty (sorties))
    return;
  end
  switch (nom)
    case {'simuler_cascade', 'zoomer_cascade'}
      [Q, T, Z] = sorties{1:3};
      saine = isa (Q, 'double') && rows (T) == 6 && liste_saine (Z);
      if (nlhs == 5)
        saine = saine && isequal (size (sorties{4}), [1 columns(Q)]) ...
                && isequal (size (sorties{5}), [1 rows(Q)]);
      end
      if (saine && numel (Q) <= 4096 && rand () < 0.3)
        r = r_min_de (nom, args);
        m = ajouter_paire (m, struct ('T', T, 'Z', Z, 'Q', Q, 'r', r, 'coupe', false));
      end
    case 'simuler_fenetre'
      [Q, T, Z] = sorties{1:3};
      f = args{1};
      saine = isa (Q, 'double') && isequal (size (Q), [f(4) f(3)]) && rows (T) == 6 ...
              && liste_saine (Z);
      if (nlhs == 5)
        saine = saine && isequal (size (sorties{4}), [1 f(3)]) ...
                && isequal (size (sorties{5}), [1 f(4)]);
      end
    case 'composer_zones'
      [T, Z] = sorties{1:2};
      saine = rows (T) == 6 && liste_saine (Z);
      if (saine && rand () < 0.3)
        m = ajouter_paire (m, struct ('T', T, 'Z', Z, 'Q', [], 'r', 0.1, ...
                                      'coupe', numel (args) == 3));
      end
    case 'pile_etats'
      saine = isa (sorties{1}, 'int32') && rows (sorties{1}) == 5;
      if (saine && isequal (args{1}, m.pile))
        m.pile = sorties{1};
      end
    case 'convertir_image'
      if (nlhs == 2)
        saine = isscalar (sorties{1}) && isscalar (sorties{2});
      else
        saine = isa (sorties{1}, 'uint8');
      end
    case 'masquer_image'
      saine = isa (sorties{1}, 'double') && ndims (sorties{1}) == 2;
    case 'tracer_spline'
      saine = isa (sorties{1}, 'double') && columns (sorties{1}) == 2;
    case 'theorie_cascade'
      % One row per model; K, the moments, gamma and c have one column per order.
      lignes = rows (sorties{1});
      saine = all (cellfun (@(s) isa (s, 'double') && rows (s) == lignes, sorties));
      if (numel (sorties) >= 3)
        saine = saine && columns (sorties{3}) == columns (sorties{1});
      end
    case 'analyser_champ'
      saine = isa (sorties{1}, 'double') && columns (sorties{1}) == 1;
    case 'ajuster_cascade'
      saine = isa (sorties{1}, 'double') && isequal (size (sorties{1}), [1 3]);
    case 'desagreger_champ'
      f = args{3};
      F = sorties{1};
      [ny, nx, T] = size (args{1});
      saine = isa (F, 'double') && isequal ([size(F, 1), size(F, 2), size(F, 3)], [ny*f, nx*f, T]);
  end
end

function ok = parametres_finis (nom, args)
  % A simulation or zoom returns only when every value it read as a parameter is
  % finite: the scalars, the law parameters its law reads, the frame, the ellipse
  % values and the profile samples (the ignored ones may be anything).
  fini = @(x) all (isfinite (double (x(:))));
  switch (nom)
    case 'simuler_fenetre'
      % The window and the seed, then the simulation's own inputs.
      ok = fini (args{1}) && fini (args{2}) && parametres_finis ('simuler_cascade', args(3:end));
    case 'simuler_cascade'
      ok = all (cellfun (@(x) fini (x(1)), args(1:4)));
      lus = [1 3];
      if (any (fix (double (args{5})) == [1 4]))  % the laws that read b
        lus = 1:3;
      end
      ok = ok && fini (args{6}(lus));
      motif = fix (double (args{7}));
      if (motif == 7)
        ok = ok && fini (args{9}(1:3));
      elseif (motif >= 5)
        ok = ok && fini (args{9});
      end
    otherwise
      ok = fini (args{1}) && all (cellfun (@(x) fini (x(1)), args(2:4)));
  end
end

function r = r_min_de (nom, args)
  % The smallest pulse size of a returned simulation or zoom.
  r = 0.1;
  if (numel (args) >= 3 && isnumeric (args{3}) && isscalar (args{3}) && isreal (args{3}))
    r = double (args{3});
  end
  if (! (r > 0.04 && r < 1))
    r = 0.1;
  end
end

function ok = liste_saine (Z)
  % A row of doubles whose zone blocks fill it exactly, each parent -1 or an earlier
  % zone (the block lengths and parents only: lire_zones is too slow for long lists).
  ok = isa (Z, 'double') && rows (Z) == 1 && ! isempty (Z);
  if (! ok)
    return;
  end
  p = 2;
  for k = 0:double (typecast (Z(1), 'uint8')(1)) - 1
    if (p > numel (Z))
      ok = false;
      return;
    end
    o = typecast (Z(p), 'uint8');
    longueur = double (typecast (o(1:4), 'int32'));
    parent = double (typecast (o(7), 'int8'));
    if (longueur < 6 || ! (parent == -1 || (parent >= 0 && parent < k)))
      ok = false;
      return;
    end
    p += longueur;
  end
  ok = p == numel (Z) + 1;
end

function toujours_vivant (plugins)
  % After the attack every plug-in still gives its plain results.
  if (any (strcmp (plugins, 'convertir_image')))
    verifier_egal (convertir_image ([2 4 3]), uint8 ([0 255 127]), 'attack: convertir_image goes on');
  end
  if (any (strcmp (plugins, 'simuler_cascade')))
    [Q, T, Z] = simuler_cascade (1, 1, 0.1, 1/16, 3, [0.5 0 1], 2, 0);
    verifier (isequal (size (Q), [17 17]) && numel (Z) == 7, 'attack: simuler_cascade goes on');
    if (any (strcmp (plugins, 'simuler_fenetre')))
      avant = getenv ('CASCADE_GRAINE');
      setenv ('CASCADE_GRAINE', '5');
      [Q, ~, ~] = simuler_cascade (1, 1, 0.1, 1/16, 3, [0.5 0 1], 2, 0);
      setenv ('CASCADE_GRAINE', avant);
      [F, ~, ~] = simuler_fenetre ([3 2 4 5], 5, 1, 1, 0.1, 1/16, 3, [0.5 0 1], 2, 0);
      verifier (isequal (F, Q(2:6, 3:6)), 'attack: simuler_fenetre goes on');
    end
    if (any (strcmp (plugins, 'zoomer_cascade')))
      evalc ('[Q, T2, Z2] = zoomer_cascade ([0 0 0.5 0.5], 1/32, 0.05, 0.1, T, Z);');
      verifier (isequal (size (Q), [17 17]), 'attack: zoomer_cascade goes on');
    end
  end
  if (any (strcmp (plugins, 'tracer_spline')))
    verifier_egal (size (tracer_spline ([1 0; 0 1; -1 0; 0 -1; 1 0], 2)), [9 2], ...
                   'attack: tracer_spline goes on');
  end
end

% ---------------------------------------------------------------------------
% Material: real outputs to start from.

function m = materiel (plugins)
  % Simulations of every motif under the four laws, zooms, cuts and insertions,
  % outlines, fields and grey images, on small grids.
  a = @(nom) any (strcmp (plugins, nom));
  m.lois = {[0 0.1 1], [0.5 0 1], [0.6 0 1], [1.5 0.1 1]};
  t = linspace (0, 2*pi, 13)';
  m.contours = {[0.5 + 0.3*cos(t), 0.5 + 0.3*sin(t)], [0.2 0.2; 0.8 0.2; 0.8 0.8; 0.2 0.8; 0.2 0.2], ...
                [0.5 + (0.3 + 0.1*cos(5*t)) .* cos(t), 0.5 + (0.3 + 0.1*cos(5*t)) .* sin(t)], ...
                [1 0.5; 0.5 1; 0 0.5; 0.5 0], [0.4 0.1; 0.9 0.6; 0.3 0.7]};
  m.formes = {[], [], [], [], [0 0; 0.4 0; 0 0.4], [0.3 0; 0 0.3; -0.3 0; 0 -0.3; 0.3 0], ...
              [0.5 0.3 0.2], [1 0.5 0]};
  m.paires = struct ('T', {}, 'Z', {}, 'Q', {}, 'r', {}, 'coupe', {});
  m.n_base = 0;
  m.champs = {magic(4), rand(5, 7), [2 4 3], -ones(3, 2)};
  m.images = {uint8(magic(6)), uint8(255 * rand(4, 9))};
  m.pile = zeros (5, 0, 'int32');
  if (! a ('simuler_cascade'))
    return;
  end
  for motif = 1:8
    for loi = 1:4
      [Q, T, Z] = simulation (m, motif, loi, 1/16, 0.1);
      m.paires(end+1) = struct ('T', T, 'Z', Z, 'Q', Q, 'r', 0.1, 'coupe', false);
    end
  end
  m.champs{end+1} = m.paires(1).Q;
  if (a ('convertir_image'))
    m.images{end+1} = convertir_image (log (m.paires(2).Q));
  end
  if (a ('zoomer_cascade'))
    for k = [2 9 17 22]
      p = m.paires(k);
      evalc ('[Q, T, Z] = zoomer_cascade ([0.25 0.25 0.5 0.5], 1/32, 0.05, 0.1, p.T, p.Z);');
      m.paires(end+1) = struct ('T', T, 'Z', Z, 'Q', Q, 'r', 0.05, 'coupe', false);
    end
  end
  if (a ('composer_zones'))
    for k = [3 10 16 24]
      p = m.paires(k);
      [Tc, Zc] = composer_zones (p.T, p.Z, m.contours{1 + mod(k, 3)});
      m.paires(end+1) = struct ('T', Tc, 'Z', Zc, 'Q', [], 'r', 0.1, 'coupe', true);
      b = m.paires(1 + mod (3 * k, 24));
      [Ti, Zi] = composer_zones (b.T, b.Z, Tc, Zc);
      m.paires(end+1) = struct ('T', Ti, 'Z', Zi, 'Q', [], 'r', 0.1, 'coupe', false);
    end
  end
  m.n_base = numel (m.paires);
end

function [Q, T, Z] = simulation (m, motif, loi, dx, r_min)
  forme = m.formes{motif};
  angle = mod (motif + loi, 2);
  if (isempty (forme))
    [Q, T, Z] = simuler_cascade (1, 1, r_min, dx, loi, m.lois{loi}, motif, angle);
  else
    [Q, T, Z] = simuler_cascade (1, 1, r_min, dx, loi, m.lois{loi}, motif, angle, forme);
  end
end

function m = ajouter_paire (m, p)
  % Kept results join the material, up to 40 of them beyond the base ones.
  if (numel (m.paires) < m.n_base + 40)
    m.paires(end+1) = p;
  else
    m.paires(m.n_base + au_hasard (40)) = p;
  end
end

function p = une_paire (m, coupe)
  % A draw matrix and zone list of the material; coupe chooses a cut one or not.
  choix = find ([m.paires.coupe] == coupe);
  if (isempty (choix))
    choix = 1:numel (m.paires);
  end
  p = m.paires(choix(au_hasard (numel (choix))));
end

function x = choisir (valeurs)
  x = valeurs{au_hasard(numel (valeurs))};
end

function c = cas_cibles (m)
  % Calls aimed at the limits: sizes beyond 32 bits, counts edited to huge values,
  % parameters that are not finite.
  c = {};
  if (isempty (m.paires))
    return;
  end
  p = m.paires(2);
  entete = typecast (p.Z(1), 'uint8');
  entete(5:8) = typecast (int32 (2147483647), 'uint8');
  bloc = typecast (p.Z(2), 'uint8');
  bloc(1:4) = typecast (int32 (2147483647), 'uint8');
  points = typecast (p.Z(2), 'uint8');
  points(5:6) = typecast (uint16 (65535), 'uint8');
  Zc = une_paire (m, true);
  c = {
    {'simuler_cascade', 3, {1e10, 1, 0.1, 1/16, 3, [0.5 0 1], 2, 0}}
    {'simuler_cascade', 3, {1, 1, 0.1, 1e-10, 3, [0.5 0 1], 2, 0}}
    {'simuler_cascade', 3, {1e5, 1e5, 0.5, 1e-3, 3, [0.5 0 1e-20], 2, 0}}
    {'simuler_cascade', 3, {1, 1, 0.1, 1/16, 3, [0.5 0 1e12], 2, 0}}
    {'simuler_cascade', 3, {1, 1, 0.1, 1/16, 2^32, [0.5 0 1], 2, 0}}
    {'simuler_cascade', 3, {1, 1, 0.1, Inf, 3, [0.5 0 1], 2, 0}}
    {'simuler_cascade', 5, {1, 1, 0.1, 1/16, 1, [NaN 0.1 1], 2, 0}}
    {'simuler_cascade', 3, {1, 1, 0.1, 1/16, 1, [0 Inf 1], 2, 0}}
    {'simuler_cascade', 3, {1, 1, 0.1, 1/16, 2, [Inf 0 1], 4, 1}}
    {'simuler_cascade', 3, {1, 1, 0.1, 1/16, 3, [0.5 0 1], 7, 0, [NaN 0.2 0.5]}}
    {'simuler_cascade', 3, {1, 1, 0.1, 1/16, 3, [0.5 0 1], 8, 0, [1 NaN 0]}}
    {'zoomer_cascade', 3, {[NaN 0 0.5 0.5], 1/16, 0.05, 0.1, p.T, p.Z}}
    {'zoomer_cascade', 5, {[0 0 0.5 0.5], Inf, 0.05, 0.1, p.T, p.Z}}
    {'zoomer_cascade', 3, {[0 0 1e10 1], 1/16, 0.05, 0.1, p.T, p.Z}}
    {'zoomer_cascade', 3, {[0 0 1e5 1e5], 1e-3, 0.05, 0.1, p.T, p.Z}}
    {'zoomer_cascade', 3, {[0 0 1e5 1e5], 1e-3, 0.1, 0.1, p.T, p.Z}}
    {'zoomer_cascade', 3, {[0 0 1 1], 1/16, 1e-300, 0.1, p.T, p.Z}}
    {'zoomer_cascade', 3, {[0 0 1 1], 1/16, 0.05, 0.1, p.T, [typecast(entete, 'double') p.Z(2:end)]}}
    {'zoomer_cascade', 3, {[0 0 1 1], 1/16, 0.05, 0.1, p.T, [p.Z(1) typecast(bloc, 'double') p.Z(3:end)]}}
    {'zoomer_cascade', 3, {[0 0 1 1], 1/16, 0.05, 0.1, p.T, [p.Z(1) typecast(points, 'double') p.Z(3:end)]}}
    {'zoomer_cascade', 3, {[0 0 1 1], 1/16, 0.05, 0.1, Zc.T, Zc.Z}}
    {'composer_zones', 2, {p.T, p.Z, p.T, p.Z}}
    {'composer_zones', 2, {p.T, [typecast(entete, 'double') p.Z(2:end)], m.contours{1}}}
    {'theorie_cascade', 10, {1, 1, 0.1, 1/16, 1, [0 0.1 1], 6, 1, m.formes{6}, [-1e300 1e300]}}
    {'theorie_cascade', 10, {1, 1, 1e-300, 1/16, 2, [1e-300 0 1e300], 2, 0, [], [1 2], 1e300}}
    {'theorie_cascade', 10, {1, 1, 0.1, 1/16, 3, [0 0 1], 8, 0, [1e300 -1e300], [-2 0 2]}}
    {'theorie_cascade', 10, {1e300, 1e300, 0.1, 1/16, 1, [0 100 1], 7, 1, [1e10 1 0], 1}}
    {'theorie_cascade', 10, {1, 1, 0.1, 1/16, 1, [0 0.1 1], 5, 1, [0 0; 1e300 0; 0 1e300], 1}}
    {'theorie_cascade', 3, {p.Z, 0.5, 1e10}}
    {'ajuster_cascade', 8, {2 * ones(16), 1/16, 1, 2, 0, [], [0.5 2], [NaN 1e300 NaN], [], [1/16 1]}}
    {'ajuster_cascade', 8, {rand(16) + 0.1, 1e-300, 3, 8, 0, [1e300 -1e300], [-1e300 1e300]}}
    {'ajuster_cascade', 8, {rand(16, 16, 3) + 0.1, 1/16, 2, 5, 1, m.formes{5}, -3:3, [NaN 0 1e-300], 0.999, [1e-300 1e300], 1}}
    {'tracer_spline', 1, {m.contours{1}, 2^31}}
    {'tracer_spline', 1, {m.contours{1}, 1e300}}
    {'pile_etats', 1, {zeros(5, 0, 'int32'), p.Q, p.T, 1, 2, 3, 4, 5, 6, p.Z}}
    {'pile_etats', 10, {int32([2147483647; 2147483647; 2147483647; 2147483647; 2147483647])}}
    {'pile_etats', 10, {int32([8; 1; 1; 0; 2147483647])}}
    {'pile_etats', 10, {int32([8 8; 1 1; 1 1; 0 0; 1 1])}}
    {'pile_etats', 10, {int32([6; 0; 2147483647; 0; 0])}}
    {'convertir_image', 2, {[], m.images{1}, [0 0 2147483647 2147483647]}}
    {'convertir_image', 2, {[], m.images{1}, [1e10 0 1 1]}}
    {'masquer_image', 1, {[0 0; 1e300 0; 1e300 1e300; 0 1e300; 0 0], magic(4)}}
  };
end

function [m, bilan] = limites_du_format (m, bilan, journal)
  % Compositions that would go beyond the widths of the zone list: an outline of more
  % than 65535 points, a 256th zone, a parent index beyond 127.
  [~, T, Z] = simuler_cascade (1, 1, 0.2, 1/16, 3, [0.5 0 1], 2, 0);
  [~, Tf, Zf] = simuler_cascade (1, 1, 0.01, 1/128, 2, [0.5 0 1], 1, 0);
  [Tf, Zf] = composer_zones (Tf, Zf, [0 0; 1 0; 1 1; 0 1; 0 0]);
  t = linspace (0, 2*pi, 70001)';
  [m, bilan] = essayer (m, bilan, 'limits', 'composer_zones', 2, ...
                        {T, Z, [0.5 + 0.3*cos(t), 0.5 + 0.3*sin(t)]}, ...
                        {'an outline of 70001 points'}, journal);
  % Small discs of the fine simulation, to be inserted one by one into the base.
  t = linspace (0, 2*pi, 9)';
  regions = {};
  for a = 0:24
    for b = 0:24
      [Tc, Zc] = composer_zones (Tf, Zf, [0.02 + 0.04*a + 0.015*cos(t), 0.02 + 0.04*b + 0.015*sin(t)]);
      if (! isempty (Tc) && rows (regions) < 260)
        regions(end+1, :) = {Tc, Zc};
      end
    end
  end
  for k = 1:min (139, rows (regions))
    [T, Z] = composer_zones (T, Z, regions{k, :});
  end
  % A cut list with a zone inside its zone 0, inserted into the 140-zone list.
  [~, Ti, Zi] = simuler_cascade (1, 1, 0.01, 1/128, 3, [0.4 0 1], 2, 0);
  [Ti, Zi] = composer_zones (Ti, Zi, regions{1, :});
  [Ti, Zi] = composer_zones (Ti, Zi, [0 0; 0.06 0; 0.06 0.06; 0 0.06; 0 0]);
  [m, bilan] = essayer (m, bilan, 'limits', 'composer_zones', 2, {T, Z, Ti, Zi}, ...
                        {'a nested zone inserted after 140 zones'}, journal);
  for k = 140:rows (regions)
    [m, bilan, sorties] = essayer (m, bilan, 'limits', 'composer_zones', 2, {T, Z, regions{k, :}}, ...
                                   {sprintf('insertion into a list of %d zones', k)}, journal);
    if (isempty (sorties))
      break;
    end
    [T, Z] = sorties{1:2};
  end
end

% ---------------------------------------------------------------------------
% Valid calls, one per plug-in, drawn from the material.

function [nlhs, args, genres] = appel_valide (nom, m)
  % A call the plug-in accepts, and the kind of each argument (which corruptions fit).
  switch (nom)
    case 'simuler_cascade'
      motif = au_hasard (8);
      loi = au_hasard (4);
      args = {choisir({1, 0.5, 1.5}), choisir({1, 0.75}), choisir({0.1, 0.15, 0.2}), ...
              choisir({1/16, 1/8, 1/32}), loi, m.lois{loi}, motif, entre(0, 1)};
      genres = {'scalaire', 'scalaire', 'scalaire', 'scalaire', 'entier', 'vecteur', ...
                'entier', 'entier'};
      if (motif >= 5 || rand () < 0.2)
        args{end+1} = choisir (m.formes(5:8));
        if (motif >= 5)
          args{end} = m.formes{motif};
        end
        genres{end+1} = 'forme';
      end
      nlhs = choisir ({3, 5});
    case 'simuler_fenetre'
      % A window inside the grid of a valid simulation, its seed, then its inputs.
      [nlhs, args, genres] = appel_valide ('simuler_cascade', m);
      nx = fix (args{1} / args{4}) + 1;
      ny = fix (args{2} / args{4}) + 1;
      c = entre (1, nx);
      l = entre (1, ny);
      args = [{[c, l, entre(1, nx - c + 1), entre(1, ny - l + 1)], entre(0, 4294967295)}, args];
      genres = [{'vecteur', 'entier'}, genres];
    case 'zoomer_cascade'
      p = une_paire (m, false);
      largeur = choisir ({0.25, 0.5, 0.3});
      cadre = [rand() * (1 - largeur), rand() * (1 - largeur), largeur, choisir({largeur, 0.2})];
      args = {cadre, largeur / 16, choisir({p.r / 2, p.r}), p.r, p.T, p.Z};
      genres = {'vecteur', 'scalaire', 'scalaire', 'scalaire', 'tirages', 'zones'};
      nlhs = choisir ({3, 5});
    case 'composer_zones'
      p = une_paire (m, false);
      if (rand () < 0.5)
        args = {p.T, p.Z, choisir(m.contours(1:3))};
        genres = {'tirages', 'zones', 'contour'};
      else
        c = une_paire (m, true);
        args = {p.T, p.Z, c.T, c.Z};
        genres = {'tirages', 'zones', 'tirages', 'zones'};
      end
      nlhs = 2;
    case 'pile_etats'
      if (columns (m.pile) > 0 && (rand () < 0.5 || columns (m.pile) > 12))
        args = {m.pile};
        genres = {'table'};
        nlhs = 10;
      else
        p = m.paires(au_hasard (numel (m.paires)));
        args = {m.pile, choisir(m.champs), p.T, 1, 1, 0.1, 1/16, 3, 2, p.Z};
        genres = {'table', 'champ', 'tirages', 'scalaire', 'scalaire', 'scalaire', ...
                  'scalaire', 'scalaire', 'scalaire', 'zones'};
        nlhs = 1;
      end
    case 'convertir_image'
      switch (au_hasard (3))
        case 1
          args = {choisir(m.champs)};
          genres = {'champ'};
          nlhs = 1;
        case 2
          args = {choisir(m.champs), entre(0, 255), entre(0, 255)};
          genres = {'champ', 'scalaire', 'scalaire'};
          nlhs = 1;
        otherwise
          G = choisir (m.images);
          [R, C] = size (G);
          c0 = entre (0, C-1); r0 = entre (0, R-1);
          args = {[], G, [c0 r0 entre(0, C-c0) entre(0, R-r0)]};
          genres = {'champ', 'image', 'vecteur'};
          nlhs = 2;
      end
    case 'masquer_image'
      A = choisir (m.champs);
      args = {choisir(m.contours(1:3)) .* size(A) - 0.5, A};
      genres = {'contour', 'champ'};
      nlhs = 1;
    case 'tracer_spline'
      args = {choisir(m.contours), choisir({1, 2, 3, 8})};
      genres = {'contour', 'scalaire'};
      nlhs = 1;
    case 'theorie_cascade'
      q = choisir ({[1 2], -1:0.5:3, 0.5});
      if (isempty (m.paires) || rand () < 0.5)
        motif = au_hasard (8);
        loi = au_hasard (4);
        args = {choisir({1, 4}), choisir({1, 0.5}), choisir({0.01, 0.1}), 1/16, loi, m.lois{loi}, ...
                motif, entre(0, 1), m.formes{motif}, q};
        genres = {'scalaire', 'scalaire', 'scalaire', 'scalaire', 'entier', 'vecteur', ...
                  'entier', 'entier', 'forme', 'vecteur'};
      else
        p = une_paire (m, false);
        args = {p.Z, choisir({0.01, 0.002}), q};
        genres = {'zones', 'scalaire', 'vecteur'};
      end
      nlhs = entre (0, 10);
    case 'analyser_champ'
      args = {rand(entre(2, 9), entre(2, 9), entre(1, 3)) + 0.1, choisir({1, 0.1, 1/64})};
      genres = {'champ', 'scalaire'};
      nlhs = entre (0, 11);
    case 'desagreger_champ'
      % A small coarse field with dry and missing cells, a law given or fitted, a mode.
      loi = au_hasard (3);
      motif = au_hasard (4);
      C = rand (entre (1, 6), entre (1, 6), entre (1, 2));
      C(rand (size (C)) < 0.1) = 0;
      C(rand (size (C)) < 0.1) = NaN;
      parametres = choisir ({m.lois{loi}, m.lois{loi}, []});
      args = {C, choisir({1, 0.5}), choisir({2, 3, 4}), loi, parametres, motif, entre(0, 1), [], ...
              entre(0, 4294967295), choisir({'cellule', 'lisse', 'globale', 1, []})};
      genres = {'champ', 'scalaire', 'entier', 'entier', 'vecteur', 'entier', 'entier', 'forme', ...
                'entier', 'autre'};
      nlhs = 1;
    case 'ajuster_cascade'
      motif = au_hasard (8);
      loi = au_hasard (4);
      args = {rand(entre(2, 33), entre(2, 33), entre(1, 3)) + 0.1, choisir({1/16, 1/32}), loi, motif, ...
              entre(0, 1), m.formes{motif}, choisir({[0.5 2], -1:0.5:3, 2.5}), [], [], [1/32 1]};
      genres = {'champ', 'scalaire', 'entier', 'entier', 'entier', 'forme', 'vecteur', 'vecteur', ...
                'vecteur', 'vecteur'};
      nlhs = entre (0, 8);
  end
end

% ---------------------------------------------------------------------------
% Corruptions.

function [nlhs, args, notes] = corrompre (nlhs, args, genres, m)
  % None to three corruptions: of the argument and output counts, of the class, shape
  % or values of an argument, or of the packed bytes of draws, zone lists and tables.
  notes = {};
  n = choisir ({0, 1, 1, 1, 1, 2, 2, 2, 3, 3});
  for k = 1:n
    if (rand () < 0.1)
      switch (au_hasard (3))
        case 1
          nlhs = entre (0, 11);
          notes{end+1} = sprintf ('%d outputs', nlhs);
        case 2
          args(end) = [];
          genres(end) = [];
          notes{end+1} = 'last input dropped';
        otherwise
          args{end+1} = choisir ({1, m.contours{1}, m.paires(1).Z});
          genres{end+1} = 'autre';
          notes{end+1} = 'one more input';
      end
      if (isempty (args))
        return;
      end
      continue;
    end
    i = au_hasard (numel (args));
    [args{i}, note] = corrompre_argument (args{i}, genres{i}, m);
    notes{end+1} = sprintf ('input %d: %s', i, note);
  end
end

function [x, note] = corrompre_argument (x, genre, m)
  % A corruption that fits the kind of the argument, or a general one; an argument
  % already turned into something the corruption cannot edit gets a general one.
  try
    if (rand () < 0.4 || ! any (strcmp (genre, {'tirages', 'zones', 'table', 'scalaire', 'entier'})))
      [x, note] = corrompre_valeur (x);
      return;
    end
    switch (genre)
      case 'tirages'
        [x, note] = corrompre_tirages (x, m);
      case 'zones'
        [x, note] = corrompre_zones (x, m);
      case 'table'
        [x, note] = corrompre_table (x);
      otherwise
        x = choisir ({0, -0, -1, 0.5, 2.7, 9, 255, 256, 1e10, 2^31, 2^32, 1e300, ...
                      realmax, -1e300, 1e-300, NaN, Inf, -Inf});
        note = sprintf ('value %g', x);
    end
  catch
    try
      [x, note] = corrompre_valeur (x);
    catch
      x = 'abc';
      note = 'replaced by a char';
    end
  end
end

function [x, note] = corrompre_valeur (x)
  % Class, realness, sparsity, shape or values of any argument.
  speciales = {NaN, Inf, -Inf, 0, -1, 1e300, -1e300, 1e-300, 1e10};
  switch (au_hasard (10))
    case 1
      classe = choisir ({'int8', 'int32', 'uint8', 'single', 'logical', 'char', 'int64'});
      try
        x = cast (x, classe);
      catch
        x = zeros (size (x), 'int8');
      end
      note = ['class ' classe];
    case 2
      x = choisir ({{x}, struct('a', 1), @sin, 'abc', true});
      note = ['replaced by a ' class(x)];
    case 3
      x = complex (double (x), 1);
      note = 'complex';
    case 4
      if (ndims (x) == 2 && isnumeric (x))
        x = sparse (double (x));
        note = 'sparse';
      else
        x = sparse (3, 3);
        note = 'sparse 3 x 3';
      end
    case 5
      x = choisir ({[], zeros(0, 3), zeros(6, 0), zeros(0, 2), ''});
      note = sprintf ('empty %s', mat2str (size (x)));
    case 6
      x = double (x);
      if (isempty (x))
        x = NaN;
      end
      v = choisir (speciales);
      x(au_hasard (numel (x))) = v;
      note = sprintf ('one element %g', v);
    case 7
      x = choisir (speciales) * ones (size (x));
      note = sprintf ('every element %g', x(1));
    case 8
      x = x.';
      note = 'transposed';
    case 9
      x = cat (3, x, x);
      note = '3-D';
    otherwise
      x = repmat (x, 2, 1);
      note = 'rows doubled';
  end
end

function [T, note] = corrompre_tirages (T, m)
  % Packed identifiers edited, columns dropped, added or shuffled, rows changed, or the
  % draws of another call.
  n = columns (T);
  j = au_hasard (max (n, 1));
  switch (au_hasard (9))
    case 1
      if (n > 0)
        b = au_hasard (8); v = entre (0, 255);
        T(6, j) = octet (T(6, j), b, v);
        note = sprintf ('column %d: byte %d of the identifiers := %d', j, b, v);
      else
        T = zeros (6, 1);
        note = 'one zero column';
      end
    case 2
      if (n > 0)
        champ = au_hasard (5);
        if (champ <= 2)
          v = choisir ({0, 1, 2, 3, 8, 9, 255});
          T(6, j) = octet (T(6, j), champ, v);
        else
          v = choisir ({-1, 0, 1, 2, 9, 255, 32767, -32768});
          o = typecast (T(6, j), 'uint8');
          o(2*champ-3:2*champ-2) = typecast (int16 (v), 'uint8');
          T(6, j) = typecast (o, 'double');
        end
        note = sprintf ('column %d: identifier field %d := %d', j, champ, v);
      else
        T = [];
        note = 'empty';
      end
    case 3
      k = entre (0, max(n - 1, 0));
      T = T(:, 1:k);
      note = sprintf ('first %d columns', k);
    case 4
      autre = m.paires(au_hasard (numel (m.paires))).T;
      T = [T autre(:, 1:min (end, 5))];
      note = 'columns of another call appended';
    case 5
      T = T(:, randperm (n));
      note = 'columns shuffled';
    case 6
      if (rand () < 0.5)
        T = T(1:5, :);
        note = 'five rows';
      else
        T = [T; zeros(1, n)];
        note = 'seven rows';
      end
    case 7
      if (n > 0)
        v = choisir ({NaN, Inf, -Inf, 1e300, -1e300, 0, -1, 2});
        i = au_hasard (5);
        T(i, j) = v;
        note = sprintf ('T(%d, %d) := %g', i, j, v);
      else
        note = 'unchanged';
      end
    case 8
      T = m.paires(au_hasard (numel (m.paires))).T;
      note = 'draws of another call';
    otherwise
      if (n > 0)
        T(6, j) = T(6, au_hasard (n));
        note = sprintf ('column %d: identifiers of another column', j);
      else
        note = 'unchanged';
      end
  end
end

function [Z, note] = corrompre_zones (Z, m)
  % Header and block fields edited byte by byte, other values made special, the list
  % truncated, lengthened or joined to another, or the list of another call.
  if (isempty (Z) || ! isa (Z, 'double'))
    Z = m.paires(1).Z;
    note = 'list of another call';
    return;
  end
  [mots, blocs] = mots_entiers (Z);
  b = blocs(au_hasard (numel (blocs)));
  switch (au_hasard (14))
    case 1
      i = mots(au_hasard (numel (mots))); o = au_hasard (8); v = entre (0, 255);
      Z(i) = octet (Z(i), o, v);
      note = sprintf ('byte %d of word %d := %d', o, i, v);
    case 2
      o = au_hasard (4); v = choisir ({0, 1, 2, 3, 255, entre(0, 255)});
      Z(1) = octet (Z(1), o, v);
      note = sprintf ('header count %d := %d', o, v);
    case 3
      v = choisir ({-1, 1, 1000, 2147483647, -2147483648, entre(0, 50)});
      Z(1) = entier (Z(1), 5, 'int32', v);
      note = sprintf ('n_shapers := %d', v);
    case 4
      v = choisir ({0, 1, 5, 6, 7, -1, 2147483647, entre(0, 60)});
      Z(b) = entier (Z(b), 1, 'int32', v);
      note = sprintf ('block length at %d := %d', b, v);
    case 5
      v = choisir ({0, 1, 2, 3, 65535, entre(0, 30)});
      Z(b) = entier (Z(b), 5, 'uint16', v);
      note = sprintf ('outline points at %d := %d', b, v);
    case 6
      v = choisir ({-128, -2, -1, 0, 1, 5, 127});
      Z(b) = entier (Z(b), 7, 'int8', v);
      note = sprintf ('parent at %d := %d', b, v);
    case 7
      v = choisir ({0, 1, 2, 255});
      Z(b) = octet (Z(b), 8, v);
      note = sprintf ('vide at %d := %d', b, v);
    case 8
      i = mot_motif (Z, b);
      champ = au_hasard (4);
      if (champ == 4)
        v = choisir ({0, -1, 1, 3, 2147483647, entre(0, 20)});
        Z(i) = entier (Z(i), 5, 'int32', v);
      elseif (champ == 3)
        v = choisir ({0, 1, 8, 9, 65535});
        Z(i) = entier (Z(i), 3, 'uint16', v);
      else
        v = choisir ({0, 1, 2, 5, 8, 9, 255});
        Z(i) = octet (Z(i), champ, v);
      end
      note = sprintf ('motif word %d, field %d := %d', i, champ, v);
    case 9
      autres = setdiff (1:numel (Z), mots);
      if (isempty (autres))
        autres = numel (Z);
      end
      i = autres(au_hasard (numel (autres)));
      v = choisir ({NaN, Inf, -Inf, 0, -1, 1e300, 4, 2.5});
      Z(i) = v;
      note = sprintf ('Z(%d) := %g', i, v);
    case 10
      k = au_hasard (numel (Z));
      Z = Z(1:end-k);
      note = sprintf ('last %d values dropped', k);
    case 11
      Z = [Z choisir({0, [0 0 0], rand(1, 6), Z(2:end)})];
      note = 'values appended';
    case 12
      Z = m.paires(au_hasard (numel (m.paires))).Z;
      note = 'list of another call';
    case 13
      Z = Z.';
      note = 'column';
    otherwise
      i = mots(au_hasard (numel (mots)));
      j = mots(au_hasard (numel (mots)));
      Z([i j]) = Z([j i]);
      note = sprintf ('words %d and %d swapped', i, j);
  end
end

function [P, note] = corrompre_table (P)
  % The stack index: edited sizes, negative or huge, columns dropped or repeated.
  switch (au_hasard (6))
    case 1
      if (! isempty (P))
        i = au_hasard (numel (P)); v = choisir ({-1, 0, 1, 2147483647, 1000});
        P(i) = v;
        note = sprintf ('element %d := %d', i, v);
      else
        P = int32 ([6; 0; 0; 0; 0]);
        note = 'an entry the file does not hold';
      end
    case 2
      P = P(1:4, :);
      note = 'four rows';
    case 3
      P = [P P(:, end:end)];
      note = 'last column repeated';
    case 4
      P = P(:, 1:end-1);
      note = 'last column dropped';
    case 5
      P = double (P);
      note = 'double';
    otherwise
      P = int32 ([1000; 10; 10; 10; 10]);
      note = 'an entry larger than the file';
  end
end

function x = octet (x, position, valeur)
  % x (a double) with byte position of its image set to valeur.
  o = typecast (x, 'uint8');
  o(position) = valeur;
  x = typecast (o, 'double');
end

function x = entier (x, position, classe, valeur)
  % x (a double) with the integer of that class at byte position set to valeur.
  o = typecast (x, 'uint8');
  e = typecast (cast (valeur, classe), 'uint8');
  o(position:position+numel(e)-1) = e;
  x = typecast (o, 'double');
end

function [mots, blocs] = mots_entiers (Z)
  % Indices of the packed words of a zone list, as far as its blocks can be followed:
  % the header, and in each block the first word and the motif word.
  mots = 1;
  blocs = [];
  p = 2;
  for k = 1:double (typecast (Z(1), 'uint8')(1))
    if (p > numel (Z))
      break;
    end
    o = typecast (Z(p), 'uint8');
    longueur = double (typecast (o(1:4), 'int32'));
    blocs(end+1) = p;
    mots(end+1) = p;
    q = mot_motif (Z, p);
    if (q <= numel (Z))
      mots(end+1) = q;
    end
    if (longueur < 6)
      break;
    end
    p += longueur;
  end
  if (isempty (blocs))
    blocs = min (2, numel (Z));
  end
end

function q = mot_motif (Z, b)
  % Index of the motif word of the block that starts at index b.
  n = double (typecast (typecast (Z(b), 'uint8')(5:6), 'uint16'));
  q = min (b + 1 + 2 * n, numel (Z));
end

function k = au_hasard (n)
  % An integer drawn uniformly in 1..n (randi is slow to call thousands of times).
  k = floor (rand () * n) + 1;
end

function k = entre (a, b)
  % An integer drawn uniformly in a..b.
  k = a + floor (rand () * (b - a + 1));
end
