%AJUSTER_CASCADE  Fit a law and its density to an observed field or stack of fields.
%
%   [parametres_loi, erreurs, residu, ordres, K_estime, K_ajuste, erreur_K, qD_qs, H] = ...
%       ajuster_cascade(champ, dx, type_loi, motif, angle, forme ...
%                       [, ordres [, fixes [, r_min [, plage [, mu_libre [, erreurs [, H]]]]]]])
%
%   Estimates K(q) from the trace moments of champ, as analyser_champ does over
%   the box sides 1, 2, 4, ... nodes within the fit range, and finds the law's
%   parameters and density whose theory (theorie_cascade) is closest to it in
%   weighted least squares, the weights 1/erreur_K^2. For a stack of three
%   fields or more the fit is then tested by generalised least squares on the
%   same orders (with erreurs = 0; by default against the bootstrap's
%   replicates, see the warning below): the residuals whitened by the
%   jackknife covariance of K across
%   the orders (K at neighbouring orders is strongly correlated), that
%   covariance shrunk toward its diagonal (its off-diagonal terms times 1 - g)
%   when the realisations are too few to estimate it, M - 1 < n + 2 for n
%   orders (g at least (n + 3 - M)/(n + 2)), or when it is near-singular (a
%   Cholesky pivot below 1e-10 of its diagonal term: g raised by steps of
%   0.05); residu is that fit's minimum per degree of freedom (its parameters,
%   which lean on the differences between orders where the estimates' bias
%   lies, are not returned). The trace moments see the
%   field divided by its mean, so the K fitted is Kn(q) = K(q) - q*K(1) of the
%   theory: for a multiplicative motif lambda*(E[W^q] - 1 - q*(E[W] - 1)),
%   lambda = 4*densite*area/pi. Law 1 fits sigma2 and densite with mu tied to
%   the normalisation, mu = -sigma2/2 (E[W] = 1), unless mu_libre; law 2 Temp
%   and densite; law 3 W0 and densite; law 4 alpha, C and densite. Orders 0 and 1 (where Kn is 0 for every
%   law) are left out, and so are the orders at or beyond min(qD, qs) of the
%   fitted law, qs for the squares of side 1 the data covers at r_min: the fit
%   is made again until that set no longer changes. A grid over the law's
%   parameters (densite solved for at each node) starts Levenberg-Marquardt,
%   whose steps keep the parameters within their bounds.
%
%   The errors come by default from a parametric bootstrap (erreurs below).
%   With erreurs = 0 they come, for a stack of three fields or more, from the
%   jackknife over the realisations: K estimated from the stack less each field in turn,
%   each fitted on the same orders with the same weights, the covariance
%   (M-1)/M times the sum of the products of their departures from their mean
%   (the replicates whitened by the same covariance as the fit);
%   it follows the fit's non-linearity and the correlations between orders as
%   the realisations show them. For one field, (J'WJ)^-1 with W = 1/erreur_K^2,
%   the orders taken as independent, and the errors of K those of its fitted
%   lines, which measure how straight its moments are rather than the spread
%   between realisations: the parameters' errors are then only indicative.
%   Neither is scaled by the residual. The replicates' K come from sums of the
%   realisations before and after each one, in time linear in M. When the
%   multipliers are close to 1 (small sigma2, Temp or 1 - W0), Kn is close to
%   lambda*Var(W)*(q^2 - q)/2 and only that product is well determined: the two
%   errors are then large together.
%
%   The scaling of box averages follows the theory between a few r_min and a
%   fraction of the largest pulse (of size 1): the default fit range is
%   [4*max(dx, r_min), 1/16]. Beyond it the slopes of log M depart from the
%   theory's K by a few percent (above the theory below 4*r_min, below it from
%   about 1/8 up), which biases the fit.
%
%   Inputs ([] gives the default):
%     champ      ny x nx or ny x nx x M real double (as analyser_champ): values
%                finite and >= 0, NaN outside the region of interest.
%     dx         grid step (scalar > 0), in units of the largest pulse.
%     type_loi   1, 2, 3 or 4, the law of the multipliers.
%     motif, angle, forme  the pulse shape as simuler_cascade's inputs 7 to 9
%                ([] for motifs 1 to 4).
%     ordres     vector of finite orders (default [0.25 0.5 0.75 1.25 1.5]:
%                the estimates of higher orders are biased low well before qs
%                when the multipliers have heavy tails, as law 1's, which
%                biases its sigma2 low).
%     fixes      1 x 3 [a b densite] as parametres_loi: NaN marks a free
%                parameter, a value holds it (default all free; b is unused by
%                laws 2 and 3). A held mu is not tied. Law 4 fits [alpha C
%                densite] within 0.001 <= alpha <= 2, 0 <= C <= 50.
%     r_min      the observation's smallest scale, for qs (default dx).
%     plage      [l_min l_max], the box sides fitted (default above).
%     mu_libre   0 or 1: law 1 fits mu too (default 0, mu = -sigma2/2).
%     erreurs    the errors' method: 0 the jackknife (or (J'WJ)^-1 for one or
%                two fields), n (2 to 10000) the parametric bootstrap with n
%                replicates. Default: the bootstrap with 40 replicates, for a
%                field or a stack of any size. The jackknife understates: for
%                one or two fields the errors of the fitted lines measure how
%                straight the moments are, not how they spread; for stacks of
%                few fields its variance has M - 1 degrees of freedom and its
%                replicates refit the same few realisations (stacks of three
%                fields of hidden parameter sets: 75 % within two errors); and at
%                every size it leaves the trace moments' bias over the fit range
%                in the parameters (law 3 leaned high by 0.3 to 1.4 errors on
%                stacks of 8 to 32 fields, 87 to 90 % within two errors; the
%                bootstrap's on stacks of 8: 90 %, law 3 within 0.6).
%                The bootstrap simulates the fitted law (simuler_cascade's own
%                core and checks) over the observed domain [0, (nx-1)*dx] x
%                [0, (ny-1)*dx] at r_min, n stacks of as many fields as the
%                observation, field m of replicate b seeded s + b*M + m with s
%                the next word of the call's generator seeded by CASCADE_GRAINE,
%                or 5489 when it is unset (a fit then depends on its data
%                alone); the same bytes on every thread count. Each stack is
%                analysed and fitted as the observation was. The errors are
%                half the width of the replicates' central 68.27 % interval
%                (the standard deviation of a normal spread, which the few
%                degenerate replicates of a weakly intermittent law, whose
%                density runs away, cannot inflate), and the free parameters
%                off their bounds are returned less the bias the replicates
%                show (2*fitted - their median) when every corrected value lies
%                strictly within its bounds, else as fitted (K_ajuste and the
%                degeneracy warnings are those of the fit before that
%                correction). The residual is then tested against the
%                replicates (see the warning below). Its cost is n*M
%                simulations and fits: about 0.4 s for one 513 x 513 field and
%                0.7 s for eight 257 x 257 fields on four threads, the
%                shapers' fits (motifs 3, 4, 8) ten times more. The published
%                calibration (doc/analyse.md, python3 -m
%                cascade.calibration_ajustement) gives its coverage on ten
%                hidden parameter sets. The default bootstrap draws at most
%                2147483648 pulses in all (beyond, the jackknife's errors with
%                the warning below); one asked for, 134217728 per field.
%     H          the order of a non-conservative field: [] or 0 (the default)
%                holds H at 0, the field being the flux; a value in ]-1, 1[
%                holds it there; NaN frees it, estimated as xi(1) of the
%                field's Haar fluctuations over the box sides of the fit range
%                (analyser_champ's, with its error: the jackknife's for a
%                stack, the line's for one field; 0.03 to 0.06 low on
%                cascades, see analyser_champ, which biases the law fitted
%                to the flux: hold H when it is known). With H not 0 the field may take any sign
%                (every value finite) and the law is fitted to the flux
%                |integrer_champ(champ, -H, dx)| of each realisation; the
%                bootstrap simulates and refits that flux, H as estimated.
%
%   Outputs:
%     parametres_loi  1 x 3 [a b densite], ready for simuler_cascade's sixth
%                input or a zone of the same law and motif.
%     erreurs    1 x 3 standard errors: 0 for a held or tied parameter, NaN
%                for one on its bound, Inf when not identifiable.
%     residu     1 x 3 [chi2/ddl, its 0.99 quantile, ddl], chi2 the sum over
%                the fitted orders of ((K_estime - K_ajuste)/erreur_K)^2.
%     ordres     1 x n, the orders fitted.
%     K_estime   1 x n, K(q) estimated at those orders.
%     K_ajuste   1 x n, Kn(q) of the fitted law.
%     erreur_K   1 x n, the standard errors of K_estime.
%     qD_qs      1 x 2, qD and qs of the fitted law.
%     H          1 x 2, [H, its error]: the estimate when H is free, else the
%                value held and 0.
%
%   Warnings (identifier cascade:ajustement):
%     "L'ajustement est mediocre : residu <r> au-dela de son quantile 0.99 (<s>) !"
%       residu beyond its 0.99 quantile. With the bootstrap (the default), the
%       observed K less the estimator's bias at the fitted law (the replicates'
%       mean K less the fitted Kn) is fitted again by generalised least squares,
%       whitened by the replicates' covariance of K across the orders (B - 1
%       degrees of freedom for B replicates, times 1 + 1/B for the mean's own
%       noise, shrunk as below when B - 1 < n + 2), against Hotelling's
%       nu/(nu - ddl + 1) * F_0.99(ddl, nu - ddl + 1) with nu = B - 1: the
%       trace moments' bias and K's correlations are those of the fitted law
%       itself. With erreurs = 0, for three fields or more the jackknife's
%       generalised test above with nu = M - 1, for one or two fields
%       chi2_ddl/ddl's (Wilson-Hilferty), the orders taken as independent.
%       On the hidden parameter sets of the calibration (doc/analyse.md) it
%       fires on 5.0 % (10 of 200, binomial error 1.5 %) of the exact law's
%       fits of stacks of 8 fields 257^2 with the bootstrap (the jackknife's
%       test: 6.0 %, 18 of 300) and on 8.0 % (16 of 200) of single fields 513^2
%       (the chi2 test: 4.7 %, 14 of 300): more than the 1 % its quantile
%       promises, since the replicates are drawn at the fitted law, not the
%       true one. Laws 1 to 3 fitted to alpha = 1.2 law-4 fields (disc, C 0.15,
%       densite 1, 10 ensembles each) drew it on every fit of stacks of 8
%       (the jackknife's test missed 14 of 20 law 2 fits), and on single
%       fields on every law 1 and 3 fit and 5 of 10 law 2 fits.
%     "Le parametre <nom> est sur sa borne : son erreur n'est pas estimee !"
%     "Les parametres libres ne sont pas identifiables separement sur ces
%      ordres : erreurs infinies !"
%
%   Degeneracies, each under its own identifier:
%     cascade:ajustement_indetermine, for a parameter bounded below by 0 or
%     more (not mu) whose error exceeds its value:
%     "Le parametre <nom> (<valeur>) a une erreur (<erreur>) plus grande que sa
%      valeur : ces donnees ne le determinent pas !"
%     cascade:ajustement_correles, when the correlation of two free parameters
%     in (J'WJ)^-1 (the model's geometry at the orders fitted, whatever the
%     errors' estimate) exceeds 0.9999 in magnitude, as when the multipliers are
%     close to 1 and only Var(W)*densite is seen:
%     "Les parametres <nom> et <nom> ne se distinguent pas sur ces ordres
%      (correlation <r>) : seule une combinaison des deux est determinee !"
%     cascade:ajustement_non_simulable, the fitted law checked as simuler_cascade
%     checks a simulation of the observed domain [0, (nx-1)*dx] x [0, (ny-1)*dx]
%     at r_min, before the parameters are returned:
%     "La densite ajustee (<d>) depasse ce que simuler_cascade accepte sur ce
%      domaine a r_min = <r_min> (<d_max> au plus) !"
%     "simuler_cascade refuserait la loi ajustee : <its message>"
%
%   Warnings of the bootstrap (identifier cascade:ajustement_bootstrap):
%     "Le bootstrap parametrique est impossible (<reason>) : les erreurs sont
%      celles du jackknife !"  (the simulation refuses the fitted law, it would
%      draw more than 134217728 pulses per field, the default bootstrap more
%      than 2147483648 in all, as a degenerate fit's density asks, or memory
%      is short)
%     "Le bootstrap parametrique n'a pu ajuster que <k> repliques sur <n> !"
%
%   Warning (identifier cascade:realisations_nulles), as analyser_champ's:
%     "Realisations sans valeur positive (nulles ou NaN partout) laissees de
%      cote : <n> sur <M> !"
%       the realisations of a stack without a positive value are left out, and
%       M (for the jackknife and qs) counts the others.
%
%   Messages (beyond those of analyser_champ for champ, dx and plage, its
%   "Le champ n'a aucune valeur positive (nul ou NaN partout) : rien n'est
%   estimable !" among them, and of simuler_cascade for type_loi, motif, angle,
%   forme and held values; orders without a finite K are left out of the fit):
%     "Il faut six a treize arguments en entree !"
%     "Il faut au plus neuf arguments en sortie !"
%     "Les ordres q doivent etre un vecteur de reels finis !"
%     "Les parametres fixes doivent etre un vecteur de trois valeurs (NaN pour
%      un parametre libre) !"
%     "Il faut au moins un parametre libre !"
%     "r_min doit etre un scalaire strictement positif !"
%     "r_min doit etre strictement inferieur a 1 !"
%     "mu_libre doit etre egal a 0 ou 1 !"
%     "erreurs doit etre 0 (jackknife) ou un nombre entier de repliques du
%      bootstrap, de 2 a 10000 !"
%     "Trop peu d'ordres ajustables (hors 0 et 1, sous min(q_D, q_s)) pour les
%      parametres libres !"
%     "H doit etre dans ]-1, 1[, ou NaN pour l'estimer !"
%     "Les valeurs du champ doivent etre finies (sans NaN) quand H n'est pas nul !"
%     "H n'est pas estimable dans ]-1, 1[ par les fluctuations de Haar : le flux
%      n'est pas calculable !"
%
%   Example:
%     S = zeros(513, 513, 8);
%     for k = 1:8
%       setenv('CASCADE_GRAINE', num2str(k));
%       [Qr, T, Z] = simuler_cascade(2, 2, 1/256, 1/256, 3, [0.6 0 1], 2, 0);
%       S(:, :, k) = Qr;
%     end
%     unsetenv('CASCADE_GRAINE');
%     [p, e] = ajuster_cascade(S, 1/256, 3, 2, 0, [])   % near [0.6 0 1]
%
%   Errors arrive as "ajuster_cascade: <message>", identifier cascade:ajuster_cascade.
%
%   See also ANALYSER_CHAMP, THEORIE_CASCADE, SIMULER_CASCADE.
