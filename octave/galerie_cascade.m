function galerie_cascade (dossier)
  % Gallery of the toolbox: every motif under the four laws, the effect of r_min,
  % a zoom sequence, a composed field with its outline, a masked image and the
  % analysis of a field against its theory. Writes
  % the page galerie.md into dossier and its PNG images into dossier/galerie; the
  % page shows each image under the exact calls that made it (the script runs those
  % very lines). Default dossier: the doc folder beside this one. Needs the gnuplot
  % graphics toolkit (it works in octave-cli without a display).
  if (nargin < 1)
    dossier = fullfile (fileparts (mfilename ('fullpath')), '..', 'doc');
  end
  images = fullfile (dossier, 'galerie');
  if (! exist (images, 'dir'))
    mkdir (images);
  end
  graphics_toolkit ('gnuplot');
  page = {};
  page{end+1} = '# Gallery';
  page{end+1} = '';
  page{end+1} = ['Fields made by the toolbox, each image under the calls that made it. ' ...
                 '`octave/galerie_cascade.m` runs these very lines, in this order, and ' ...
                 'writes this page and its images (`octave-cli --eval "addpath(''build/octave''); ' ...
                 'addpath(''octave''); galerie_cascade"` from the top folder regenerates them ' ...
                 'in `doc/`).'];
  page{end+1} = '';
  page{end+1} = ['Every field is drawn as a map, y upwards: row 1 of `Qr` is y = 0, at the ' ...
                 'bottom. A positive field is drawn in logarithms:'];
  page{end+1} = '';
  page{end+1} = '```octave';
  page{end+1} = 'imagesc (x, y, log (Qr)); axis xy; axis image; colormap (viridis (256)); colorbar;';
  page{end+1} = '```';
  page{end+1} = '';
  page{end+1} = ['with the colour map named under each image and outlines drawn in white. The ' ...
                 'seed is fixed once, before the first call, so each call below draws the ' ...
                 'same field in any Octave, whatever ran before it:'];
  page{end+1} = '';
  ws = struct ();
  [ws, page] = bloc (ws, page, {'setenv (''CASCADE_GRAINE'', ''2024'');'});

  % Every motif under the four laws.
  page{end+1} = '## Motifs and laws';
  page{end+1} = '';
  page{end+1} = ['129 x 129 nodes over the unit square, pulse sizes from r_min = 0.01 to 1. ' ...
                 'Law 1 is log-normal (mu = 0, sigma2 = 0.1), law 2 a power of a uniform ' ...
                 '(Temp = 0.5), law 3 the constant W0 = 0.6, law 4 log-stable (alpha = 1.5, ' ...
                 'C = 0.1): its rare, very small multipliers (the heavy left tail of log W) ' ...
                 'leave deep specks that stretch its colour scale.'];
  page{end+1} = '';
  motifs = {'square', 'disc', 'squared cosine shaper', 'exponential bump shaper', ...
            'polygon (a triangle)', 'closed spline', 'ellipse', 'sampled shaper'};
  formes = {'', '', '', '', 'forme = [0 0; 0.4 0; 0 0.4];', ...
            'forme = [0.3 0; 0 0.3; -0.3 0; 0 -0.3; 0.3 0];', 'forme = [0.5 0.3 0.2];', ...
            'forme = [1 1 0.8 0.4 0];'};
  angles = [1 0 0 0 1 1 1 0];
  lois = {'[0 0.1 1]', '[0.5 0 1]', '[0.6 0 1]', '[1.5 0.1 1]'};
  for motif = 1:8
    page{end+1} = sprintf ('### Motif %d: %s', motif, motifs{motif});
    page{end+1} = '';
    for loi = 1:numel (lois)
      appel = sprintf ('[Qr, T, Z, x, y] = simuler_cascade (1, 1, 0.01, 1/128, %d, %s, %d, %d', ...
                       loi, lois{loi}, motif, angles(motif));
      if (isempty (formes{motif}))
        lignes = {[appel ');']};
      else
        lignes = {formes{motif}, [appel ', forme);']};
      end
      [ws, page] = bloc (ws, page, lignes);
      nom = sprintf ('motif%d_loi%d', motif, loi);
      page = ajouter_image (page, images, nom, ws.x, ws.y, ws.Qr, sprintf ('motif %d, law %d', motif, loi), ...
                    'viridis', {});
    end
  end

  % The effect of r_min.
  page{end+1} = '## The smallest pulse size';
  page{end+1} = '';
  page{end+1} = 'The same law and motif with smaller and smaller pulses: the field gains its fine detail.';
  page{end+1} = '';
  for r_min = [0.1 0.03 0.01]
    [ws, page] = bloc (ws, page, {sprintf('[Qr, T, Z, x, y] = simuler_cascade (1, 1, %g, 1/128, 1, [0 0.1 1], 2, 0);', r_min)});
    page = ajouter_image (page, images, sprintf ('r_min_%g', r_min), ws.x, ws.y, ws.Qr, ...
                  sprintf ('r_min = %g', r_min), 'cubehelix', {});
  end

  % A zoom sequence.
  page{end+1} = '## Zooms';
  page{end+1} = '';
  page{end+1} = ['A field, a zoom into the frame drawn on it down to smaller pulses, and a zoom ' ...
                 'into a frame of that zoom. A zoom has its own coordinates: the frame''s ' ...
                 'lower-left corner is its origin.'];
  page{end+1} = '';
  [ws, page] = bloc (ws, page, {'[Q0, T0, Z0, x0, y0] = simuler_cascade (1, 1, 0.02, 1/128, 1, [-0.05 0.1 1], 2, 0);'});
  page = ajouter_image (page, images, 'zoom_0', ws.x0, ws.y0, ws.Q0, 'the field', 'hot', ...
                {cadre_trace([0.25 0.25 0.5 0.5])});
  [ws, page] = bloc (ws, page, {'[Q1, T1, Z1, x1, y1] = zoomer_cascade ([0.25 0.25 0.5 0.5], 1/256, 0.005, 0.02, T0, Z0);'});
  page = ajouter_image (page, images, 'zoom_1', ws.x1, ws.y1, ws.Q1, 'its frame [0.25 0.25 0.5 0.5]', 'hot', ...
                {cadre_trace([0.125 0.125 0.25 0.25])});
  [ws, page] = bloc (ws, page, {'[Q2, T2, Z2, x2, y2] = zoomer_cascade ([0.125 0.125 0.25 0.25], 1/512, 0.00125, 0.005, T1, Z1);'});
  page = ajouter_image (page, images, 'zoom_2', ws.x2, ws.y2, ws.Q2, 'a frame of the zoom', 'hot', {});

  % A composed field, its outline, a masked image.
  page{end+1} = '## Composition';
  page{end+1} = '';
  page{end+1} = ['A base of discs (law 1) with an inserted flower-shaped region of turned ' ...
                 'squares (law 2): the second simulation is cut to the outline, inserted into ' ...
                 'the first, and a zoom over the whole domain turns the composition into a field.'];
  page{end+1} = '';
  [ws, page] = bloc (ws, page, {
    '[~, Tb, Zb] = simuler_cascade (1, 1, 0.02, 1/128, 1, [-0.05 0.1 1], 2, 0);'
    '[~, Ts, Zs] = simuler_cascade (1, 1, 0.02, 1/128, 2, [0.6 0 1], 1, 1);'
    't = linspace (0, 2*pi, 61)'';'
    'rayon = 0.3 + 0.08 * cos (5 * t);'
    'contour = [0.5 + rayon .* cos(t), 0.5 + rayon .* sin(t)];'
    '[Tcoupe, Zcoupe] = composer_zones (Ts, Zs, contour);'
    '[Tc, Zc] = composer_zones (Tb, Zb, Tcoupe, Zcoupe);'
    '[Qr, T, Z, x, y] = zoomer_cascade ([0 0 1 1], 1/128, 0.004, 0.02, Tc, Zc);'});
  page = ajouter_image (page, images, 'composition', ws.x, ws.y, ws.Qr, 'composed field', 'viridis', {});
  page{end+1} = 'Its outline, sampled as the toolbox sees it:';
  page{end+1} = '';
  [ws, page] = bloc (ws, page, {'courbe = tracer_spline (contour, 10);'});
  page = ajouter_image (page, images, 'composition_contour', ws.x, ws.y, ws.Qr, 'with its outline', ...
                'viridis', {ws.courbe});
  page{end+1} = ['The grey image of the field masked by the outline. The mask takes image ' ...
                 'indices, rows first: the outline''s y, then its x, over dx. It keeps the ' ...
                 'outline''s bounding box; the nodes outside the outline are 0:'];
  page{end+1} = '';
  [ws, page] = bloc (ws, page, {
    'G = double (convertir_image (log (Qr)));'
    'B = masquer_image ([contour(:, 2), contour(:, 1)] * 128, G);'});
  page = ajouter_image (page, images, 'masque', 0:columns (ws.B) - 1, 0:rows (ws.B) - 1, ws.B, ...
                'masked grey image', 'gray', {}, {'column of the cut-out', 'row of the cut-out'});

  % The analysis of a field against its theory.
  page{end+1} = '## Analysis';
  page{end+1} = '';
  page{end+1} = ['A law 1 field of discs, 257 x 257 nodes down to r_min = 1/256, analysed by ' ...
                 '`analyser_champ` and drawn by `tracer_analyse_cascade` against the exact ' ...
                 'K(q) of `theorie_cascade`: the trace moments with their fitted lines, K(q) ' ...
                 'with its errors, the spectrum with its fitted slope and the slope 1 - K(2) ' ...
                 'of a conservative cascade, and the distributions of the log box averages. ' ...
                 'One field estimates the larger orders below the theory. `images` is ' ...
                 'the folder of the gallery''s images:'];
  page{end+1} = '';
  ws.images = images;
  [ws, page] = bloc (ws, page, {
    'q = 0:0.5:3;'
    '[Qr, T, Z] = simuler_cascade (1, 1, 1/256, 1/256, 1, [0 0.2 1], 2, 0);'
    'K_theorie = theorie_cascade (1, 1, 1/256, 1/256, 1, [0 0.2 1], 2, 0, [], q);'
    'close (tracer_analyse_cascade (Qr, 1/256, q, [q; K_theorie], fullfile (images, ''analyse.png'')));'});
  page{end+1} = '![analysis of a disc field](galerie/analyse.png)';
  page{end+1} = '*analysis of a disc field, 800 x 600*';
  page{end+1} = '';

  fichier = fopen (fullfile (dossier, 'galerie.md'), 'w');
  fprintf (fichier, '%s\n', page{:});
  fclose (fichier);
