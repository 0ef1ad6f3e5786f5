%THEORIE_CASCADE  Exact statistics of the field a simulation makes.
%
%   [K, lambda, moments, qD, qs, gamma, c, universel, normalisation, facteur, ...
%    xi, beta, xi_haar] = ...
%       theorie_cascade(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, ...
%                       angle, forme [, q [, n_echantillons [, H]]])
%   [...] = theorie_cascade(Z, r_min [, q [, n_echantillons [, H]]])
%
%   The first form takes the inputs of simuler_cascade, the shape data included
%   ([] for motifs 1 to 4), and gives the statistics of the field Qr exactly as
%   simuler_cascade makes it: the product of the multipliers of the pulses that
%   cover a node (W^p for the shapers, p the profile), divided by r_min^L. The
%   second form gives them for each zone of a zone list Z, one row per zone.
%
%   The simulation divides every motif's field by r_min^L, the exponent of the
%   disc, so only the disc and the shapers give a field of mean 1 as r_min goes
%   to 0; any other motif covers a point lambda/densite times as often as the
%   disc and its mean scales as r_min^(-K(1)), K(1) = (lambda - densite)(E[W]-1).
%
%   Law 4 (log-stable) has E[W^q] = exp(C*(q^alpha - q)/(alpha - 1)) for q >= 0
%   (exp(C*q*log(q)) at alpha = 1; infinite for q < 0 unless alpha = 2), so that
%   at fixed C1 a growing densite brings Kn(q) to C1/(alpha - 1)*(q^alpha - q).
%
%   Inputs:
%     x_max .. forme  as simuler_cascade (its inputs 1 to 9, checked with its
%             messages); dx does not enter: the moments hold at every node.
%     Z       1 x L zone list (third output of simuler_cascade, zoomer_cascade or
%             composer_zones).
%     q       vector of finite orders; default [0 0.5 1 1.5 2 2.5 3].
%     n_echantillons  number of independent squares of side 1 (the largest
%             pulse) the ensemble covers: realisations x x_max x y_max; default
%             x_max*y_max (one realisation) in the first form, 1 in the second.
%     H       order of the fractional integration of the field (integrer_champ):
%             phi has the spectrum of Qr times |k|^-H; -1 < H < 1, [] or
%             default 0 (the conservative field). Enters xi, beta and xi_haar only.
%
%   Outputs (one row per zone in the second form; nq = numel(q)):
%     K          1 x nq, the moment scaling function of the field:
%                E[Qr^q] ∝ r_min^(-K(q)) as r_min -> 0,
%                K(q) = (4*densite/pi)*J(q) + q*L, J(q) the integral over the
%                footprint of a pulse of size 1 of E[W^(q*p)] - 1 (p = 1 for a
%                multiplicative motif, the profile for a shaper), with
%                E[W^q] = exp(q*mu + q^2*sigma2/2), (Temp+1)^q/(q*Temp+1) or W0^q.
%     lambda     mean number of pulses per unit of ln(1/r) that cover a point:
%                4*densite*area/pi (densite for the disc and the shapers,
%                4/pi times it for the square, twice less for the turned one).
%     moments    1 x nq, the exact E[Qr^q] at any node of the simulation of the
%                first form, with its N candidates each covering the node with
%                probability p: (1 - p + p*E[W^q])^N / r_min^(q*L) (for a
%                shaper, E[W^q] averaged over the profile). Second form:
%                r_min^(-K(q)).
%     qD         order beyond which moments of box averages of the field
%                divided by its mean diverge: Kn(qD) = 2*(qD - 1), Kn(q) =
%                K(q) - q*K(1); 1 when Kn'(1) >= 2, Inf when there is none.
%     qs         order beyond which an ensemble of n_echantillons squares
%                cannot estimate the moments: c(gamma(qs)) = 2 + Ds,
%                Ds = log(n_echantillons)/log(1/r_min); Inf when never reached.
%     gamma      1 x nq, the singularity of order q, gamma(q) = Kn'(q).
%     c          1 x nq, its codimension c(gamma(q)) = q*gamma(q) - Kn(q) (the
%                Legendre transform of Kn).
%     universel  1 x 2, [alpha C1]: alpha = 2 for law 1, the law's alpha for
%                law 4 (NaN otherwise) and
%                C1 = Kn'(1), the codimension of the mean singularity.
%     normalisation  1 x 2, [L K] of the law: the field is divided by r_min^L;
%                K = -densite*(E[W^2] - 1) bounds the growth of the raw second
%                moment at a point, E[prod W^2] ~ r_min^K; K < -1 raises the
%                convergence warning: the second moment then grows faster than
%                1/r_min and the field's variance is dominated by rare nodes.
%     facteur    the factor r_min^(L - K(1)) by which to divide the field of a
%                zoom down to r_min (which zoomer_cascade leaves unnormalised)
%                to bring its mean to 1, zone by zone. It holds when the
%                simulation zoomed into had a grid step dx at most its r_min: a
%                coarser grid drops the pulses whose support reaches none of its
%                nodes, and the zoom, which keeps only the draws it is given,
%                then lacks them and has a higher mean.
%     xi         1 x nq, the structure-function exponents of phi, the field
%                integrated by H: E[|phi(x + l) - phi(x)|^q] ∝ l^xi(q),
%                xi(q) = q*H - Kn(q), Kn the K of the field divided by its mean
%                (Kn(q) = K(q) - q*K(1), K itself for the disc and the shapers).
%                Increments scale so only for 0 < H < 1 (for H <= 0 the
%                smallest scales dominate them): NaN outside.
%     beta       the spectral slope of phi, E(k) ∝ k^-beta, beta = 1 + 2*H - Kn(2).
%     xi_haar    1 x nq, the exponents of phi's Haar fluctuations at scale l,
%                E[|Delta phi_l|^q] ∝ l^xi(q): the same q*H - Kn(q), valid over
%                the whole range -1 < H < 1 (see analyser_champ).
%
%   Footprint areas are exact for the squares, the disc and ellipses within the
%   pulse's square support; outlines and clipped ellipses are integrated by
%   columns (their crossings exact), and turned ones averaged over 90 angles.
%   A long outline, whose crossings would pass 32 per column plus 256 per point
%   (self-crossing scribbles of thousands of points), takes fewer columns, about
%   48 crossings per point, so that it costs about a simulation of the same
%   shape; turned, it is integrated once with each point weighted by the share
%   of turns that keep it in the support, which is the exact angle average.
%   Its area then has a standard error of h*sqrt(sum of (L(k+1) - L(k))^2/12)
%   over the columns' covered lengths L at spacing h: about 1e-4 for 2000
%   points and 8e-4 for 40000 (relative 2e-3), against 1e-5 or better for
%   short outlines. A profile of more than 513 samples is integrated through
%   4096 bins of its values, to about 1e-9 relative.
%
%   Example:
%     [K, lambda, m] = theorie_cascade(4, 4, 0.01, 1/64, 1, [0 0.1 1], 2, 0, [], [1 2])
%     [Qr, T, Z] = simuler_cascade(4, 4, 0.01, 1/64, 1, [0 0.1 1], 2, 0);
%     [mean(Qr(:)) mean(Qr(:).^2)] ./ m            % both near 1
%     [~, ~, ~, ~, ~, ~, ~, ~, ~, f] = theorie_cascade(Z, 0.002);
%     [~, ~, ~, ~, ~, ~, ~, ~, ~, ~, xi, beta] = theorie_cascade(Z, 0.01, [1 2], 1, 0.3)
%
%   Errors arrive as "theorie_cascade: <message>", identifier cascade:theorie_cascade.
%
%   See also SIMULER_CASCADE, ZOOMER_CASCADE.
