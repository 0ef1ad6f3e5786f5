function tester_paquet (archive, fichier_version, modules_construits, genre)
  % Installs the Octave package archive into a scratch package prefix, loads it,
  % calls every plug-in from the installed package, checks help texts and versions,
  % then unloads and uninstalls it. The installed modules must give the same results
  % as the build's modules (modules_construits) for the same seeded calls.
  % genre: 'natif' (the default install, native modules) or 'mex' (installed with
  % CASCADE_MODULES=mex). Prints "N passed, N failed" and exits with status 1 on failure.
  if (nargin < 4)
    genre = 'natif';
  end
  extension = struct ('natif', '.oct', 'mex', '.mex').(genre);
  global resultats_tests
  resultats_tests = struct ('passes', 0, 'echecs', 0);
  crash_dumps_octave_core (false);
  warning ('off', 'backtrace');
  addpath (fileparts (mfilename ('fullpath')));

  version_attendue = strtrim (fileread (fichier_version));
  racine = tempname ();
  mkdir (racine);
  etat = struct ('dossier', pwd (), 'racine', racine, ...
                 'graine', {graine_actuelle()}, 'fils', getenv ('OMP_NUM_THREADS'), ...
                 'modules', getenv ('CASCADE_MODULES'));
  pkg load netcdf   % from the real package lists, for ecrire_netcdf_cascade
  etat.liste_locale = pkg ('local_list');
  etat.liste_globale = pkg ('global_list');
  listes_avant = etat_listes (etat);

  try
    % The build's modules first, on their own, as the reference.
    addpath (modules_construits);
    reference = appeler_plugins (fullfile (racine, 'reference'));
    rmpath (modules_construits);
    clear -f;

    installer (archive, racine, genre);
    section (@() verifier_installation (version_attendue, reference, racine, extension), ...
             'installed package');
    section (@() verifier_contents_construit (modules_construits), 'build Contents.m');
    section (@desinstaller, 'unload and uninstall');
  catch err
    verifier (false, sprintf ('unexpected error: %s', err.message));
  end

  nettoyer (etat);
  verifier (isequal (etat_listes (etat), listes_avant), ...
            'the real package lists are left as they were');
  printf ('%d passed, %d failed\n', resultats_tests.passes, resultats_tests.echecs);
  exit (resultats_tests.echecs > 0);
end

function installer (archive, racine, genre)
  % A package prefix and package lists of our own: nothing outside racine is touched.
  % pkg keeps them for this Octave session only, which ends with the test.
  mkdir (fullfile (racine, 'paquets'));
  mkdir (fullfile (racine, 'paquets_arch'));
  pkg ('prefix', fullfile (racine, 'paquets'), fullfile (racine, 'paquets_arch'));
  pkg ('local_list', fullfile (racine, 'octave_packages'));
  pkg ('global_list', fullfile (racine, 'octave_packages_global'));
  setenv ('OMP_NUM_THREADS', '4');   % bounds the jobs of pkg's make
  if (strcmp (genre, 'mex'))
    setenv ('CASCADE_MODULES', 'mex');
  else
    unsetenv ('CASCADE_MODULES');   % the default: native modules
  end
  pkg ('install', '-local', '-nodeps', archive);
  pkg ('load', 'cascade');
end

