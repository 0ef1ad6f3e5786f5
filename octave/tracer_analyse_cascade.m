%TRACER_ANALYSE_CASCADE  Draw the scaling analysis of a field in four panels.
%
%   f = tracer_analyse_cascade(champ, dx [, ordres [, theorie [, chemin]]])
%   f = tracer_analyse_cascade(sorties, ordres [, theorie [, chemin]])
%
%   The first form calls analyser_champ(champ, dx, ordres) (champ a field or a
%   stack, as analyser_champ takes it; ordres [] or absent gives its default
%   [0.5 1 1.5 2 2.5 3]). The second form takes the eleven outputs of an
%   analyser_champ call in a cell, sorties = {K, erreur_K, M, l, K_eta,
%   alpha_C1, k, E, beta, densites, bornes}, and the orders of that call.
%
%   Panels, in one figure:
%     1. log M(q, l) against log l for each order, with the lines of slope
%        -K(q) (K(q) is the slope against log(1/l)) through the mean of each
%        order's points;
%     2. K(q) estimated with its error bars, and the theory's K(q) when given;
%     3. E(k) against k, with the fitted slope -beta and the slope of a
%        conservative cascade, -(1 - K(2));
%     4. the probability densities of log(box / mean), one curve per box side.
%
%   Inputs:
%     theorie  [] or a 2 x n matrix [q; K(q)], e.g. q and the first output of
%              theorie_cascade(..., q).
%     chemin   [] or the path of a PNG file to write (800 x 600 pixels).
%
%   The figure is drawn invisible when chemin is given, so that the function
%   works headless (octave-cli with gnuplot); f is its handle.
%
%   Example:
%     setenv('CASCADE_GRAINE', '42');
%     q = 0:0.5:3;
%     [Qr, T, Z] = simuler_cascade(1, 1, 1/256, 1/256, 1, [0 0.2 1], 2, 0);
%     K = theorie_cascade(1, 1, 1/256, 1/256, 1, [0 0.2 1], 2, 0, [], q);
%     tracer_analyse_cascade(Qr, 1/256, q, [q; K], 'analyse.png');
%     unsetenv('CASCADE_GRAINE');
%
%   Errors arrive as "tracer_analyse_cascade: <message>", identifier
%   cascade:tracer_analyse_cascade.
%
%   See also ANALYSER_CHAMP, THEORIE_CASCADE.
function f = tracer_analyse_cascade (varargin)
  if (nargin >= 1 && iscell (varargin{1}))
    if (nargin > 4)
      refuser ('Il faut de deux a quatre arguments avec les sorties d''analyser_champ !');
    end
    [sorties, ordres, reste] = lire_sorties (varargin{:});
  else
    if (nargin < 2 || nargin > 5)
      refuser ('Il faut de deux a cinq arguments avec un champ !');
    end
    ordres = [];
    if (nargin >= 3)
      ordres = verifier_ordres (varargin{3});
    end
    if (isempty (ordres))
      ordres = [0.5 1 1.5 2 2.5 3];
    end
    sorties = cell (1, 11);
    [sorties{:}] = analyser_champ (varargin{1}, varargin{2}, ordres);
    reste = varargin(4:end);
  end
  theorie = [];
  chemin = [];
  if (numel (reste) >= 1)
    theorie = reste{1};
  end
  if (numel (reste) >= 2)
    chemin = reste{2};
  end
  verifier_theorie (theorie);
  if (! (isempty (chemin) || (ischar (chemin) && rows (chemin) == 1)))
    refuser ('Le chemin du fichier doit etre un texte !');
  end
  f = tracer (sorties, ordres(:).', theorie, chemin);
end

function refuser (message)
  error ('cascade:tracer_analyse_cascade', 'tracer_analyse_cascade: %s', message);
end

function ordres = verifier_ordres (ordres)
  if (! (isempty (ordres) || (isnumeric (ordres) && isreal (ordres) && isvector (ordres) ...
                              && all (isfinite (ordres)))))
    refuser ('Les ordres doivent etre un vecteur de valeurs finies !');
  end
  ordres = double (ordres(:).');
end

function [sorties, ordres, reste] = lire_sorties (sorties, ordres, varargin)
  if (nargin < 2)
    refuser ('Il faut de deux a quatre arguments avec les sorties d''analyser_champ !');
  end
  ordres = verifier_ordres (ordres);
  reste = varargin;
  if (numel (sorties) != 11 || ! all (cellfun (@(s) isnumeric (s) && isreal (s), sorties)))
    refuser ('Les sorties doivent etre une cellule des onze sorties d''analyser_champ !');
  end
  nq = numel (ordres);
  [K, erreur_K, M, l, ~, ~, k, E, beta, densites, bornes] = sorties{:};
  if (nq == 0 || numel (K) != nq || numel (erreur_K) != nq || rows (M) != nq ...
      || columns (M) != numel (l) || numel (k) != numel (E) || numel (beta) != 3 ...
      || columns (densites) != numel (l) || numel (bornes) != rows (densites) + 1)
    refuser ('Les sorties d''analyser_champ et les ordres n''ont pas des tailles accordees !');
  end
end

function verifier_theorie (theorie)
  if (! (isempty (theorie) || (isnumeric (theorie) && isreal (theorie) && ismatrix (theorie) ...
                               && rows (theorie) == 2)))
    refuser ('La theorie doit etre vide ou une matrice [q; K] de deux lignes !');
  end
end

function f = tracer (sorties, ordres, theorie, chemin)
  [K, erreur_K, M, l, ~, ~, k, E, beta, densites, bornes] = sorties{:};
  K = K(:).'; erreur_K = erreur_K(:).'; l = l(:).'; k = k(:).'; E = E(:).';
  visible = get (0, 'defaultfigurevisible');
  if (! isempty (chemin))
    visible = 'off';
  end
  f = figure ('visible', visible, 'position', [0 0 800 600]);
  couleurs = lines (numel (ordres));
  % The panels' places, [left bottom width height] in the figure: room between the
  % rows for the upper panels' axis labels and the lower ones' titles, and beside
  % panels 1 and 4 for their legends.
  places = [0.09 0.58 0.38 0.35; 0.58 0.58 0.40 0.35; 0.09 0.09 0.38 0.35; 0.58 0.09 0.40 0.35];

  % Trace moments and their fitted lines.
  subplot ('position', places(1, :));
  noms = {};
  points = [];
  for i = 1:numel (ordres)
    m = M(i, :);
    garde = isfinite (m) & m > 0;
    points(end+1) = loglog (l(garde), m(garde), 'o', 'color', couleurs(i, :), 'markersize', 4);
    hold on;
    noms{end+1} = sprintf ('q = %g', ordres(i));
    if (any (garde) && isfinite (K(i)))
      centre_l = mean (log (l(garde)));
      centre_m = mean (log (m(garde)));
      droite = exp (centre_m - K(i) * (log (l(garde)) - centre_l));
      loglog (l(garde), droite, '-', 'color', couleurs(i, :));
    end
  end
  xlabel ('box side l');
  ylabel ('trace moment M(q, l)');
  title ('trace moments, slopes -K(q)');
  legend (points, noms, 'location', 'northeastoutside');
  grid on;

  % K(q) against the theory.
  subplot ('position', places(2, :));
  errorbar (ordres, K, erreur_K, 'o');
  hold on;
  noms = {'estimated'};
  if (! isempty (theorie))
    plot (theorie(1, :), theorie(2, :), 'r-');
    noms{end+1} = 'theory';
  end
  xlabel ('order q');
  ylabel ('K(q)');
  title ('moment scaling function');
  legend (noms, 'location', 'northwest');
  grid on;

  % Spectrum with the fitted and the predicted slopes.
  subplot ('position', places(3, :));
  garde = isfinite (E) & E > 0 & k > 0;
  loglog (k(garde), E(garde), 'k.');
  hold on;
  noms = {'E(k)'};
  if (any (garde))
    centre_k = mean (log (k(garde)));
    centre_E = mean (log (E(garde)));
    pentes = [beta(1) beta(3)];
    styles = {'b-', 'r--'};
    textes = {sprintf('fit, beta = %.3f', beta(1)), sprintf('1 - K(2) = %.3f', beta(3))};
    for j = 1:2
      if (isfinite (pentes(j)))
        loglog (k(garde), exp (centre_E - pentes(j) * (log (k(garde)) - centre_k)), styles{j});
        noms{end+1} = textes{j};
      end
    end
  end
  xlabel ('wavenumber k');
  ylabel ('spectrum E(k)');
  title ('power spectrum, slopes -beta');
  legend (noms, 'location', 'southwest');
  grid on;

  % Distributions of the log box averages.
  subplot ('position', places(4, :));
  centres = (bornes(1:end-1) + bornes(2:end)) / 2;
  couleurs = lines (numel (l));
  noms = {};
  for j = 1:numel (l)
    d = densites(:, j).';
    d(d <= 0) = NaN;
    semilogy (centres, d, '-', 'color', couleurs(j, :));
    hold on;
    noms{end+1} = sprintf ('l = %.3g', l(j));
  end
  xlabel ('log(box / mean)');
  ylabel ('probability density');
  title ('distributions of the box averages');
  legend (noms, 'location', 'northeastoutside');
  grid on;

  if (! isempty (chemin))
    drawnow ('pngcairo size 800,600 font ",8"', chemin);
  end
end
