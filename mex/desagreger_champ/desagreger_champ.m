%DESAGREGER_CHAMP  Downscale a coarse field: fine fields that keep its means.
%
%   F = desagreger_champ(C, D, facteur, type_loi, parametres_loi, motif, angle, forme, graine)
%   F = desagreger_champ(..., graine, conservation)
%   F = desagreger_champ(..., graine, conservation, poids)
%   F = desagreger_champ(..., graine, conservation, poids, r_max)
%   [F, parametres] = desagreger_champ(...)
%
%   Refines a coarse field that the toolbox did not make (radar, a model's output)
%   by an integer factor: each coarse cell becomes facteur x facteur fine cells whose
%   mean is the cell's value, and the variability below the coarse scale is that of
%   a cascade of the given law and motif. The pulses run from r_max down to the
%   fine cell side D/facteur and cross the cell borders, so that the small scales
%   are continuous from one coarse cell to the next.
%
%   How a fine field is made, for each time of C:
%     1. S, the normalised field of a seeded simulation whose grid nodes are the
%        fine cells' centres, with pulse sizes from D/facteur to r_max (the
%        simulation of the fine grid taken in units of r_max, as simuler_fenetre
%        draws it: the same pulses whatever the threads). A fine value is the
%        cascade's POINT value at the fine cell's centre, times the smooth
%        correction below; it is not a cell mean.
%     2. F0 = S .* poids (poids = 1 when absent).
%     3. F = F0 times a smooth positive field that carries the coarse values,
%        by the conservation mode:
%
%   conservation (default 'cellule'; also the codes 1, 2, 3):
%     'cellule'  F = F0 .* exp(h), h the tensor quadratic B-spline with one
%                coefficient v per coarse cell, centred at the cell's centre (the
%                outer ones held beyond the edges): the correction is positive and
%                its logarithm continuous, with a continuous gradient, across the
%                cell borders. v solves, for every wet cell,
%                mean(F0 .* exp(h) over the cell's block) = C(cell): from
%                v = A^-1 log(C / mean(F0 over the block)), each iteration adds
%                A^-1 r times a relaxation (1, halved whenever the largest |r|
%                grows), r the wet cells' log(C / their block's mean), A^-1 the
%                inverse of the splines' block means along each axis, until every
%                |r| is within 1e-12 (at most 300 iterations). Each block is then
%                multiplied by C over its mean, a factor within 1e-12 of 1 once
%                converged: the mean of every facteur x facteur block equals its
%                coarse cell to rounding, and no block border shows (unlike
%                dividing each block by its own mean, which leaves seams). The
%                correction is any positive value, so rough coarse fields (cells
%                tens of times their neighbours) are met as well.
%     'lisse'    F = F0z .* (K*Cz) ./ (K*F0z), K the box of side D (facteur fine
%                cells; facteur + 1 with halved end weights when facteur is even),
%                separable, truncated at the field's edges; Cz the coarse field
%                repeated over its blocks and F0z = F0, both 0 in missing cells,
%                F0z 0 in dry ones. No border shows; the means are kept locally,
%                not exactly: on seeded truths of law 1 with K(2) = 0.23 (a rough
%                coarse field), a block mean departs from its cell by 11-14 % in
%                median, 31-38 % at the 90th percentile, and the whole field's mean
%                by about 4 % (doc/desagregation.md); smoother coarse fields are
%                kept more closely.
%     'globale'  F = F0z .* (K*Cz) times one factor, so that the mean of F over the
%                known cells is the mean of the known cells of C.
%   In every mode a cell of 0 gives a block of zeros and a NaN cell a block of NaN.
%   A wet cell whose block of F0 is all 0 (law 3 with W0 = 0 can dry a whole block;
%   or zero weights) is given C .* poids / mean(poids) over the block, or C.
%
%   Inputs:
%     C          ny x nx, or ny x nx x T for T times, real double: values >= 0, NaN
%                for a missing cell. The field covers [0, nx*D] x [0, ny*D]; row j
%                is the ordinate, column i the abscissa, as simuler_cascade's Qr.
%     D          the coarse cell side (scalar > 0, finite), in domain units.
%     facteur    integer from 2 to 65536: F has (ny*facteur) x (nx*facteur) cells of
%                side D/facteur.
%     type_loi, parametres_loi, motif, angle, forme
%                the law and the pulse shape as simuler_cascade takes them (forme is
%                [] for motifs 1 to 4). parametres_loi = [] fits them from C (below).
%     graine     integer from 0 to 4294967295. The same seed always gives the same
%                bytes, on any thread count. Time t of a stack (t >= 2) draws with a
%                seed mixed from graine and t: every time has its own draws.
%     conservation  as above; [] gives 'cellule'.
%     poids      (ny*facteur) x (nx*facteur) finite weights >= 0 (climatology,
%                orography) multiplying S before conservation; [] for none.
%     r_max      the largest pulse (scalar > D/facteur), in domain units; default
%                16*D. Pulses up to D alone leave K(2) of F/C 12-18 % low, since the
%                edges of larger pulses inside a cell are part of the small scales;
%                16*D matches the truth. Larger pulses cost little: the candidates
%                grow with the field widened by r_max.
%
%   parametres_loi = []: the law is fitted from C as ajuster_cascade fits it: trace
%   moments of the known cells of C (every time a realisation) over the box sides
%   1, 2, 4, ... coarse cells up to r_max/4 (at least two sides), orders
%   [0.25 0.5 0.75 1.25 1.5], in units of r_max (dx = D/r_max), law 1 with
%   mu = -sigma2/2, densite held at 1 (the coarse scales tell the density apart
%   from the law's spread only weakly, and a drifting density makes the draw
%   larger without changing K). Using this law below D assumes that the field is scale
%   invariant with the same K(q) from r_max down to D/facteur: the fit sees scales
%   D to r_max/4 only, and the first octave of box sides tends to overestimate K.
%
%   Outputs:
%     F   (ny*facteur) x (nx*facteur), or x T for a stack, double; fine cell (I, J)
%         covers [(J-1), J]*D/facteur in ordinate and [(I-1), I]*D/facteur in
%         abscissa, within coarse cell (ceil(J/facteur), ceil(I/facteur)).
%     parametres  1 x 3 [a b densite], the law's parameters used: those given,
%         or those fitted from C (pass them back to make more members without
%         fitting again: the same bytes).
%
%   Example:
%     C = [1 2; 0 4];
%     F = desagreger_champ(C, 1, 8, 1, [-0.05 0.1 1], 2, 0, [], 7);
%     squeeze(mean(mean(reshape(F, 8, 2, 8, 2), 1), 3))   % C to rounding
%
%   Notes:
%     - Refused inputs raise an error "desagreger_champ: <message>" with the
%       identifier cascade:desagreger_champ; nothing is created. Besides the
%       messages of simuler_cascade for the law and the motif:
%         "Il faut de neuf a douze arguments en entree !"
%         "Il faut un ou deux arguments en sortie !"
%         "C doit etre une matrice reelle de doubles ny x nx ou une pile ny x nx x T !"
%         "Les valeurs de C doivent etre finies (NaN marque une cellule manquante) !"
%         "Les valeurs de C doivent etre positives ou nulles !"
%         "D doit etre un scalaire fini strictement positif !"
%         "facteur doit etre un entier de 2 a 65536 !"
%         "La grille fine est trop grande : nx*facteur et ny*facteur doivent rester sous 2147483647 !"
%         "graine doit etre un entier de 0 a 4294967295 !"
%         "conservation doit valoir 'cellule', 'lisse' ou 'globale' (ou 1, 2 ou 3) !"
%         "poids doit etre une matrice (ny*facteur) x (nx*facteur) de doubles, ou [] !"
%         "Les valeurs de poids doivent etre finies, positives ou nulles !"
%         "r_max doit etre un scalaire fini strictement superieur a D/facteur !"
%         "Le nombre de points a tirer est trop grand : il doit rester sous 2147483648 !"
%       and, when fitting, "Trop peu d'echelles grossieres pour ajuster la loi : il
%       faut au moins deux cotes de boites de 1 a r_max/(4*D) cellules dans C !" or
%       the fit's own refusal.
%     - The convergence warning of simuler_cascade is issued alike (for a fitted
%       law, once it is fitted).
%
%   See also SIMULER_FENETRE, AJUSTER_CASCADE, ANALYSER_CHAMP.
