function test_reglage_fils ()
  % The thread and vector settings read from the environment: one thread, the default
  % and counts above the ceiling give the same bytes, and so do the base forms; a value
  % that is not a positive integer, or not a known set of forms, is ignored with a
  % warning.
  noms = {'CASCADE_THREADS', 'CASCADE_GRAINE', 'CASCADE_SIMD'};
  anciens = cellfun (@getenv, noms, 'UniformOutput', false);
  section (@memes_octets, 'threads: one thread and the default');
  section (@() valeurs_ignorees (anciens{3}), 'threads and vector forms: ignored values');
  section (@au_dela_du_plafond, 'threads: counts above the ceiling');
  section (@() formes_de_base (anciens{3}), 'vector forms: base forms');
  cellfun (@restaurer, noms, anciens);
end

% The variable set back to its value, or unset when it had none.
function restaurer (nom, valeur)
  if (isempty (valeur))
    unsetenv (nom);
  else
    setenv (nom, valeur);
  end
end

function b = octets (v)
  b = typecast (v(:), 'uint8');
end

function memes_octets ()
  losange = [0.3 0; 0 0.3; -0.3 0; 0 -0.3; 0.3 0];
  image = reshape (sin (0.001 * mod ((0:299999) .^ 2, 7919)), 600, 500);
  contour = [20 15; 580 40; 450 490; 150 200; 10 120; 20 15];
  % The seed is imposed through the environment; both calls of a pair also fall within
  % one second, so that they share the clock's seed too.
  setenv ('CASCADE_GRAINE', '20240611');
  for essai = 1:5
    t0 = floor (time ());
    setenv ('CASCADE_THREADS', '1');
    [Q1, T1, Z1] = simuler_cascade (1, 1, 0.01, 1/512, 3, [0.4 0 1], 6, 1, losange);
    [Qz1, Tz1, Zz1] = zoomer_cascade ([0.2 0.3 0.5 0.4], 1/1024, 0.005, 0.01, T1, Z1);
    unsetenv ('CASCADE_THREADS');
    [Q2, T2, Z2] = simuler_cascade (1, 1, 0.01, 1/512, 3, [0.4 0 1], 6, 1, losange);
    [Qz2, Tz2, Zz2] = zoomer_cascade ([0.2 0.3 0.5 0.4], 1/1024, 0.005, 0.01, T2, Z2);
    if (floor (time ()) == t0)
      break;
    end
  end
  verifier (floor (time ()) == t0, 'calls within one second');
  unsetenv ('CASCADE_GRAINE');
  verifier (isequal (octets (Q1), octets (Q2)) && isequal (T1, T2) && isequal (Z1, Z2), ...
            'simulation: same bytes');
  verifier (isequal (octets (Qz1), octets (Qz2)) && isequal (Tz1, Tz2) ...
            && isequal (Zz1, Zz2), 'zoom: same bytes');

  setenv ('CASCADE_THREADS', '1');
  M1 = masquer_image (contour, image);
  G1 = convertir_image (image);
  unsetenv ('CASCADE_THREADS');
  verifier (isequal (octets (M1), octets (masquer_image (contour, image))), 'mask: same bytes');
  verifier (isequal (G1, convertir_image (image)), 'grey levels: same bytes');
end

function valeurs_ignorees (simd_avant)
  cas = {'CASCADE_THREADS', 'beaucoup', ...
         'CASCADE_THREADS doit etre un entier strictement positif : valeur ignoree !', '';
         'CASCADE_SIMD', 'avx', 'CASCADE_SIMD doit valoir base ou processeur : valeur ignoree !', ...
         simd_avant};
  for k = 1:rows (cas)
    setenv (cas{k, 1}, cas{k, 2});
    lastwarn ('');
    G = convertir_image ([2 4 3]);
    [texte, identifiant] = lastwarn ();
    verifier_egal (texte, ['convertir_image: ' cas{k, 3}], [cas{k, 1} ': warning text']);
    verifier_egal (identifiant, 'cascade:fils', [cas{k, 1} ': warning identifier']);
    verifier_egal (G, uint8 ([0 255 127]), [cas{k, 1} ': the call goes on']);
    restaurer (cas{k, 1}, cas{k, 4});
  end
end

% A call and the warning it gave, if any.
function [Q, T, Z, texte, identifiant] = avec_avertissement (appel)
  lastwarn ('');
  [Q, T, Z] = appel ();
  [texte, identifiant] = lastwarn ();
end

function au_dela_du_plafond ()
  setenv ('CASCADE_GRAINE', '20240612');
  simuler = @() simuler_cascade (1, 1, 1/256, 1/512, 1, [-0.05 0.1 1], 2, 0);
  setenv ('CASCADE_THREADS', '1');
  [Q1, T1, Z1] = avec_avertissement (simuler);
  for valeur = {'100000', '2147483647'}
    setenv ('CASCADE_THREADS', valeur{1});
    [Q, T, Z, texte, identifiant] = avec_avertissement (simuler);
    verifier (isequal (octets (Q), octets (Q1)) && isequal (T, T1) && isequal (Z, Z1), ...
              ['CASCADE_THREADS=' valeur{1} ': same bytes as one thread']);
    verifier (! isempty (regexp (texte, ['^simuler_cascade: CASCADE_THREADS trop grand : ' ...
                                          'ramene au plafond de [0-9]+ fils !$'], 'once')), ...
              ['CASCADE_THREADS=' valeur{1} ': warning text']);
    verifier_egal (identifiant, 'cascade:fils', ['CASCADE_THREADS=' valeur{1} ': warning identifier']);
  end
  unsetenv ('CASCADE_THREADS');
  unsetenv ('CASCADE_GRAINE');
end

function formes_de_base (simd_avant)
  setenv ('CASCADE_GRAINE', '20240613');
  % Discs and turning ellipses: the kernels with vector forms, after the positions.
  appels = {@() simuler_cascade(1, 1, 0.01, 1/512, 1, [-0.05 0.1 1], 2, 0), ...
            @() simuler_cascade(1, 1, 0.01, 1/512, 2, [1.2 0 1], 7, 1, [0.4 0.2 0.5])};
  for k = 1:numel (appels)
    setenv ('CASCADE_SIMD', 'base');
    [Qb, Tb, Zb] = avec_avertissement (appels{k});
    setenv ('CASCADE_SIMD', 'processeur');
    [Qp, Tp, Zp] = avec_avertissement (appels{k});
    verifier (isequal (octets (Qb), octets (Qp)) && isequal (Tb, Tp) && isequal (Zb, Zp), ...
              sprintf ('simulation %d: base forms give the same bytes', k));
    setenv ('CASCADE_SIMD', 'base');
    zoom = @() zoomer_cascade ([0.2 0.3 0.5 0.4], 1/1024, 0.005, 0.01, Tb, Zb);
    [Qzb, Tzb, Zzb] = avec_avertissement (zoom);
    setenv ('CASCADE_SIMD', 'processeur');
    [Qzp, Tzp, Zzp] = avec_avertissement (zoom);
    verifier (isequal (octets (Qzb), octets (Qzp)) && isequal (Tzb, Tzp) && isequal (Zzb, Zzp), ...
              sprintf ('zoom %d: base forms give the same bytes', k));
  end
  unsetenv ('CASCADE_GRAINE');
  restaurer ('CASCADE_SIMD', simd_avant);
end
