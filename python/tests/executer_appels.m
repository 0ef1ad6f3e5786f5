function executer_appels(executant, liste)
  % Runs a table of plug-in calls in order and writes each call's outcome as files,
  % in <call folder>/<executant>/ (the layout is described in conformite.py).
  warning('off', 'backtrace');   % a warning shows its text alone, as at the prompt
  dossiers = strsplit(fileread(liste), "\n");
  for k = 1:numel(dossiers)
    if !isempty(dossiers{k})
      executer_un(dossiers{k}, executant);
    end
  end
end

function executer_un(dossier, executant)
  lignes = strsplit(fileread(fullfile(dossier, 'appel.txt')), "\n");
  entrees = {};
  graine = '-';
  for k = 1:numel(lignes)
    champs = strsplit(lignes{k}, ' ');
    switch champs{1}
      case 'nom'
        nom = champs{2};
      case 'nargout'
        nargout_appel = str2double(champs{2});
      case 'graine'
        graine = champs{2};
      case 'entree'
        if strcmp(champs{2}, 'ref')
          base = fullfile(dossier, '..', champs{3}, executant, ['sortie_' champs{4}]);
          entete = strsplit(strtrim(fileread([base '.txt'])), ' ');
          entrees{end + 1} = lire_tableau([base '.bin'], entete{1}, false, ...
                                          str2double(entete{2}), str2double(entete{3}));
        else
          fichier = fullfile(dossier, sprintf('entree_%d.bin', numel(entrees) + 1));
          pages = 1;
          if numel(champs) >= 6 && !isempty(champs{6})
            pages = str2double(champs{6});
          end
          entrees{end + 1} = lire_tableau(fichier, champs{2}, strcmp(champs{3}, '1'), ...
                                          str2double(champs{4}), str2double(champs{5}), pages);
        end
    end
  end

  if !strcmp(graine, '-')
    setenv('CASCADE_GRAINE', graine);
  end
  f = str2func(nom);
  sorties = cell(1, nargout_appel);
  erreur = '';
  % evalc captures the printed text and the displayed warnings; the error is kept.
  texte = evalc('try, [sorties{1:nargout_appel}] = f(entrees{:}); catch e, erreur = e.message; end');
  unsetenv('CASCADE_GRAINE');

  sortie = fullfile(dossier, executant);
  lignes_texte = strsplit(texte, "\n");
  est_avertissement = strncmp(lignes_texte, 'warning: ', 9);
  avertissements = cellfun(@(l) [l(10:end) "\n"], lignes_texte(est_avertissement), ...
                           'UniformOutput', false);
  reste = strjoin(lignes_texte(!est_avertissement), "\n");
  ecrire(fullfile(sortie, 'erreur.txt'), uint8(erreur));
  ecrire(fullfile(sortie, 'avertissements.txt'), uint8([avertissements{:}]));
  ecrire(fullfile(sortie, 'texte.bin'), uint8(reste));
  if !isempty(erreur)
    return;
  end
  for k = 1:nargout_appel
    a = sorties{k};
    base = fullfile(sortie, sprintf('sortie_%d', k));
    ecrire([base '.txt'], uint8(sprintf('%s %d %d\n', class(a), rows(a), columns(a))));
    ecrire([base '.bin'], typecast(a(:), 'uint8'));
  end
end

function a = lire_tableau(fichier, classe, complexe, m, n, pages = 1)
  f = fopen(fichier, 'rb');
  octets = fread(f, Inf, 'uint8=>uint8');
  fclose(f);
  valeurs = typecast(octets(:)', classe);
  if complexe
    moitie = numel(valeurs) / 2;
    a = complex(valeurs(1:moitie), valeurs(moitie + 1:end));
  else
    a = valeurs;
  end
  a = reshape(a, m, n, pages);
end

function ecrire(fichier, octets)
  f = fopen(fichier, 'wb');
  fwrite(f, octets, 'uint8');
  fclose(f);
end