function verifier_installation (version_attendue, reference, racine, extension)
  liste = pkg ('list');
  verifier (numel (liste) == 1 && strcmp (liste{1}.name, 'cascade'), 'pkg list holds cascade');
  paquet = liste{1};
  verifier_egal (paquet.version, version_attendue, 'pkg list version is VERSION');
  verifier_egal (ver ('cascade').Version, version_attendue, 'ver version is VERSION');
  verifier (paquet.loaded, 'package loaded');

  for k = 1:numel (plugins_cascade ())
    nom = plugins_cascade (){k};
    % The path lookup and the function that a call runs: the installed module.
    chemin = which (nom);
    charge = functions (str2func (nom)).file;
    verifier (strncmp (chemin, paquet.archprefix, numel (paquet.archprefix)) ...
              && strcmp (chemin(end-3:end), extension) && strcmp (charge, chemin) ...
              && exist (nom) == 3, sprintf ('%s runs the installed module (%s)', nom, charge));
    texte = evalc (sprintf ('help %s', nom));
    verifier (! isempty (strfind (texte, [upper(nom) '  '])) ...
              && ! isempty (strfind (texte, [nom '('])) ...
              && ! isempty (strfind (texte, 'Example')), ['help ' nom]);
    verifier_egal (get_help_text (nom), get_help_text (file_in_loadpath ([nom '.m'])), ...
                   ['help ' nom ' is the text of ' nom '.m']);
  end

  % Contents.m and DESCRIPTION carry VERSION, with the same date.
  contents = which ('Contents');
  verifier (strncmp (contents, paquet.dir, numel (paquet.dir)), 'Contents.m from the package');
  [version_contents, date_contents] = ligne_version (contents);
  verifier_egal (version_contents, version_attendue, 'Contents.m version is VERSION');
  texte = evalc ('help Contents');
  verifier (! isempty (strfind (texte, ['Version ' version_attendue])) ...
            && ! isempty (strfind (texte, 'tracer_spline')), 'help Contents');
  description = fileread (fullfile (paquet.dir, 'packinfo', 'DESCRIPTION'));
  champ = regexp (description, '(?m)^Version: *(\S+)\s*$', 'tokens', 'once');
  verifier_egal (champ, {version_attendue}, 'DESCRIPTION version is VERSION');
  date = regexp (description, '(?m)^Date: *(\d{4}-\d\d-\d\d)\s*$', 'tokens', 'once');
  verifier (numel (date) == 1 && ! isempty (date_contents) ...
            && strcmp (datestr (datenum (date{1}, 'yyyy-mm-dd'), 'dd-mmm-yyyy'), date_contents), ...
            'DESCRIPTION and Contents.m give the same date');
  index = fileread (fullfile (paquet.dir, 'packinfo', 'INDEX'));
  verifier (all (cellfun (@(n) ! isempty (regexp (index, ['(?m)^\s+' n '\s*$'], 'once')), ...
                          [plugins_cascade(), {'Contents', 'ecrire_netcdf_cascade', 'tracer_analyse_cascade'}])), ...
            'INDEX lists the plug-ins, Contents and the Octave functions');

  resultats = appeler_plugins (fullfile (racine, 'paquet'));
  verifier_resultats (resultats);
  for champ = fieldnames (reference)'
    verifier_egal (resultats.(champ{1}), reference.(champ{1}), ...
                   ['same result as the build''s modules: ' champ{1}]);
  end
  verifier_refus ();
  verifier_ecriture_netcdf (paquet, version_attendue, racine);
  verifier_trace (paquet, racine);
end

function verifier_trace (paquet, racine)
  % tracer_analyse_cascade comes with the package and draws headless into a PNG file.
  chemin = which ('tracer_analyse_cascade');
  verifier (strncmp (chemin, paquet.dir, numel (paquet.dir)), ...
            sprintf ('tracer_analyse_cascade from the package (%s)', chemin));
  graphics_toolkit ('gnuplot');
  fichier = fullfile (racine, 'analyse.png');
  close (tracer_analyse_cascade (1 + rand (32), 1/32, [1 2], [], fichier));
  verifier (exist (fichier, 'file') == 2 && dir (fichier).bytes > 0, ...
            'tracer_analyse_cascade of the package writes its PNG file');
end

function verifier_ecriture_netcdf (paquet, version_attendue, racine)
  % ecrire_netcdf_cascade comes with the package and reads the version of its Contents.m.
  chemin = which ('ecrire_netcdf_cascade');
  verifier (strncmp (chemin, paquet.dir, numel (paquet.dir)), ...
            sprintf ('ecrire_netcdf_cascade from the package (%s)', chemin));
  fichier = fullfile (racine, 'champ.nc');
  ecrire_netcdf_cascade (fichier, [1 2 3; 4 5 6], [0 0.5 1], [0 0.5], 'simuler_cascade', ...
                         {1, 0.5, 0.1, 0.5, 3, [0.5 0 1], 1, 0}, 7);
  verifier_egal (ncreadatt (fichier, '/', 'version'), version_attendue, ...
                 'ecrire_netcdf_cascade of the package writes VERSION');
  verifier_egal (ncread (fichier, 'Qr'), [1 4; 2 5; 3 6], 'its field read back');
end

function [version, date] = ligne_version (fichier)
  % The version and date of the line "% Version x.y.z dd-mmm-yyyy" (the second line).
  lignes = strsplit (fileread (fichier), "\n");
  jetons = regexp (lignes{2}, '^% Version (\S+) (\d\d-[A-Z][a-z]{2}-\d{4})$', 'tokens', 'once');
  if (numel (jetons) == 2)
    [version, date] = jetons{:};
  else
    version = lignes{2};
    date = '';
  end
end

