function test_tracer_analyse_cascade ()
  % tracer_analyse_cascade: both call forms draw headless into a PNG file, the
  % panels hold the given estimates and theory, and every refusal comes before a
  % figure is made.
  dans_dossier_temporaire (@traces, 'tracer_analyse_cascade');
end

function traces ()
  graphics_toolkit ('gnuplot');
  ancienne = getenv ('CASCADE_GRAINE');
  setenv ('CASCADE_GRAINE', '42');
  [Qr, ~, ~] = simuler_cascade (1, 1, 1/64, 1/64, 1, [0 0.2 1], 2, 0);
  setenv ('CASCADE_GRAINE', ancienne);
  q = [0.5 1 2 3];
  sorties = cell (1, 11);
  [sorties{:}] = analyser_champ (Qr, 1/64, q);
  theorie = [0:0.5:3; (0:0.5:3) .^ 2 / 10];

  f = tracer_analyse_cascade (Qr, 1/64, q, theorie, 'champ.png');
  verifier (exist ('champ.png', 'file') == 2 && dir ('champ.png').bytes > 0, ...
            'field form: a non-empty PNG file');
  close (f);
  f = tracer_analyse_cascade (sorties, q, theorie, 'sorties.png');
  A = imread ('sorties.png');
  verifier (rows (A) == 600 && columns (A) == 800, 'outputs form: an 800 x 600 PNG file');
  panneaux = flipud (findobj (f, 'type', 'axes', '-not', 'tag', 'legend'));
  verifier (numel (panneaux) == 4, 'four panels');
  % Panel 1: one line per order of slope -K(q) in log-log coordinates.
  droites = findobj (panneaux(1), 'type', 'line', 'linestyle', '-');
  pentes = sort (arrayfun (@(h) diff (log (get (h, 'ydata')([1 end]))) ...
                                / diff (log (get (h, 'xdata')([1 end]))), droites));
  verifier (numel (droites) == numel (q) && max (abs (pentes(:) - sort (-sorties{1}(:)))) < 1e-12, ...
            'trace moment lines have the slopes -K(q)');
  % Panel 2: the theory as given.
  courbe = findobj (panneaux(2), 'type', 'line', 'color', [1 0 0]);
  verifier (numel (courbe) == 1 && isequal (get (courbe, 'ydata'), theorie(2, :)), ...
            'K(q) panel draws the theory given');
  close (f);
  % Without a theory or a file, on the default orders.
  visible = get (0, 'defaultfigurevisible');
  set (0, 'defaultfigurevisible', 'off');   % no text plot on a headless terminal
  f = tracer_analyse_cascade (Qr, 1/64);
  set (0, 'defaultfigurevisible', visible);
  verifier (numel (findobj (f, 'type', 'axes', '-not', 'tag', 'legend')) == 4, ...
            'default orders, no theory: four panels');
  close (f);

  prefixe = 'tracer_analyse_cascade: ';
  avec_champ = 'Il faut de deux a cinq arguments avec un champ !';
  avec_sorties = 'Il faut de deux a quatre arguments avec les sorties d''analyser_champ !';
  tailles = 'Les sorties d''analyser_champ et les ordres n''ont pas des tailles accordees !';
  cas = {{Qr}, avec_champ; {Qr, 1/64, q, [], 'a.png', 1}, avec_champ;
         {sorties}, avec_sorties; {sorties, q, [], 'a.png', 1}, avec_sorties;
         {Qr, 1/64, [1 Inf]}, 'Les ordres doivent etre un vecteur de valeurs finies !';
         {Qr, 1/64, q, [1 2 3]}, 'La theorie doit etre vide ou une matrice [q; K] de deux lignes !';
         {Qr, 1/64, q, [], 3}, 'Le chemin du fichier doit etre un texte !';
         {sorties(1:10), q}, 'Les sorties doivent etre une cellule des onze sorties d''analyser_champ !';
         {sorties, [1 2]}, tailles};
  figures = numel (get (0, 'children'));
  for k = 1:rows (cas)
    verifier_erreur (@() tracer_analyse_cascade (cas{k, 1}{:}), [prefixe cas{k, 2}], ...
                     sprintf ('refusal %d', k));
  end
  verifier (numel (get (0, 'children')) == figures && exist ('a.png', 'file') != 2, ...
            'refusals make no figure and no file');
  verifier_erreur (@() tracer_analyse_cascade (-Qr, 1/64), ['analyser_champ: Les valeurs du ' ...
                   'champ doivent etre positives ou nulles et finies (NaN hors de la region) !'], ...
                   'a refused field: analyser_champ''s message');
  identifiant = '';
  try
    tracer_analyse_cascade (Qr);
  catch err
    identifiant = err.identifier;
  end
  verifier (strcmp (identifiant, 'cascade:tracer_analyse_cascade'), ...
            'identifier cascade:tracer_analyse_cascade');
end
