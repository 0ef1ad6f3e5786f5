%ANALYSER_CHAMP  Scaling estimators of a positive field or of a stack of fields.
%
%   [K, erreur_K, M, l, K_eta, alpha_C1, k, E, beta, densites, bornes, ...
%    S_haar, xi_haar, S_increments, xi_increments, H] = ...
%       analyser_champ(champ, dx [, ordres [, cotes [, plage [, eta [, q_dtm ...
%                      [, plage_spectre [, axe [, H]]]]]]]])
%
%   Trace moments: for each box side l, the field is summed over disjoint square
%   boxes tiled from node (1, 1) (rows and columns left over are not used, and a
%   box holding a NaN is left out), each box divided by the mean of its side's
%   boxes, and M(q, l) is the mean of that ratio to the power q. K(q) is the slope
%   of log M(q, l) against log(1/l) over the sides of the fit range. The double
%   trace moments K(q_dtm, eta) are those of the field raised to eta, and
%   log K(q_dtm, eta) = alpha log(eta) + log(C1 (q_dtm^alpha - q_dtm) / (alpha - 1))
%   fitted over every eta gives alpha and C1. E(k) is the angle-integrated power
%   spectrum: the sum of |F|^2 / (ny nx)^2 over the modes whose wavenumber rounds
%   to k = n / (N dx), n = 1 .. N/2, divided by the ring width 1 / (N dx), on the
%   first rows and columns whose counts have no prime factor above 5 (N the smaller
%   of the two), the mean removed and NaN nodes taken as the mean. E(k) ~ k^-beta;
%   a conservative cascade has beta = 1 - K(2) (2-D independent noise: beta = -1).
%   For a stack (ny x nx x M), every realisation is divided by its own means; M and
%   E are taken over all realisations. The error of K is the jackknife's: K refitted
%   from the moments of the stack less each realisation in turn, sqrt((M-1)/M times
%   the sum of their squared departures from their mean); the other errors are the
%   standard errors of the M realisations' own estimates. With one field, every
%   error is that of the fitted line.
%   Fluctuations (of the field itself, any sign). The Haar fluctuation at the box
%   side l: in each box of the tiling above (NaN boxes left out), the mean over
%   its right half minus the mean over its left half, and the mean over its lower
%   half minus the mean over its upper half (halves of l x floor(l/2) nodes, the
%   middle column or row left out for an odd side; none at l = 1): two
%   fluctuations per box. The increment at the lag l: champ(i, j + l) -
%   champ(i, j) and champ(i + l, j) - champ(i, j) at every node where both are
%   finite. S(q, l) is the mean of |fluctuation|^q and xi(q) its slope against
%   log(l) over the sides of the fit range, with errors as for K. A field whose
%   flux (conservative, K(1) = 0) is integrated by H has xi(q) = q*H - K(q): the
%   Haar fluctuations follow it for -1 < H < 1, the increments only for
%   0 < H < 1 (for H <= 0 they stop scaling, xi near 0). H is xi(1) of the Haar
%   fluctuations. On cascades integrated by integrer_champ (8 fields of 513^2,
%   laws 1 to 3 on the disc, the default range) H comes out 0.03 to 0.06 low
%   (-0.035 for 0, 0.263 for 0.3, 0.544 for 0.6: the table in doc/analyse.md),
%   where on Gaussian fields of known H it agrees within 0.005, and xi(q) falls
%   further short as q grows; the increments lean high at the smallest lags
%   (0.33 for 0.3).
%   The flux. By default the field is the flux: K, M, K_eta, alpha_C1, the
%   distributions and 1 - K(2) are its own, and it must be non-negative. With
%   the input H, the field may take any sign (every value finite) and the flux is
%   |integrer_champ(champ, -H, dx)| of each realisation (the mirrored border, the
%   mean kept: exactly the flux of a field made by integrer_champ(flux, H, dx));
%   H NaN differentiates by the H estimated above. K, M, K_eta, alpha_C1 (C1 and
%   alpha of the flux), the distributions are then the flux's, the spectrum and
%   the fluctuations the field's, and the third value of beta is 1 + 2H - K(2).
%   The box sums of a side are made from those of the largest smaller side that
%   divides it, and a ratio x to the power q is exp(q log(x)). A call computes only
%   what its outputs need (with four outputs or fewer: no double trace moments,
%   spectrum or distributions; with eleven or fewer no fluctuations unless H is
%   NaN), with the same values as a call asking for more.
%
%   Inputs ([] gives the default):
%     champ    ny x nx or ny x nx x M real double, ny, nx >= 2: values finite and
%              >= 0, NaN for nodes outside the region of interest or missing.
%     dx       grid step (scalar > 0): the box side l is its node count times dx.
%     ordres   vector of finite orders q (default [0.5 1 1.5 2 2.5 3]).
%     cotes    box sides in nodes, integers from 1 to min(ny, nx), at least two
%              different (default 1, 2, 4, ... up to min(ny, nx)).
%     plage    [l_min l_max], 0 < l_min < l_max: the sides fitted. Default: the
%              rule of ajuster_cascade's fit, from 4*dx to 1/16 of the field's
%              smaller side, min(ny, nx)*dx (the smallest sides are blurred by the
%              grid, the largest hold too few boxes); every side when that range
%              holds fewer than two of them (a field under 64 nodes a side).
%     eta      eta values of the double trace moments, each > 0 (default
%              10.^(-1 : 0.25 : 0); up to 10^0.5 before, which biased alpha
%              by the large eta: see the double trace moments in
%              doc/analyse_appels.md).
%     q_dtm    order of the double trace moments, > 0 and not 1 (default 1.5).
%     plage_spectre  [k_min k_max], 0 <= k_min < k_max: the wavenumbers of the
%              spectrum's fit (default 1/l_max <= k <= 1/l_min of plage).
%     axe      the axis of the realisations of a stack: 3 for ny x nx x M (the
%              default), 1 for M x ny x nx (the order of row-major libraries). A
%              3-D array read along axis 3 whose first dimension is smaller than
%              the two others draws the warning (identifier cascade:ordre_pile)
%                "La premiere dimension du champ est plus petite que les deux
%                 autres : elle est lue comme une pile ny x nx x M (une pile
%                 M x ny x nx se donne avec axe = 1) !"
%     H        the order by which the field is fractionally differentiated into
%              its flux, -1 < H < 1, or NaN for the H of the Haar fluctuations
%              (default [] or 0: the field is the flux). See "The flux" above.
%
%   Outputs:
%     K         nq x 1, K(q) for each order.
%     erreur_K  nq x 1, its standard error.
%     M         nq x nl, the trace moments M(q, l).
%     l         1 x nl, the box sides in units of dx's length.
%     K_eta     1 x neta, K(q_dtm, eta).
%     alpha_C1  1 x 4, [alpha, error of alpha, C1, error of C1] (NaN when a
%               K(q_dtm, eta) is not positive, as for a constant field).
%     k         1 x nk, the wavenumbers (cycles per unit of length).
%     E         1 x nk, the spectrum E(k).
%     beta      1 x 3, [beta, its error, 1 - K(2) from the trace moments].
%     densites  nc x nl, the probability density of log(box / mean) for each side,
%               over the classes of bornes (boxes of ratio 0 are not counted).
%     bornes    1 x (nc + 1), the class edges, common to every side: the range at
%               the smallest side in 50 classes (values beyond it in the end classes).
%     S_haar    nq x nl, the moments S(q, l) of the Haar fluctuations (NaN at l = 1).
%     xi_haar   nq x 2, [xi(q), its error] of the Haar fluctuations.
%     S_increments   nq x nl, the moments of the increments at the lags l.
%     xi_increments  nq x 2, [xi(q), its error] of the increments.
%     H         1 x 2, [H, its error]: xi(1) of the Haar fluctuations.
%
%   Example:
%     setenv('CASCADE_GRAINE', '42');
%     [Qr, T, Z] = simuler_cascade(1, 1, 1/256, 1/256, 1, [0 0.1 1], 2, 0);
%     [K, erreur_K] = analyser_champ(Qr, 1/256, [1 2 3]);   % K(1) is 0 to rounding
%     unsetenv('CASCADE_GRAINE');
%
%   What cannot be estimated. A realisation of a stack without a positive value
%   (zero or NaN at every node: an all-zero realisation would make every pooled
%   moment NaN) is left out, with the warning (identifier
%   cascade:realisations_nulles, which may be silenced)
%     "Realisations sans valeur positive (nulles ou NaN partout) laissees de
%      cote : <n> sur <M> !"
%   and the stack is analysed as the stack of the others. A field, or a stack,
%   without any positive value is refused:
%     "Le champ n'a aucune valeur positive (nul ou NaN partout) : rien n'est
%      estimable !"
%   and so is an order whose K has fewer than two finite moments over the sides
%   of the fit range (moments beyond the doubles, as for q = 1e6, or too many NaN
%   boxes):
%     "K(q) n'est pas estimable a un des ordres demandes (moments infinis ou hors
%      des reels representables, ou moins de deux cotes de boites utilisables) !"
%   A field of extreme magnitude (largest value beyond 2^64 or below 2^-64) is
%   read divided by a power of two, which changes no ratio: K, M and the
%   distributions are those of the field (to the bit for a field times a power
%   of two), and E is given in the field's own units (Inf where it lies beyond
%   the doubles, as for 1e300*champ). A dx so large that l or the ring width
%   leave the doubles (dx = 1e308) gives Inf in l and E, 0 in k, and the fits
%   are made in logarithms: K, alpha, C1 and beta are those of any dx.
%
%   Cost. The error of K over a stack takes time linear in M: the moments of the
%   stack less each realisation come from sums of the realisations before it and
%   after it.
%
%   Errors arrive as "analyser_champ: <message>", identifier cascade:analyser_champ.
%
%   See also SIMULER_CASCADE, ZOOMER_CASCADE.
