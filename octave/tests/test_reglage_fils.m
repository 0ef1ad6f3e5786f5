function test_reglage_fils ()
  % The thread setting read from the environment: one thread and the default give
  % the same bytes; a value that is not a positive integer is ignored with a warning.
  anciens = {getenv('CASCADE_THREADS'), getenv('CASCADE_GRAINE')};
  section (@memes_octets, 'threads: one thread and the default');
  section (@valeur_ignoree, 'threads: ignored value');
  noms = {'CASCADE_THREADS', 'CASCADE_GRAINE'};
  for k = 1:2
    if (isempty (anciens{k}))
      unsetenv (noms{k});
    else
      setenv (noms{k}, anciens{k});
    end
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

function valeur_ignoree ()
  setenv ('CASCADE_THREADS', 'beaucoup');
  lastwarn ('');
  G = convertir_image ([2 4 3]);
  [texte, identifiant] = lastwarn ();
  verifier_egal (texte, ['convertir_image: CASCADE_THREADS doit etre un entier ' ...
                         'strictement positif : valeur ignoree !'], 'warning text');
  verifier_egal (identifiant, 'cascade:fils', 'warning identifier');
  verifier_egal (G, uint8 ([0 255 127]), 'the call goes on');
  unsetenv ('CASCADE_THREADS');
end
