function test_graines ()
  % Seeds on the real Octave modules: a call seeded through CASCADE_GRAINE gives the
  % same bytes after any other call; a clock-seeded call keeps the Gaussian value that
  % law 1 carries from call to call.
  ancienne = getenv ('CASCADE_GRAINE');
  section (@simulation_semee, 'seeds: seeded simulation after other calls');
  section (@zoom_seme, 'seeds: seeded zoom after other calls');
  section (@horloge, 'seeds: the clock keeps the Gaussian value');
  if (isempty (ancienne))
    unsetenv ('CASCADE_GRAINE');
  else
    setenv ('CASCADE_GRAINE', ancienne);
  end
end

% Law 1 over 1.5 x 1 with pulses from 0.1: 133 pulses for the seed 2024, an odd count,
% so that the same call twice in a row starts once without and once with a Gaussian
% value waiting.
function a = loi_1 ()
  a = {1.5, 1, 0.1, 0.05, 1, [0 0.1 1], 2, 0};
end

function b = octets (sorties)
  b = cellfun (@(v) typecast (v(:), 'uint8'), sorties, 'UniformOutput', false);
end

function s = semee (graine, nom, varargin)
  setenv ('CASCADE_GRAINE', graine);
  s = cell (1, 3);
  evalc ('[s{:}] = feval (nom, varargin{:});');
  unsetenv ('CASCADE_GRAINE');
end

function simulation_semee ()
  args = loi_1 ();
  a = semee ('2024', 'simuler_cascade', args{:});
  verifier_egal (columns (a{2}), 133, 'the seeded case draws an odd number of pulses');
  b = semee ('2024', 'simuler_cascade', args{:});
  autre = {0.5, 1, 0.1, 0.05, 1, [-0.1 0.2 1], 7, 1, [0.5 0.2 0.3]};
  unsetenv ('CASCADE_GRAINE');
  [~, ~, ~] = simuler_cascade (autre{:});
  semee ('43', 'simuler_cascade', autre{:});
  c = semee ('2024', 'simuler_cascade', args{:});
  verifier (isequal (octets (b), octets (a)), 'the same seed right after itself: the same bytes');
  verifier (isequal (octets (c), octets (a)), 'the same seed after other law 1 calls: the same bytes');
end

function zoom_seme ()
  base = semee ('12', 'simuler_cascade', 1, 1, 0.2, 0.05, 1, [0 0.1 1], 2, 0);
  cadre = {[0.25 0.25 0.5 0.5], 0.025, 0.05, 0.2, base{2}, base{3}};
  setenv ('CASCADE_GRAINE', '31');
  a = cell (1, 3);
  texte = evalc ('[a{:}] = zoomer_cascade (cadre{:});');
  verifier_egal (texte, sprintf ('nombre de points tires : 79\n'), ...
                 'the seeded zoom draws an odd number of new pulses');
  b = semee ('31', 'zoomer_cascade', cadre{:});
  evalc ('[~, ~, ~] = zoomer_cascade (cadre{:});');
  semee ('5', 'zoomer_cascade', [0.1 0.1 0.25 0.25], 1/64, 0.02, 0.2, base{2}, base{3});
  c = semee ('31', 'zoomer_cascade', cadre{:});
  verifier (isequal (octets (b), octets (a)), 'the same zoom seed right after itself: the same bytes');
  verifier (isequal (octets (c), octets (a)), 'the same zoom seed after other zooms: the same bytes');
end

function horloge ()
  % After a seeded call that leaves a Gaussian value waiting, a clock-seeded call has
  % the pulses of the call seeded with its second and the multipliers one place later.
  args = loi_1 ();
  dans_la_seconde = false;
  for essai = 1:5
    % Away from a second's edge: the plug-ins' clock may tick a little after Octave's.
    pause (mod (1.15 - mod (time (), 1), 1));
    semee ('2024', 'simuler_cascade', args{:});
    t0 = floor (time ());
    [~, Th, ~] = simuler_cascade (args{:});
    dans_la_seconde = floor (time ()) == t0;
    if (dans_la_seconde)
      break;
    end
  end
  verifier (dans_la_seconde, 'a clock-seeded call within one second');
  s = semee (sprintf ('%d', t0), 'simuler_cascade', args{:});
  Ts = s{2};
  lignes = [1 2 3 5 6];
  verifier (isequal (size (Th), size (Ts)) && columns (Th) > 1, 'the same pulse count');
  verifier (isequal (typecast (Th(lignes, :)(:), 'uint8'), typecast (Ts(lignes, :)(:), 'uint8')), ...
            'the pulses of the call seeded with that second');
  verifier (isequal (Th(4, 2:end), Ts(4, 1:end-1)) && Th(4, 1) != Ts(4, 1), ...
            'the multipliers start with the value the previous call left');
end
