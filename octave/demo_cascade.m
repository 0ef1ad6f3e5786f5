function demo_cascade (dossier)
  % Demo of the toolbox: simulates several cascade fields (different motifs and
  % laws), zooms into a frame twice, composes a field of two regions, and writes
  % every field as a PNG image into dossier (default: build/demo).
  if (nargin < 1)
    dossier = fullfile (fileparts (mfilename ('fullpath')), '..', 'build', 'demo');
  end
  if (! exist (dossier, 'dir'))
    mkdir (dossier);
  end
  dossier = canonicalize_file_name (dossier);
  printf ('Writing the demo images into %s\n', dossier);
  a = @(nom) ! isempty (file_in_loadpath ([nom '.mex']));

  % Fields over the unit square, 513 x 513 nodes.
  dx = 1/512;
  etoile = forme_etoile (7, 0.5, 0.25);
  champs = {
    'disques_lognormale',   1, [0 0.08 1],  2, 0, []
    'carres_tournes_loi2',  2, [0.6 0 1],   1, 1, []
    'bosses_exponentielles', 1, [0 0.15 1], 4, 0, []
    'etoiles_spline',       1, [0 0.1 1],   6, 1, etoile
    'ellipses_constante',   3, [0.85 0 1.5], 7, 1, [0.5 0.35 0]
    'profil_quelconque',    1, [0 0.2 1],   8, 0, [1 1 0.8 0.4 0]
  };
  for k = 1:rows (champs)
    [nom, loi, parametres, motif, angle, forme] = champs{k, :};
    tic;
    if (isempty (forme))
      [Q, T, ~] = simuler_cascade (1, 1, 0.005, dx, loi, parametres, motif, angle);
    else
      [Q, T, ~] = simuler_cascade (1, 1, 0.005, dx, loi, parametres, motif, angle, forme);
    end
    ecrire (dossier, nom, Q);
    printf ('  %-24s motif %d, law %d: %d pulses, %.2f s\n', nom, motif, loi, columns (T), toc);
  end

  % A zoom into a frame, then a zoom into a frame of the zoom.
  if (a ('zoomer_cascade'))
    [Q0, T0, Z0] = simuler_cascade (1, 1, 0.02, 1/256, 1, [-0.05 0.1 1], 2, 0);
    ecrire (dossier, 'zoom_0', Q0);
    [Q1, T1, Z1] = zoomer_cascade ([0.25 0.25 0.5 0.5], 1/1024, 0.005, 0.02, T0, Z0);
    ecrire (dossier, 'zoom_1', Q1);
    [Q2, T2, Z2] = zoomer_cascade ([0.125 0.125 0.25 0.25], 1/2048, 0.00125, 0.005, T1, Z1);
    ecrire (dossier, 'zoom_2', Q2);
    printf ('  zoom_0, zoom_1, zoom_2   a field, its frame [0.25 0.25 0.5 0.5], a frame of that\n');
  else
    printf ('  (zoomer_cascade not built: no zoom)\n');
  end

  % A base field of discs with an inserted region of turned squares.
  if (a ('zoomer_cascade') && a ('composer_zones'))
    [~, Tb, Zb] = simuler_cascade (1, 1, 0.02, 1/128, 1, [-0.05 0.1 1], 2, 0);
    [~, Ts, Zs] = simuler_cascade (1, 1, 0.02, 1/128, 2, [0.6 0 1], 1, 1);
    t = linspace (0, 2*pi, 61)';
    rayon = 0.3 + 0.08 * cos (5 * t);
    contour = [0.5 + rayon .* cos(t), 0.5 + rayon .* sin(t)];
    [Tcoupe, Zcoupe] = composer_zones (Ts, Zs, contour);
    [Tc, Zc] = composer_zones (Tb, Zb, Tcoupe, Zcoupe);
    [Qc, Tz, Zz] = zoomer_cascade ([0 0 1 1], dx, 0.004, 0.02, Tc, Zc);
    ecrire (dossier, 'composition', Qc);
    if (a ('tracer_spline'))
      ecrire (dossier, 'composition_contour', Qc, tracer_spline (contour, 40) / dx);
    end
    printf ('  composition              discs with an inserted flower of turned squares\n');
  else
    printf ('  (composer_zones or zoomer_cascade not built: no composition)\n');
  end

  % A state pushed onto the stack file and popped back, in the demo folder.
  if (a ('pile_etats'))
    ici = pwd ();
    cd (dossier);
    [Q, T, Z] = simuler_cascade (1, 1, 0.05, 1/64, 1, [0 0.1 1], 2, 0);
    pile = pile_etats (zeros (5, 0, 'int32'), Q, T, 1, 1, 0.05, 1/64, 1, 2, Z);
    [pile, Q2, T2, ~, ~, ~, ~, ~, ~, Z2] = pile_etats (pile);
    delete ('pile.dat');
    cd (ici);
    printf ('  stack: state pushed and popped, identical: %d\n', isequal ({Q, T, Z}, {Q2, T2, Z2}));
  end
  printf ('Done: PNG images in %s\n', dossier);
end

function ecrire (dossier, nom, Q, courbe)
  % Log scale where the field is positive, grey levels from convertir_image (or
  % a plain stretch without it), then the optional curve drawn in white.
  if (all (Q(:) > 0))
    Q = log (Q);
  end
  Q = flipud (Q);  % first row at the bottom: y grows upwards
  if (! isempty (file_in_loadpath ('convertir_image.mex')))
    G = convertir_image (Q);
  else
    G = uint8 (255 * (Q - min (Q(:))) / max (max (Q(:)) - min (Q(:)), eps));
  end
  if (nargin > 3)
    [ny, nx] = size (G);
    i = round (courbe(:, 1)) + 1;
    j = ny - round (courbe(:, 2));
    ok = i >= 1 & i <= nx & j >= 1 & j <= ny;
    G(sub2ind ([ny nx], j(ok), i(ok))) = 255;
  end
  imwrite (G, fullfile (dossier, [nom '.png']));
end

function p = forme_etoile (branches, r_ext, r_int)
  % Closed star outline around the origin, its first point repeated last.
  t = (0:2*branches)' * pi / branches;
  r = repmat ([r_ext; r_int], branches + 1, 1)(1:2*branches+1);
  p = [r .* cos(t), r .* sin(t)];
end
