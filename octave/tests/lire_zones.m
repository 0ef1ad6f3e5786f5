function [zones, entete] = lire_zones (Z)
  % Reads a zone list in Octave: entete = [n_zones n_formes n_ellipses n_profils
  % n_shapers]; one struct per zone block. Errors when the blocks do not fill Z.
  octets = typecast (Z(1), 'uint8');
  entete = [double(octets(1:4)), double(typecast(octets(5:8), 'int32'))];
  zones = struct ('n_points', {}, 'parent', {}, 'vide', {}, 'x', {}, 'y', {}, ...
                  'motif', {}, 'angle', {}, 'code', {}, 'donnees', {}, ...
                  'type_loi', {}, 'loi', {});
  p = 2;
  for k = 1:entete(1)
    o = typecast (Z(p), 'uint8');
    longueur = double (typecast (o(1:4), 'int32'));
    n = double (typecast (o(5:6), 'uint16'));
    z.n_points = n;
    z.parent = double (typecast (o(7), 'int8'));
    z.vide = double (o(8));
    z.x = Z(p+1:p+n);
    z.y = Z(p+n+1:p+2*n);
    o = typecast (Z(p+2*n+1), 'uint8');
    z.motif = double (o(1));
    z.angle = double (o(2));
    z.code = double (typecast (o(3:4), 'uint16'));
    h = double (typecast (o(5:8), 'int32'));
    z.donnees = Z(p+2*n+2:p+2*n+1+h);
    z.type_loi = Z(p+2*n+2+h);
    z.loi = Z(p+2*n+3+h:p+2*n+5+h);
    if (longueur != 6 + 2*n + h)
      error ('lire_zones: block %d has length %d, expected %d', k, longueur, 6 + 2*n + h);
    end
    zones(end+1) = z;
    p += longueur;
  end
  if (p != numel (Z) + 1)
    error ('lire_zones: the blocks end at %d in a list of %d doubles', p - 1, numel (Z));
  end
end
