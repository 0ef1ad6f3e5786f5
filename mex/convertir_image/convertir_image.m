%CONVERTIR_IMAGE  Convert a field to an 8-bit grey image, or measure a grey range.
%
%   G = convertir_image(Q)                       stretch onto 0..255
%   G = convertir_image(Q, lo, hi)               stretch onto lo..hi
%   [gmin, gmax] = convertir_image(X, G, cadre)  grey range inside a zoom frame
%
%   The stretch maps the field's minimum to lo and its maximum to about hi,
%   linearly: g = fix((v - min)*scale + lo), keeping the low 8 bits (it truncates,
%   so the maximum may land one level below hi). With hi < lo the grey levels run
%   downwards. A constant field gives an image of zeros.
%
%   Inputs:
%     Q      M x N real double field (not empty).
%     lo, hi grey levels, the first element of each, truncated toward zero and
%            reduced to their low 8 bits (300 gives 44, -1 gives 255). A value
%            that is not finite (NaN, Inf, -Inf) gives level 0, as a grey level
%            that is not a number does in the stretch.
%     X      any array, not used (the range mode is chosen by the argument counts).
%     G      M x N uint8 grey image.
%     cadre  1x4 or 4x1: [first column, first row, number of columns, number of
%            rows], counted from 0 and truncated toward zero; it must lie inside G
%            (a value that is not finite names no element and is refused).
%
%   Outputs:
%     G           M x N uint8 grey image, same shape as Q.
%     gmin, gmax  1x1 double: the smallest and largest grey level of G inside the
%                 frame (whole numbers 0..255).
%
%   Example:
%     G = convertir_image([2 4 3])                 % uint8 [0 255 127]
%     G = convertir_image([2 4 3], 10, 20)         % uint8 [10 20 15]
%     [lo, hi] = convertir_image([], G, [0 0 3 1]) % 10, 20
%     imwrite(convertir_image(rand(64)), 'champ.png');
%
%   Errors arrive as "convertir_image: <message>", identifier cascade:convertir_image.
%
%   See also SIMULER_CASCADE, ZOOMER_CASCADE.
