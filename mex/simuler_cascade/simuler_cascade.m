%SIMULER_CASCADE  Simulate a compound Poisson cascade field over a rectangle.
%
%   [Qr, T, Z] = simuler_cascade(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle)
%   [Qr, T, Z] = simuler_cascade(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle, forme)
%   [Qr, T, Z, x, y] = simuler_cascade(...)
%
%   Draws a Poisson cloud of pulses over the domain [0, x_max] x [0, y_max], with
%   sizes r in [r_min, 1) (scale density proportional to r^-3), gives each pulse a
%   random multiplier W from the chosen law, and multiplies, at every grid node, the
%   multipliers of the pulses whose shape covers it. Shaper pulses (motifs 3, 4, 8)
%   raise W to a radial profile value instead. The field is divided by r_min^L, its
%   expected growth, so that its mean stays near 1.
%
%   Inputs (all double; every value read must be finite, NaN and Inf are refused):
%     x_max, y_max    1x1, > 0: width and height of the domain.
%     r_min           1x1, 0 < r_min < 1: smallest pulse size (a diameter).
%     dx              1x1, > 0, finite: grid step; node (i, j) sits at (i*dx, j*dx).
%     type_loi        1x1, integer 1..4 (truncated toward zero): multiplier law
%                       1  log-normal,  W = exp(mu + sqrt(sigma2)*G), G ~ N(0, 1)
%                       2  W = (Temp + 1)*U^Temp, U uniform on [0, 1)
%                       3  constant,    W = W0
%                       4  log-stable,  W = exp(Y), Y alpha-stable totally skewed
%                          to the left: E[W^q] = exp(C*(q^alpha - q)/(alpha - 1)),
%                          exp(C*q*log(q)) at alpha = 1, for every q >= 0, so that
%                          E[W] = 1; drawn by the Chambers-Mallows-Stuck method
%                          from two uniforms per pulse (within 1e-8 of alpha = 1,
%                          at alpha = 1)
%     parametres_loi  1x3 or 3x1: [a, b, densite]
%                       law 1: [mu, sigma2, densite], mu finite, sigma2 >= 0
%                              and finite
%                       law 2: [Temp, (ignored), densite], Temp > 0 and finite
%                       law 3: [W0, (ignored), densite], 0 <= W0 < 1
%                       law 4: [alpha, C, densite], 0 < alpha <= 2, C >= 0
%                              and finite
%                     densite > 0 scales the number of pulses. The ignored value
%                     may be anything, NaN included.
%     motif           1x1, integer 1..8: pulse shape
%                       1 square   2 disc   3 shaper, squared cosine
%                       4 shaper, exponential bump   5 polygon   6 closed spline
%                       7 ellipse  8 shaper with a sampled profile
%     angle           1x1, 0 or 1: 1 turns each pulse by its own random angle.
%     forme           shape data, required for motifs 5 to 8, ignored otherwise:
%                       motif 5: Mx2 outline points [x y], M >= 3, all finite,
%                                relative to the pulse centre in units of the
%                                pulse size
%                       motif 6: Mx2 outline points, M >= 4 (three give no
%                                finite spline), all finite; the outline is closed
%                                (last point set to the first) on a private copy
%                       motif 7: [demi_grand_axe, distance_foyer, angle_ellipse],
%                                all three finite (units of the pulse size; the
%                                angle in radians is used when angle is 0); values
%                                beyond the third are ignored
%                       motif 8: vector of n >= 2 finite profile samples, from the
%                                centre (first) to the edge at distance r/2 (last)
%
%   Outputs:
%     Qr  ny x nx double: the normalised field, nx = fix(x_max/dx) + 1 columns and
%         ny = fix(y_max/dx) + 1 rows; Qr(j+1, i+1) is the value at (i*dx, j*dx).
%     T   6 x n double: the draw matrix, one column per retained pulse:
%         rows 1..5 are x, y, r, W and the angle theta in [0, 2*pi); row 6 packs
%         the motif, angle flag, kernel code, zone index and shape index as raw
%         bytes (not a number: pass it back unchanged). Shaper draws come first.
%     Z   1 x L double: the zone list, one zone covering the whole domain, in packed
%         form (L = 7 for motifs 1 to 4, 7 + 2*M for motifs 5 and 6, 10 for motif 7,
%         7 + n for motif 8). Give T and Z together to zoomer_cascade,
%         composer_zones or pile_etats.
%     x   1 x nx double: node abscissae (0:nx-1)*dx (only with five outputs).
%     y   1 x ny double: node ordinates (0:ny-1)*dx (only with five outputs).
%
%   Example:
%     [Qr, T, Z] = simuler_cascade(1, 1, 0.01, 1/256, 1, [0 0.1 1], 2, 0);
%     size(Qr)     % 257 x 257
%     size(Z)      % 1 x 7
%     img = convertir_image(log(Qr));
%
%   Notes:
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
%     - When the law's convergence indicator is below -1 the warning
%       "La convergence n'est pas guarantie !" is issued (identifier
%       cascade:convergence: warning('off', 'cascade:convergence') silences it)
%       and the call goes on.
%     - Refused inputs raise an error "simuler_cascade: <message>" with the
%       identifier cascade:simuler_cascade, for example
%       "simuler_cascade: Loi inconnue !"; nothing is created.
%     - Values that are not finite. Those that fail one of the checks above
%       (positivity, ranges) end with that check's message: NaN or -Inf in x_max,
%       y_max, r_min, dx, densite, sigma2 or Temp, an infinite r_min or W0, NaN
%       in W0, and a law type, motif or angle that is not finite. An infinite
%       x_max or y_max is refused with the grid's limits ("La grille est trop
%       grande : ..."), an infinite densite with the pulse count ("Le nombre de
%       points a tirer est trop grand : ..."). The others are refused at their
%       input's place with:
%         "dx doit etre fini !"
%         "Le parametre mu doit etre fini !"                 (law 1)
%         "Le parametre sigma2 doit etre fini !"             (law 1)
%         "Le parametre Temp doit etre fini !"               (law 2)
%         "Le parametre C doit etre fini !"                  (law 4)
%         "Les valeurs de l'ellipse doivent etre finies !"   (motif 7)
%         "Les points du shaper doivent etre finis !"        (motif 8)
%       and an outline point that is not finite (motifs 5 and 6) with
%       "Le contour contient des points non finis (NaN ou Inf) !".
%
%   See also ZOOMER_CASCADE, COMPOSER_ZONES, CONVERTIR_IMAGE, PILE_ETATS.
