% The host's cost in Octave: for 2049 x 2049 simulations (the unit square, r_min 1/1024,
% law 1 [-0.05 0.1 1]; motifs 1, 2, 3 and the turning ellipse 7), side by side in one
% run: Octave's ones of the outputs' shapes, a native module and a MEX module that only
% create and fill those arrays, the MEX plug-in, the native plug-in, and the native
% plug-in on the plain path (CASCADE_CHEMIN=simple) and on one thread
% (CASCADE_THREADS=1). Each measurement runs in a fresh octave-cli (bench/
% banc_octave_mesure.m), the variants in turn within each round, with the same seed:
% the best call of all rounds, and the largest peak of resident memory during a call
% beyond the resident size before it. Stops with FAILED if the plug-in's outputs differ
% by one byte between the variants. Targets: the native call at most 1.3 x ones, its
% peak at most 1.5 x its outputs.
%   banc_octave (repetitions, rondes, natif, mex, banc [, cas])
% natif, mex: the folders of the native and MEX modules; banc: the folder of
% remplir_natif and remplir_mex; cas: a cell of case names (carre, disque, cos_carre,
% ellipse), all by default.
function banc_octave (repetitions, rondes, natif, mex, banc, choisis)
  tous = {'carre', 'motif 1, angle 0 (squares)', {1, 0};
          'disque', 'motif 2 (discs)', {2, 0};
          'cos_carre', 'motif 3 (squared-cosine shapers)', {3, 0};
          'ellipse', 'motif 7, angle 1 (turning ellipse [0.4 0.2 0.5])', {7, 1, [0.4 0.2 0.5]}};
  if (nargin < 6)
    choisis = tous(:, 1)';
  end
  variantes = {'ones', 'remplir_natif', 'remplir_mex', 'mex', 'natif', 'simple', 'un_fil'};
  dossiers = {banc, banc, banc, mex, natif, natif, natif};
  ici = fileparts (mfilename ('fullpath'));
  octave = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
  addpath (natif);
  printf ('Octave: the host''s cost, 2049 x 2049 simulations, %d rounds of %d calls, %d cores; load average %s', ...
          rondes, repetitions, nproc (), fileread ('/proc/loadavg'));
  for c = 1:rows (tous)
    if (! any (strcmp (tous{c, 1}, choisis)))
      continue;
    end
    entrees = [{1, 1, 1/1024, 1/2048, 1, [-0.05 0.1 1]}, tous{c, 3}];
    setenv ('CASCADE_GRAINE', '101');
    [Qr, T, Z] = simuler_cascade (entrees{:});
    unsetenv ('CASCADE_GRAINE');
    formes = [size(Qr) size(T) size(Z)];
    clear Qr T Z
    temps = Inf (1, numel (variantes));
    pics = zeros (1, numel (variantes));
    empreintes = cell (1, numel (variantes));
    for r = 1:rondes
      for v = 1:numel (variantes)
        commande = sprintf ('"%s" --no-gui --norc --no-history --quiet --eval "addpath(''%s''); banc_octave_mesure(''%s'', ''%s'', %s, %s, %d)"', ...
                            octave, ici, variantes{v}, dossiers{v}, texte_entrees (entrees), mat2str (formes), repetitions);
        [statut, sortie] = system (commande);
        mesure = regexp (sortie, 'mesure (\S+) (\S+) (\S+) (\S+)', 'tokens', 'once');
        if (statut != 0 || isempty (mesure))
          error ('banc_octave: FAILED, %s on %s: %s', variantes{v}, tous{c, 1}, sortie);
        end
        temps(v) = min (temps(v), str2double (mesure{1}));
        pics(v) = max (pics(v), str2double (mesure{2}));
        octets = str2double (mesure{3});
        empreintes{v} = mesure{4};
      end
      plugins = empreintes(4:end);
      if (! all (strcmp (plugins, plugins{1})))
        error ('banc_octave: FAILED, the outputs of %s differ between %s', tous{c, 1}, strjoin (variantes(4:end), ', '));
      end
    end
    sorties_mib = octets / 2^20;
    printf ('%s: outputs %.1f MiB\n', tous{c, 2}, sorties_mib);
    printf ('   seconds: ones %.3f, fill native %.3f, fill MEX %.3f, MEX plug-in %.3f, native plug-in %.3f, plain %.3f, 1 thread %.3f\n', temps);
    printf ('   native plug-in: %.2f x ones (target 1.3%s), %.2f x fill native, MEX plug-in %.2f x native, plain %.2f x native, 1 thread %.2f x native\n', ...
            temps(5) / temps(1), non_atteint (temps(5) / temps(1) <= 1.3), temps(5) / temps(2), ...
            temps(4) / temps(5), temps(6) / temps(5), temps(7) / temps(5));
    printf ('   peak beyond resident size (x outputs): ones %.2f, fill native %.2f, fill MEX %.2f, MEX plug-in %.2f, native plug-in %.2f (target 1.5%s)\n', ...
            pics(1:5) / 1024 / sorties_mib, non_atteint (pics(5) / 1024 <= 1.5 * sorties_mib));
  end
  printf ('load average at the end %s', fileread ('/proc/loadavg'));
end

function texte = texte_entrees (entrees)
  parties = cellfun (@(e) mat2str (e, 17), entrees, 'UniformOutput', false);
  texte = ['{' strjoin(parties, ', ') '}'];
end

function texte = non_atteint (atteint)
  texte = '';
  if (! atteint)
    texte = ', NOT MET';
  end
end
