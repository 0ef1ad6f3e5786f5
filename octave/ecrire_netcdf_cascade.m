%ECRIRE_NETCDF_CASCADE  Write a field and its grid as NetCDF-4 (CF conventions 1.8).
%   ecrire_netcdf_cascade(chemin, Qr, x, y, plugin, entrees, graine)
%   ecrire_netcdf_cascade(chemin, Qr, x, y, plugin, entrees, graine, parent)
%
%   Writes the file that the Python module writes for the same field (cascade's
%   ecrire_netcdf): the coordinates x(x) and y(y), the field Qr(y, x), and as global
%   attributes the CF attributes (Conventions, title, source, history), the toolbox's
%   version, the plug-in, the seed, the date (UTC) and every input of the call. Needs
%   the Octave package netcdf (Debian's octave-netcdf), which it loads.
%
%   chemin   name of the file to write. A file there is replaced only if it is a
%            NetCDF file written by cascade; anything else there is refused, and so
%            is a missing folder. The file is written under a temporary name beside
%            chemin and renamed at the end, so that an error leaves chemin as it was;
%            the temporary file a writer of this host killed outright left beside
%            chemin is removed.
%   Qr       the field, ny x nx, as simuler_cascade or zoomer_cascade returned it.
%   x, y     its node coordinates, the fourth and fifth outputs of the call (nx and
%            ny values).
%   plugin   'simuler_cascade' or 'zoomer_cascade', the call that made the field.
%   entrees  the call's inputs, in order, as a cell array: each is recorded by its
%            name (x_max, ..., forme; cadre, dx, r_min, r_min_prec, tirages, zones),
%            with its values in storage order and, for a matrix, its size
%            (<name>_shape); type_loi, motif and angle with a whole value as
%            int32; the draw matrix and the zone list given to a zoom are
%            recorded by their size and the SHA-256 of their bytes.
%   graine   the seed of the call (CASCADE_GRAINE), or [] when it is not known.
%   parent   (optional) the parent's file, recorded as parent_file.
%
%   A zoom's coordinates are written in its parent's frame: the corner of its frame
%   (its first input) is added to x and y, and so is the origin of its parent's file
%   when parent names a .nc file written by cascade, so that a zoom and its parent
%   overlay in any viewer; the offset is recorded as the attribute origin. The field
%   is written a block of rows at a time.
%
%   Example
%     setenv('CASCADE_GRAINE', '42');
%     entrees = {1, 1, 0.01, 1/256, 1, [0 0.1 1], 2, 0};
%     [Qr, T, Z, x, y] = simuler_cascade(entrees{:});
%     ecrire_netcdf_cascade('champ.nc', Qr, x, y, 'simuler_cascade', entrees, 42);
%     zoom = {[0.25 0.25 0.5 0.5], 1/512, 0.002, 0.01, T, Z};
%     [Q1, T1, Z1, x1, y1] = zoomer_cascade(zoom{:});
%     ecrire_netcdf_cascade('zoom.nc', Q1, x1, y1, 'zoomer_cascade', zoom, 42, 'champ.nc');
%
%   See also simuler_cascade, zoomer_cascade.
function ecrire_netcdf_cascade (chemin, Qr, x, y, plugin, entrees, graine, parent)
  if (nargin < 7 || nargin > 8)
    refuser ('Il faut sept ou huit arguments en entree !');
  end
  if (nargin < 8)
    parent = [];
  end
  noms = verifier_entrees (chemin, Qr, x, y, plugin, entrees, graine, parent);
  charger_netcdf ();
  version = version_cascade ();

  [ox, oy, cadre] = placement (plugin, entrees, parent);
  date = date_utc ();
  attributs = {'Conventions', 'CF-1.8'; 'title', titre(plugin); ...
               'source', sprintf('cascade %s, %s', version, plugin); ...
               'history', sprintf('%s %s', date, plugin); ...
               'version', version; 'plugin', plugin};
  if (! isempty (graine))
    attributs(end+1, :) = {'seed', int64(graine)};
  end
  attributs(end+1, :) = {'date_created', date};
  for k = 1:numel (entrees)
    attributs = [attributs; attributs_entree(noms{k}, entrees{k})];
  end
  if (! isempty (cadre))
    attributs(strcmp (attributs(:, 1), 'cadre'), 2) = {cadre};
  end
  attributs(end+1, :) = {'origin', [ox oy]};
  if (! isempty (parent))
    attributs(end+1, :) = {'parent_file', parent};
  end

  ecrire (chemin, Qr, x(:).' + ox, y(:).' + oy, attributs);
end

function refuser (message)
  error ('cascade:ecrire_netcdf_cascade', 'ecrire_netcdf_cascade: %s', message);
end

function noms = verifier_entrees (chemin, Qr, x, y, plugin, entrees, graine, parent)
  if (! ischar (chemin) || isempty (chemin) || rows (chemin) != 1)
    refuser ('Le chemin du fichier doit etre un texte !');
  end
  if (! isnumeric (Qr) || ! isreal (Qr) || ndims (Qr) != 2 || isempty (Qr))
    refuser ('Qr doit etre une matrice reelle non vide !');
  end
  if (! isnumeric (x) || ! isnumeric (y) || numel (x) != columns (Qr) || numel (y) != rows (Qr))
    refuser ('x doit avoir une valeur par colonne de Qr et y une par ligne !');
  end
  if (! ischar (plugin) || ! any (strcmp (plugin, {'simuler_cascade', 'zoomer_cascade'})))
    refuser ('Le plugin doit etre simuler_cascade ou zoomer_cascade !');
  end
  noms = noms_entrees (plugin);
  if (! iscell (entrees) || numel (entrees) > numel (noms) ...
      || ! all (cellfun (@(e) isnumeric (e) || islogical (e), entrees)))
    refuser (sprintf ('Les entrees doivent etre une cellule des %d entrees de %s au plus !', ...
                      numel (noms), plugin));
  end
  if (! (isempty (graine) || (isnumeric (graine) && isscalar (graine) && isreal (graine) ...
                              && graine == fix (graine) && graine >= 0 && graine <= 4294967295)))
    refuser ('La graine doit etre vide ou un entier de 0 a 4294967295 !');
  end
  if (strcmp (plugin, 'zoomer_cascade') && (isempty (entrees) || numel (entrees{1}) != 4))
    refuser ('Le cadre du zoom doit avoir quatre parametres !');
  end
  if (! isempty (parent) && (! ischar (parent) || rows (parent) != 1))
    refuser ('Le fichier parent doit etre un texte !');
  end
end

function noms = noms_entrees (plugin)
  if (strcmp (plugin, 'simuler_cascade'))
    noms = {'x_max', 'y_max', 'r_min', 'dx', 'type_loi', 'parametres_loi', 'motif', ...
            'angle', 'forme'};
  else
    noms = {'cadre', 'dx', 'r_min', 'r_min_prec', 'tirages', 'zones'};
  end
end

function t = titre (plugin)
  if (strcmp (plugin, 'simuler_cascade'))
    t = 'Compound Poisson cascade field';
  else
    t = 'Compound Poisson cascade field refined in a frame';
  end
end

function charger_netcdf ()
  if (! exist ('netcdf_create'))
    try
      pkg load netcdf
    catch
      refuser ('Il faut le paquet Octave netcdf (paquet Debian octave-netcdf) !');
    end
  end
end

function version = version_cascade ()
  % The version of the line "% Version x.y.z ..." of Contents.m, beside this file.
  contents = fullfile (fileparts (mfilename ('fullpath')), 'Contents.m');
  jetons = {};
  if (exist (contents, 'file'))
    jetons = regexp (fileread (contents), '(?m)^% Version (\S+)', 'tokens', 'once');
  end
  if (isempty (jetons))
    refuser ('Contents.m, qui porte la version, manque a cote de ecrire_netcdf_cascade.m !');
  end
  version = jetons{1};
end

function d = date_utc ()
  t = gmtime (time ());
  d = sprintf ('%04d-%02d-%02dT%02d:%02d:%02dZ', t.year + 1900, t.mon + 1, t.mday, ...
               t.hour, t.min, fix (t.sec));
end

function [ox, oy, cadre] = placement (plugin, entrees, parent)
  % The origin of the grid: the zoom's frame corner, plus the origin of a parent .nc.
  ox = 0;
  oy = 0;
  cadre = [];
  if (! isempty (parent) && numel (parent) > 3 && strcmp (parent(end-2:end), '.nc'))
    try
      origine = double (ncreadatt (parent, '/', 'origin'));
    catch
      try  % the name in files of earlier versions
        origine = double (ncreadatt (parent, '/', 'origine'));
      catch
        refuser ('Le fichier parent n''est pas un fichier NetCDF ecrit par cascade !');
      end
    end
    if (numel (origine) != 2)
      refuser ('Le fichier parent n''est pas un fichier NetCDF ecrit par cascade !');
    end
    ox = origine(1);
    oy = origine(2);
  end
  if (strcmp (plugin, 'zoomer_cascade'))
    cadre = double (real (entrees{1}(:))).';
    ox += cadre(1);
    oy += cadre(2);
  end
end

function a = comme_le_plugin (e)
  % The array as a plug-in receives it: int32 and uint8 kept, anything else double.
  if (isa (e, 'int32') || isa (e, 'uint8'))
    a = e;
  else
    a = double (e);
  end
end

function attributs = attributs_entree (nom, e)
  a = comme_le_plugin (e);
  taille = int32 (size (a));
  if (any (strcmp (nom, {'tirages', 'zones'})))
    octets = typecast (real (a(:)), 'uint8');
    attributs = {[nom '_shape'], taille; [nom '_sha256'], hash('sha256', char (octets(:).'))};
    return;
  end
  attributs = cell (0, 2);
  if (! isempty (a))
    valeurs = double (real (a(:))).';
    % An integer input with a whole value is recorded as an integer.
    if (any (strcmp (nom, {'type_loi', 'motif', 'angle'})) && isscalar (valeurs) ...
        && valeurs == fix (valeurs) && abs (valeurs) < 2^31)
      valeurs = int32 (valeurs);
    end
    attributs(end+1, :) = {nom, valeurs};
  end
  if (isempty (a) || min (size (a)) > 1)
    attributs(end+1, :) = {[nom '_shape'], taille};
  end
end

function verifier_cible (chemin)
  % Refuses a path that holds anything but a NetCDF file of cascade, and a missing folder.
  dossier = fileparts (chemin);
  if (! isempty (dossier) && ! isfolder (dossier))
    refuser (sprintf ('Le dossier %s n''existe pas !', dossier));
  end
  [info, err] = lstat (chemin);
  if (err != 0)
    return;   % nothing there
  end
  if (S_ISLNK (info.mode))
    refuser (sprintf ('%s est un lien symbolique : il ne sera pas remplace !', chemin));
  end
  ecrit_par_cascade = false;
  if (S_ISREG (info.mode))
    try
      source = ncreadatt (chemin, '/', 'source');
      ecrit_par_cascade = ischar (source) && strncmp (source, 'cascade ', 8);
    catch
    end
  end
  if (! ecrit_par_cascade)
    refuser (sprintf ('%s existe et n''a pas ete ecrit par cascade : il ne sera pas remplace !', ...
                      chemin));
  end
end

function ecrire (chemin, Qr, x, y, attributs)
  % Written under a temporary name beside chemin, renamed over it at the end: an error
  % or an interruption leaves chemin as it was.
  verifier_cible (chemin);
  [dossier, nom, extension] = fileparts (chemin);
  % The writers' temporary name, .<name>.partiel-<host>-<process>-<8 hex digits>, of this
  % process and this moment (rand would move the caller's stream); what a killed writer
  % of this host left beside chemin goes first.
  machine = gethostname ();
  machine(! isalnum (machine)) = '_';
  if (isempty (machine))
    machine = 'machine';
  end
  prefixe = sprintf ('.%s%s.partiel-%s-', nom, extension, machine);
  nettoyer_restes (dossier, prefixe);
  temporaire = fullfile (dossier, sprintf ('%s%d-%08x', prefixe, getpid (), ...
                                           mod (round (time () * 1e6), 2^32)));
  nc = netcdf_create (temporaire, 'NETCDF4');
  ouvert = true;
  ecrit = false;
  unwind_protect
    global_ = netcdf_getConstant ('NC_GLOBAL');
    for k = 1:rows (attributs)
      netcdf_putAtt (nc, global_, attributs{k, 1}, attributs{k, 2});
    end
    dx = netcdf_defDim (nc, 'x', numel (x));
    dy = netcdf_defDim (nc, 'y', numel (y));
    vx = definir (nc, 'x', dx, {'long_name', 'x coordinate of the grid nodes'; 'units', '1'; 'axis', 'X'});
    vy = definir (nc, 'y', dy, {'long_name', 'y coordinate of the grid nodes'; 'units', '1'; 'axis', 'Y'});
    vq = definir (nc, 'Qr', [dx dy], {'long_name', 'normalised compound Poisson cascade field'; ...
                                      'units', '1'});
    netcdf_endDef (nc);
    netcdf_putVar (nc, vx, x);
    netcdf_putVar (nc, vy, y);
    % Blocks of rows of Qr, about a million values each: the file's rows are y.
    [ny, nx] = size (Qr);
    pas = max (1, floor (2^20 / nx));
    for j = 1:pas:ny
      fin = min (ny, j + pas - 1);
      netcdf_putVar (nc, vq, [0 j-1], [nx fin-j+1], double (Qr(j:fin, :)).');
    end
    ouvert = false;
    netcdf_close (nc);
    verifier_cible (chemin);
    [etat, message] = rename (temporaire, chemin);
    if (etat != 0)
      refuser (sprintf ('Impossible de renommer le fichier ecrit en %s : %s !', chemin, message));
    end
    ecrit = true;
  unwind_protect_cleanup
    if (ouvert)
      netcdf_close (nc);
    end
    if (! ecrit && exist (temporaire, 'file'))
      delete (temporaire);
    end
  end_unwind_protect
end

function nettoyer_restes (dossier, prefixe)
  % Removes the temporary files beside the target whose writer, of this host, is gone.
  if (isempty (dossier))
    dossier = '.';
  end
  for f = dir (dossier)'
    if (! strncmp (f.name, prefixe, numel (prefixe)) || f.isdir)
      continue;
    end
    pid = strtok (f.name(numel (prefixe)+1:end), '-');
    if (isempty (pid) || ! all (isdigit (pid)))
      continue;
    end
    [err, ~] = kill (str2double (pid), 0);
    if (err != 0 && errno () == errno ('ESRCH'))
      delete (fullfile (dossier, f.name));
    end
  end
end

function v = definir (nc, nom, dimensions, attributs)
  v = netcdf_defVar (nc, nom, 'double', dimensions);
  netcdf_defVarFill (nc, v, true, 0);
  for k = 1:rows (attributs)
    netcdf_putAtt (nc, v, attributs{k, 1}, attributs{k, 2});
  end
end
