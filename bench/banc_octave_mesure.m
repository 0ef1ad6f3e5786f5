% One measurement of bench/banc_octave.m, in an Octave process of its own: the call of
% one variant on one case, repeated, with the best time and the largest peak of resident
% memory during a call beyond the resident size just before it (VmHWM after the call,
% the mark reset through /proc/self/clear_refs, against VmRSS before). Prints one line
% "mesure <seconds> <peak KiB> <output bytes> <outputs' md5>".
%   variante: ones (Octave's ones of the outputs' shapes, formes), remplir_natif and
%   remplir_mex (modules that only create and fill those arrays), mex and natif (the
%   plug-in from dossier), simple and un_fil (the native plug-in on the plain path and
%   on one thread).
function banc_octave_mesure (variante, dossier, entrees, formes, repetitions)
  setenv ('CASCADE_GRAINE', '101');
  switch variante
    case 'simple'
      setenv ('CASCADE_CHEMIN', 'simple');
    case 'un_fil'
      setenv ('CASCADE_THREADS', '1');
  end
  addpath (dossier);
  switch variante
    case 'ones'
      appel = @() faire_ones (formes);
    case {'remplir_natif', 'remplir_mex'}
      module = str2func (variante);
      appel = @() sorties_de (module, numel (formes) / 2, reshape (formes, 2, [])');
    otherwise
      extension = '.oct';
      if (strcmp (variante, 'mex'))
        extension = '.mex';
      end
      chemin = which ('simuler_cascade');
      if (! strcmp (chemin(end-3:end), extension))
        error ('banc_octave: FAILED, %s is not the %s module', chemin, extension);
      end
      appel = @() sorties_de (@simuler_cascade, 3, entrees{:});
  end
  sorties = appel ();  % warm: the module loaded, its threads and pages met once
  clear sorties
  meilleur = Inf;
  pic = 0;
  for k = 1:repetitions
    avant = lire_statut ('VmRSS');
    remettre_pic ();
    debut = tic;
    sorties = appel ();
    duree = toc (debut);
    pic = max (pic, lire_statut ('VmHWM') - avant);
    meilleur = min (meilleur, duree);
    if (k < repetitions)
      clear sorties
    end
  end
  octets = 0;
  texte = '';
  for k = 1:numel (sorties)
    octets += sizeof (sorties{k});
    texte = [texte char(typecast (sorties{k}(:), 'uint8'))'];
  end
  printf ('mesure %.6f %d %d %s\n', meilleur, pic, octets, hash ('md5', texte));
end

function sorties = faire_ones (formes)
  sorties = cell (1, numel (formes) / 2);
  for k = 1:numel (sorties)
    sorties{k} = ones (formes(2 * k - 1), formes(2 * k));
  end
end

function sorties = sorties_de (f, n, varargin)
  sorties = cell (1, n);
  [sorties{:}] = f (varargin{:});
end

function kib = lire_statut (champ)
  statut = fileread ('/proc/self/status');
  kib = str2double (regexp (statut, [champ ':\s*(\d+)'], 'tokens', 'once'){1});
end

function remettre_pic ()
  fid = fopen ('/proc/self/clear_refs', 'w');
  if (fid < 0)
    error ('banc_octave: FAILED, /proc/self/clear_refs cannot be written: the peaks would be wrong');
  end
  fputs (fid, '5');
  fclose (fid);
end