function r = appeler_plugins (dossier)
  % One small valid call of every plug-in, seeded, in a scratch folder (pile.dat).
  mkdir (dossier);
  ici = pwd ();
  graine = graine_actuelle ();
  retour = onCleanup (@() remettre (ici, graine));
  cd (dossier);
  setenv ('CASCADE_GRAINE', '42');

  [r.Q, r.T, r.Z] = simuler_cascade (1, 1, 0.05, 1/64, 1, [0 0.1 1], 2, 0);
  r.texte_zoom = evalc ('[r.Qz, r.Tz, r.Zz] = zoomer_cascade ([0.25 0.25 0.5 0.5], 1/128, 0.02, 0.05, r.T, r.Z);');

  % Constant-law discs and squares; the squares cut to a disc, inserted into the discs.
  [r.Qd, r.Td, r.Zd] = simuler_cascade (1, 1, 0.1, 1/32, 3, [0.5 0 2], 2, 0);
  [~, r.Tcarres, Zcarres] = simuler_cascade (1, 1, 0.1, 1/32, 3, [0.5 0 2], 1, 0);
  t = linspace (0, 2*pi, 13)';
  disque = [0.5 + 0.25*cos(t), 0.5 + 0.25*sin(t)];
  [r.Tc, r.Zc] = composer_zones (r.Tcarres, Zcarres, disque);
  [r.Ti, r.Zi] = composer_zones (r.Td, r.Zd, r.Tc, r.Zc);
  evalc ('[r.Qi, r.Tiz, r.Ziz] = zoomer_cascade ([0 0 1 1], 1/32, 0.1, 0.1, r.Ti, r.Zi);');

  r.G = convertir_image (r.Q);
  [r.gmin, r.gmax] = convertir_image ([], r.G, [0 0 65 65]);
  r.C = tracer_spline ([1 0; 0 1; -1 0; 0 -1; 1 0], 16);
  [j, i] = meshgrid (0:5, 0:4);
  r.B = masquer_image ([3.2 0.6; 4.3 2.7; 2.6 4.4; 0.7 2.4; 3.2 0.6], 10 * i + j + 1);

  r.pile = pile_etats (zeros (5, 0, 'int32'), r.Qd, r.Td, 1, 2, 3, 4, 5, 6, r.Zd);
  r.fichier_pile = dir ('pile.dat').bytes;
  [r.pile_videe, Q, T, a, b, c, d, e, f, Z] = pile_etats (r.pile);
  r.depile = {Q, T, [a b c d e f], Z};
end

function verifier_resultats (r)
  % What the calls must give, whichever build made the modules.
  verifier (isequal (size (r.Q), [65 65]) && isa (r.Q, 'double') && all (r.Q(:) > 0), ...
            'simuler_cascade: 65 x 65 positive field');
  verifier (rows (r.T) == 6 && columns (r.T) > 0 && isequal (size (r.Z), [1 7]), ...
            'simuler_cascade: draws and zone list');
  verifier_coherence (r.T, r.Z, 'simulation');
  verifier_egal (r.Qd, champ_attendu (r.Td, 33, 33, 1/32, 0.5, 0.1 ^ (2 * (1 - 0.5))), ...
                 'simuler_cascade: constant-law field recomputed from its draws');
  verifier (isequal (size (r.Qz), [65 65]) && all (r.Qz(:) > 0) ...
            && ! isempty (strfind (r.texte_zoom, 'nombre de points tires : ')), ...
            'zoomer_cascade: field over the frame and its information line');
  verifier_coherence (r.Tz, r.Zz, 'zoom');
  verifier (all (ismember (r.Tc', r.Tcarres', 'rows')) && columns (r.Tc) > 0 ...
            && columns (r.Tc) < columns (r.Tcarres) ...
            && all (hypot (r.Tc(1, :) - 0.5, r.Tc(2, :) - 0.5) < 0.26), ...
            'composer_zones: the cut keeps the draws inside the disc');
  verifier_coherence (r.Ti, r.Zi, 'insertion');
  verifier_egal (r.Qi, champ_attendu (r.Tiz, 33, 33, 1/32, 0.5, 1), ...
                 'composer_zones: composed field recomputed from its draws');
  verifier (isa (r.G, 'uint8') && isequal (size (r.G), [65 65]) && min (r.G(:)) == 0 ...
            && isequal ([r.gmin r.gmax], double ([min(r.G(:)) max(r.G(:))])), ...
            'convertir_image: stretch and range of the whole image');
  verifier (isequal (size (r.C), [65 2]) && isequal (r.C(1:16:end, :), [1 0; 0 1; -1 0; 0 -1; 1 0]), ...
            'tracer_spline: every 16th row is an input point');
  verifier_egal (r.B, [0 0 0 0 0; 0 0 13 14 0; 0 22 23 24 25; 0 32 33 34 35; 0 42 43 44 0], ...
                 'masquer_image: masked example');
  verifier (isa (r.pile, 'int32') && isequal (size (r.pile), [5 1]) && r.fichier_pile > 0 ...
            && isequal (r.pile_videe, zeros (5, 0, 'int32')) ...
            && isequal (r.depile, {r.Qd, r.Td, 1:6, r.Zd}), 'pile_etats: push and pop');
