% The zoom of a one-zone simulation (turning ellipses, sizes 1/256 down to 1/2048,
% 1025 x 1025 nodes) timed in Octave on the plain path (CASCADE_CHEMIN=simple) and on
% the threaded path, calls alternating, with the same seed; stops if any output differs.
% Run by scripts/banc.sh: octave-cli --eval "addpath(dossier); banc_zoom_octave(n, nom)",
% once with the native modules and once with the MEX modules; nom names them.
function banc_zoom_octave (repetitions, nom)
  if nargin < 1
    repetitions = 6;
  end
  if nargin < 2
    nom = 'modules';
  end
  setenv ('CASCADE_GRAINE', '310');
  [~, T, Z] = simuler_cascade (1, 1, 1/256, 1/512, 1, [-0.05 0.1 1], 7, 1, [0.4 0.2 0.5]);
  setenv ('CASCADE_GRAINE', '111');
  entrees = {[0.25 0.25 0.5 0.5], 1/2048, 1/2048, 1/256, T, Z};
  chemins = {'simple', 'parallele'};
  meilleur = [Inf Inf];
  sorties = cell (1, 2);
  for k = 1:repetitions
    for c = 1:2
      setenv ('CASCADE_CHEMIN', chemins{c});
      debut = tic;
      [~, Qr, T1, Z1] = evalc ('zoomer_cascade (entrees{:})');
      meilleur(c) = min (meilleur(c), toc (debut));
      sorties{c} = {Qr, T1, Z1};
    end
    if ! isequal (sorties{1}, sorties{2})
      unsetenv ('CASCADE_CHEMIN'); unsetenv ('CASCADE_GRAINE');
      error ('banc_zoom_octave: FAILED, the threaded outputs differ from the plain path''s');
    end
  end
  unsetenv ('CASCADE_CHEMIN'); unsetenv ('CASCADE_GRAINE');
  charge = fileread ('/proc/loadavg');
  printf ('Octave (%s): zoom of a one-zone simulation (turning ellipses), 1025 x 1025 nodes, best of %d\n', nom, repetitions);
  printf ('   plain %.3f s, threaded %.3f s (%d cores), ratio %.2fx (target 8x on 16 cores); load average %s', ...
          meilleur(1), meilleur(2), nproc (), meilleur(1) / meilleur(2), charge);
end
