function lancer_galerie ()
  % Runs the gallery script into a temporary folder: every image the page names is
  % written, as a 400 x 300 picture that is not blank, and the page is the one
  % committed in doc/ with its images, so that neither can rot. Prints "N passed, N
  % failed".
  debut_suite ();
  ici = fileparts (mfilename ('fullpath'));
  addpath (fullfile (ici, '..'));
  dans_dossier_temporaire (@() verifier_galerie (fullfile (ici, '..', '..', 'doc')), 'gallery');
  fin_suite ();
end

function verifier_galerie (doc)
  evalc ('galerie_cascade (pwd ());');
  page = fileread ('galerie.md');
  noms = regexp (page, '!\[[^\]]*\]\(([^)]+\.png)\)', 'tokens');
  noms = cellfun (@(n) n{1}, noms, 'UniformOutput', false);
  verifier (! isempty (noms), 'gallery: the page shows images');
  for k = 1:numel (noms)
    verifier_image (noms{k});
  end
  verifier (strcmp (fileread (fullfile (doc, 'galerie.md')), page), ...
            'gallery: doc/galerie.md is the page the script writes (run galerie_cascade to update it)');
  manquantes = noms(! cellfun (@(n) exist (fullfile (doc, n), 'file') == 2, noms));
  verifier (isempty (manquantes), ['gallery: images missing from doc/: ' strjoin(manquantes, ', ')]);
end

function verifier_image (nom)
  % A 400 x 300 colour picture with more than a few colours (800 x 600 for the
  % four panels of the analysis).
  if (exist (nom, 'file') != 2)
    verifier (false, sprintf ('gallery: %s was not written', nom));
    return;
  end
  A = imread (nom);
  couleurs = unique (reshape (A, [], size (A, 3)), 'rows');
  taille = [400 300];
  if (strcmp (nom, 'galerie/analyse.png'))
    taille = [800 600];
  end
  verifier (rows (A) == taille(2) && columns (A) == taille(1) && rows (couleurs) > 16, ...
            sprintf ('gallery: %s is a %d x %d picture (%d x %d, %d colours)', ...
                     nom, taille, columns (A), rows (A), rows (couleurs)));
end
