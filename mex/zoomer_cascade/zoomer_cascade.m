%ZOOMER_CASCADE  Refine a frame of a cascade simulation down to a smaller scale.
%
%   [Qr, T, Z] = zoomer_cascade(cadre, dx, r_min, r_min_prec, T_prec, Z_prec)
%   [Qr, T, Z, x, y] = zoomer_cascade(...)
%
%   The frame becomes the new domain, with its lower-left corner as origin. The
%   pulses of the earlier simulation that still reach the new grid are kept (their
%   centres shifted into frame coordinates); new pulses with sizes in
%   [r_min, r_min_prec) are drawn zone by zone, each with its zone's law, motif and
%   density, and kept only inside their zone (and its enclosing zones) and outside
%   the zones nested in it. The field is then computed over the new grid from the
%   old and new pulses together. The results can be zoomed again.
%
%   Inputs (all double; every value read must be finite, NaN and Inf are refused):
%     cadre       1x4 or 4x1: [x_cadre, y_cadre, largeur, hauteur], lower-left
%                 corner and size of the frame in the coordinates of T_prec/Z_prec.
%     dx          1x1, > 0, finite: grid step of the new grid.
%     r_min       1x1, 0 < r_min <= r_min_prec: new smallest pulse size.
%     r_min_prec  1x1, 0 < r_min_prec < 1: smallest pulse size of the simulation
%                 being refined (largest size of the new pulses).
%     T_prec      6 x N: draw matrix of that simulation (from simuler_cascade,
%                 zoomer_cascade or composer_zones).
%     Z_prec      1 x L: its zone list.
%
%   Outputs:
%     Qr  ny x nx double: the field over the frame, nx = fix(largeur/dx) + 1 and
%         ny = fix(hauteur/dx) + 1; it is not divided by any normalisation.
%     T   6 x n double: the kept old draws and the new draws, shaper draws first.
%     Z   1 x K double: the zone list of the framed, refined simulation. Zones
%         that miss the frame or are left without pulses are removed.
%     x   1 x nx double: node abscissae (0:nx-1)*dx in frame coordinates (five
%         outputs only).
%     y   1 x ny double: node ordinates (0:ny-1)*dx (five outputs only).
%
%   Example:
%     [Q0, T0, Z0] = simuler_cascade(1, 1, 0.05, 1/128, 1, [0 0.1 1], 2, 0);
%     [Q1, T1, Z1] = zoomer_cascade([0.25 0.25 0.5 0.5], 1/256, 0.01, 0.05, T0, Z0);
%     [Q2, T2, Z2] = zoomer_cascade([0.1 0.1 0.25 0.25], 1/1024, 0.002, 0.01, T1, Z1);
%
%   Notes:
%     - The zone list does not hold the simulated domain, so a frame reaching
%       beyond it is not refused: the part of a frame outside the parent's domain
%       holds only the new small pulses (sizes in [r_min, r_min_prec)), as if the
%       parent had no pulse there.
%     - Seeds: the random generator is seeded from the clock (time(), whole
%       seconds) by the first call of each second; later calls within the same
%       second go on with the generator where the previous call left it, so every
%       call draws fresh pulses. To reproduce a realisation, set the environment
%       variable CASCADE_GRAINE to a decimal integer from 0 to 4294967295, e.g.
%       setenv('CASCADE_GRAINE', '42'): every call then seeds with that value (the
%       same pulses as a clock reading of that many seconds) until
%       unsetenv('CASCADE_GRAINE'). A seeded call also drops the Gaussian value
%       that law 1 carries from call to call, so its outputs depend on its inputs
%       and its seed alone, whatever ran before; a clock-seeded call keeps that
%       value. Any other value is refused with
%       "CASCADE_GRAINE doit etre un entier decimal de 0 a 4294967295 !".
%     - Each call prints one line "nombre de points tires : N", N the number of
%       new pulses.
%     - A zone list whose zone 0 carries an outline (the result of the cut mode of
%       composer_zones) is refused: a cut result is meant to be inserted into a
%       simulation first, with composer_zones(T1, Z1, Tcut, Zcut).
%     - A draw matrix or zone list that no simulation, zoom or composition could
%       have written is refused with a message; inputs are never modified.
%     - Values that are not finite: a corner of the frame that is not finite is
%       refused with "x_cadre et y_cadre doivent etre finis !", an infinite dx with
%       "dx doit etre fini !"; a size of the frame that is not finite, or a dx
%       that is not a number, leaves no grid ("Le cadre du zoom et dx ne donnent
%       pas une grille valide !"); r_min and r_min_prec that are not finite fail
%       their own checks.
%     - Errors arrive as "zoomer_cascade: <message>", identifier cascade:zoomer_cascade.
%
%   See also SIMULER_CASCADE, COMPOSER_ZONES.
