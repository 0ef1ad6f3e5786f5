%MASQUER_IMAGE  Cut out of an image the part inside a closed spline outline.
%
%   B = masquer_image(contour, A)
%
%   Returns the sub-matrix of A over the bounding box of the closed spline through
%   the outline's points, clipped to the image, with every element whose node lies
%   outside the outline set to 0. Outline coordinates are image indices counted
%   from 0, without scaling: column 1 is the row index, column 2 the column index.
%   Element A(i+1, j+1) is inside when node (i, j) is inside the outline (a node on
%   the outline counts as inside).
%
%   Inputs:
%     contour  N x 2 double, N >= 4, all finite: outline points [row col]; the
%              last point should repeat the first (the points are used
%              unchanged). Three points give no finite spline and are refused.
%     A        M x P real double image.
%
%   Output:
%     B        (i1 - i0) x (j1 - j0) double: rows i0..i1-1 and columns j0..j1-1
%              (0-based) of A, the box of the outline, with the elements outside
%              the outline set to 0. An outline that misses the image gives an
%              empty or a single-element result.
%
%   Example:
%     A = reshape(1:30, 5, 6);
%     contour = [3.2 0.6; 4.3 2.7; 2.6 4.4; 0.7 2.4; 3.2 0.6];
%     B = masquer_image(contour, A);     % 5 x 5
%
%   Errors arrive as "masquer_image: <message>", identifier cascade:masquer_image.
%
%   See also TRACER_SPLINE, COMPOSER_ZONES.
