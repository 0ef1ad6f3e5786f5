%TRACER_SPLINE  Sample a closed spline outline as a curve, for drawing.
%
%   C = tracer_spline(contour, k)
%
%   Computes the cubic spline through the outline's points exactly as the other
%   plug-ins see it (pulse outlines, zone outlines, cutting outlines) and samples
%   each segment at k evenly spaced parameter values.
%
%   Inputs:
%     contour  N x 2 double, N >= 4, all finite: outline points [x y]; the last
%              point should repeat the first (the points are used unchanged).
%              Three points give no finite spline and are refused.
%     k        samples per segment, the first element of a double array; a value
%              above 1 is truncated toward zero, anything else (<= 1, -Inf and NaN
%              included) gives 1, and so does an empty k. Inf, or a k whose curve
%              would pass 2147483647 rows, is refused as too large.
%
%   Output:
%     C        (k*(N-1) + 1) x 2 double: row i*k + s + 1 is segment i at parameter
%              s/k (s = 0..k-1); rows 1, k+1, 2k+1, ... are the input points and the
%              last row repeats the first, closing the curve.
%
%   Example:
%     contour = [1 0; 0 1; -1 0; 0 -1; 1 0];
%     C = tracer_spline(contour, 16);    % 65 x 2
%     % plot(C(:, 1), C(:, 2)) where a graphics toolkit is available
%
%   Errors arrive as "tracer_spline: <message>", identifier cascade:tracer_spline.
%
%   See also MASQUER_IMAGE, COMPOSER_ZONES.
