function verifier_coherence (T, Z, description)
  % A draw matrix and its zone list agree: blocks fill the list, shape counts
  % match the zones, every draw names an existing zone of its own kind and shape
  % record, and the header's shaper count is the run of shaper draws at the head.
  try
    [zones, entete] = lire_zones (Z);
  catch err
    verifier (false, [description ': ' err.message]);
    return;
  end
  motifs = [zones.motif];
  verifier_egal (entete(2:4), [sum(motifs == 5 | motifs == 6), sum(motifs == 7), ...
                 sum(motifs == 8)], [description ': shape counts']);
  parents = [zones.parent];
  verifier (all (parents == -1 | (parents >= 0 & parents < (0:numel (zones) - 1))), ...
            [description ': parents precede their children']);
  ids = identifiants (T);
  verifier (rows (T) == 6 || isempty (T), [description ': six rows']);
  if (isempty (ids))
    verifier (entete(5) == 0, [description ': no shaper draw']);
    return;
  end
  zone_ok = ids(:, 4) >= 0 & ids(:, 4) < numel (zones);
  verifier (all (zone_ok), [description ': zone index of every draw']);
  if (! all (zone_ok))
    return;
  end
  z = ids(:, 4) + 1;
  verifier (isequal (ids(:, 1), reshape (motifs(z), [], 1)), [description ': draws carry their zone''s motif']);
  % Shape index k of a zone of a kind is its rank among the zones of that kind.
  rang = zeros (1, numel (zones));
  for classe = {[5 6], 7, 8}
    membres = ismember (motifs, classe{1});
    rang(membres) = 0:sum (membres) - 1;
  end
  attendu = reshape (rang(z), [], 1);
  attendu(ids(:, 1) <= 4) = 0;
  verifier (isequal (ids(:, 5), attendu), [description ': shape index of every draw']);
  shaper = ismember (ids(:, 1), [3 4 8]);
  verifier (entete(5) == sum (shaper) && all (shaper(1:entete(5))), ...
            [description ': shaper draws first, counted in the header']);
end
