%INTEGRER_CHAMP  Fractional integration of order H of a field or of a stack of fields.
%
%   I = integrer_champ(champ, H [, dx [, periodique]])
%
%   The field's 2-D discrete Fourier transform is multiplied by |k|^-H on every
%   mode but k = 0, whose value (the mean) is kept, and transformed back: for
%   H > 0 the field is smoothed and its power spectrum steepened by 2H (beta + 2H),
%   for H < 0 it is roughened. Integrating by H then by -H gives back the field to
%   rounding; H = 0 returns the field itself. k is the wavenumber in cycles per
%   unit of length: |k| = sqrt(kx^2 + ky^2), kx = n / (N dx) with n the signed
%   index of the mode on an axis of period N, so that I scales as dx^H.
%
%   Borders:
%     periodique = 1: the field is one period of a periodic field (its last row
%       and column are not repeated); the transform is that of its ny x nx nodes,
%       fastest when ny and nx have no large prime factor.
%     periodique = 0 (default): the field is extended by its mirror images about
%       its border rows and columns, the border nodes not repeated, to a period of
%       2(ny - 1) x 2(nx - 1) nodes (8192 x 8192 for 4097 x 4097), integrated, and
%       its own ny x nx nodes kept. The extension has no jump at the borders, so
%       nothing wraps from one side to the other and no ringing appears there; the
%       integrated field has a zero normal derivative at the borders, as a field
%       reflected about them would. The mean kept is the extension's: the field's
%       mean with the border rows and columns weighing one half.
%       The extension's transform is real and even: it is computed on the field's
%       own nodes (the 2-D type-I cosine transform), with no array of the period.
%   Both go through real transforms (a cosine transform of n values by a complex
%   one of n - 1 values carrying two columns or rows; the periodic field's half
%   spectrum), half the work of complex transforms: they agree with the complex
%   transform of the whole period to about 1e-13 of the field's largest value,
%   not to the byte (the earlier complex route's results are not reproduced).
%   Each 1-D transform is the same computation on every thread, so the result has
%   the same bytes at every CASCADE_THREADS and on CASCADE_CHEMIN=simple.
%
%   Inputs ([] gives the default):
%     champ       ny x nx or ny x nx x M real double, ny, nx >= 2, every value
%                 finite; each realisation of a stack is integrated on its own.
%     H           order of integration, -1 < H < 1.
%     dx          grid step (scalar > 0, default 1).
%     periodique  0 or 1 (default 0): the border treatment above.
%
%   Output:
%     I           ny x nx (or ny x nx x M), the integrated field (or fields).
%
%   Example:
%     setenv('CASCADE_GRAINE', '42');
%     Qr = simuler_cascade(1, 1, 1/256, 1/256, 1, [0 0.1 1], 2, 0);
%     I = integrer_champ(Qr, 0.4, 1/256);
%     [~, ~, ~, ~, ~, ~, ~, ~, b0] = analyser_champ(Qr, 1/256);
%     [~, ~, ~, ~, ~, ~, ~, ~, b1] = analyser_champ(I - min(I(:)), 1/256);
%     b1(1) - b0(1)   % about 2 H = 0.8
%
%   Errors arrive as "integrer_champ: <message>", identifier cascade:integrer_champ.
%
%   See also ANALYSER_CHAMP, SIMULER_CASCADE.