end

function verifier_refus ()
  % One refused call of every installed plug-in: its message, and Octave goes on.
  b = {1, 1, 0.05, 1/64, 1, [0 0.1 1], 2, 0};
  cas = {
    'simuler_cascade', 3, {1, 1, 0.01, 1/256, 5, [0 0.1 1], 2, 0}, 'Loi inconnue !'
    'zoomer_cascade',  3, {1, 2, 3, 4, 5},                         'Il faut six arguments en entree !'
    'composer_zones',  2, {1, 2},                                  'Il faut trois ou quatre entrees !'
    'masquer_image',   2, {[0 0; 1 0; 1 1; 0 0], ones(3)},         'Il faut au maximum une sortie !'
    'tracer_spline',   2, {[1 0; 0 1; -1 0; 1 0], 2},              'Il faut au maximum une sortie !'
    'pile_etats',      9, {zeros(5, 0, 'int32')},                  'Mauvais nombre d''arguments !'
    'convertir_image', 1, {},                                      'Mauvais nombre d''arguments'
  };
  for k = 1:rows (cas)
    [nom, nlhs, entrees, message] = cas{k, :};
    verifier_erreur (@() appeler (nlhs, nom, entrees{:}), [nom ': ' message], [nom ' refusal']);
  end
  [Q, ~, ~] = simuler_cascade (b{:});
  verifier_egal (size (Q), [65 65], 'calls go on after the refusals');
end

function verifier_contents_construit (modules_construits)
  % The build folder's Contents.m carries the same version line as the package's.
  liste = pkg ('list');
  [v_construit, d_construit] = ligne_version (fullfile (modules_construits, 'Contents.m'));
  [v_paquet, d_paquet] = ligne_version (fullfile (liste{1}.dir, 'Contents.m'));
  verifier_egal ({v_construit, d_construit}, {v_paquet, d_paquet}, ...
                 'build and package Contents.m agree');
end

function desinstaller ()
  liste = pkg ('list');
  paquet = liste{1};
  pkg ('unload', 'cascade');
  verifier (all (cellfun (@(n) exist (n) == 0, plugins_cascade ())), 'unloaded: the plug-ins are gone');
  try
    [~, ~, ~] = simuler_cascade (1, 1, 0.05, 1/64, 1, [0 0.1 1], 2, 0);
    message = '';
  catch err
    message = err.message;
  end
  verifier (strncmp (message, '''simuler_cascade'' undefined', 27), ...
            ['unloaded: a call fails: ' message]);
  pkg ('uninstall', '-local', 'cascade');
  verifier (isempty (pkg ('list')), 'uninstalled: pkg list is empty');
  verifier (! exist (paquet.dir, 'dir') && ! exist (paquet.archprefix, 'dir'), ...
            'uninstalled: the package folders are removed');
  verifier (all (cellfun (@(n) exist (n) == 0, plugins_cascade ())), 'uninstalled: the plug-ins are gone');
end

function g = graine_actuelle ()
  % CASCADE_GRAINE as it stands, or [] when it is unset.
  g = getenv ('CASCADE_GRAINE');
  if (isempty (g))
    g = [];
  end
end

function remettre (dossier, graine)
  cd (dossier);
  if (isempty (graine))
    unsetenv ('CASCADE_GRAINE');
  else
    setenv ('CASCADE_GRAINE', graine);
  end
end

function listes = etat_listes (etat)
  % The user's and the system's package lists (size and date, or absent), to compare.
  listes = {};
  for fichier = {etat.liste_locale, etat.liste_globale}
    if (exist (fichier{1}, 'file'))
      d = dir (fichier{1});
      listes(end+1, :) = {fichier{1}, d.bytes, d.datenum};
    else
      listes(end+1, :) = {fichier{1}, -1, -1};
    end
  end
end

function nettoyer (etat)
  remettre (etat.dossier, etat.graine);
  if (isempty (etat.fils))
    unsetenv ('OMP_NUM_THREADS');
  else
    setenv ('OMP_NUM_THREADS', etat.fils);
  end
  if (isempty (etat.modules))
    unsetenv ('CASCADE_MODULES');
  else
    setenv ('CASCADE_MODULES', etat.modules);
  end
  confirm_recursive_rmdir (false, 'local');
  rmdir (etat.racine, 's');
end
