%COMPOSER_ZONES  Cut a simulation to an outline, or insert one simulation into another.
%
%   [Tc, Zc] = composer_zones(T, Z, contour)          cut mode
%   [Tr, Zr] = composer_zones(T1, Z1, Tc, Zc)         insertion mode
%
%   Edits simulations as sets of pulses; no field is computed and no random value
%   is drawn. Turn a result into a field with zoomer_cascade.
%
%   Cut mode keeps only the draws of (T, Z) whose centre lies inside the closed
%   spline through the outline's points, and makes that outline the boundary of the
%   simulation's base zone. Insertion mode removes from (T1, Z1) the draws whose
%   centre lies inside the base outline of (Tc, Zc), a cut result, and adds the
%   draws and zones of (Tc, Zc) as a region of the first simulation.
%
%   Inputs (all double):
%     T, T1, Tc   6 x N draw matrices (from simuler_cascade, zoomer_cascade or
%                 composer_zones).
%     Z, Z1, Zc   1 x L zone lists paired with them.
%     contour     M x 2 outline points [x y], M >= 4, all finite, in the
%                 simulation's coordinates; close it by repeating the first point
%                 as the last.
%
%   Outputs:
%     Tc, Tr  6 x n double: the kept (and added) draws, shaper draws first.
%     Zc, Zr  1 x K double: the zone list of the result. Zones left without draws
%             are removed (or kept empty when later zones lie inside them).
%
%   Example:
%     [Q1, T1, Z1] = simuler_cascade(1, 1, 0.05, 1/128, 1, [0 0.1 1], 2, 0);
%     [Q2, T2, Z2] = simuler_cascade(1, 1, 0.05, 1/128, 3, [0.5 0 1], 1, 1);
%     t = linspace(0, 2*pi, 13)';
%     contour = [0.5 + 0.3*cos(t), 0.5 + 0.3*sin(t)];
%     [Tc, Zc] = composer_zones(T2, Z2, contour);       % a disc cut from field 2
%     [Tr, Zr] = composer_zones(T1, Z1, Tc, Zc);        % inserted into field 1
%     [Q, T, Z] = zoomer_cascade([0 0 1 1], 1/256, 0.05, 0.05, Tr, Zr);
%
%   Notes:
%     - A cut result cannot be zoomed directly (zoomer_cascade refuses a list whose
%       zone 0 carries an outline): insert it into a simulation first.
%     - Insertion needs a second list made by the cut mode (zone 0 with an
%       outline); another list is refused.
%     - Cutting outlines of fewer than 4 points (three give no finite spline) or
%       with a NaN or Inf point are refused; inputs are never modified.
%     - Errors arrive as "composer_zones: <message>", identifier cascade:composer_zones.
%
%   See also ZOOMER_CASCADE, SIMULER_CASCADE, TRACER_SPLINE.