end

function [ws, page] = bloc (ws, page, lignes)
  % Runs the lines in the gallery's workspace ws and shows them on the page.
  ws = executer (ws, lignes);
  page{end+1} = '```octave';
  page(end+1:end+numel (lignes)) = lignes;
  page{end+1} = '```';
  page{end+1} = '';
end

function ws__ = executer (ws__, lignes__)
  % Evaluates the lines with the variables of ws__, which they update (the names
  % ending in two underscores are this function's own).
  for nom__ = fieldnames (ws__)'
    eval ([nom__{1} ' = ws__.(nom__{1});']);
  end
  for k__ = 1:numel (lignes__)
    evalc (lignes__{k__});
  end
  noms__ = who ();
  for k__ = 1:numel (noms__)
    if (isempty (regexp (noms__{k__}, '__$', 'once')))
      ws__.(noms__{k__}) = eval (noms__{k__});
    end
  end
end

function page = ajouter_image (page, dossier, nom, x, y, valeurs, titre, carte, courbes, axes_noms)
  % Draws one field as a map, y upwards, writes it as dossier/nom.png (400 x 300)
  % and adds it to the page.
  if (nargin < 10)
    axes_noms = {'x', 'y'};
  end
  if (all (valeurs(:) > 0))
    valeurs = log (valeurs);
  end
  f = figure ('visible', 'off', 'position', [0 0 400 300]);
  imagesc (x, y, valeurs);
  axis xy;
  axis image;
  colormap (feval (carte, 256));
  barre = colorbar ();
  hold on;
  for k = 1:numel (courbes)
    plot (courbes{k}(:, 1), courbes{k}(:, 2), 'w-', 'linewidth', 1.5);
  end
  set (gca, 'position', [0.12 0.14 0.62 0.74]);
  set (barre, 'position', [0.8 0.14 0.04 0.74]);
  xlabel (axes_noms{1});
  ylabel (axes_noms{2});
  title (titre, 'interpreter', 'none');
  drawnow ('pngcairo size 400,300 font ",9"', fullfile (dossier, [nom '.png']));
  close (f);
  page{end+1} = sprintf ('![%s](galerie/%s.png)', titre, nom);
  page{end+1} = sprintf ('*%s; colour map `%s`*', titre, carte);
  page{end+1} = '';
end

function trace = cadre_trace (cadre)
  % The outline of a frame [x y width height], for drawing.
  x = cadre(1); y = cadre(2); l = cadre(3); h = cadre(4);
  trace = [x y; x + l y; x + l y + h; x y + h; x y];
end
