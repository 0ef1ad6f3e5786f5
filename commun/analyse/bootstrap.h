#pragma once
// The parametric bootstrap of a fit: the fitted law simulated over the observed domain,
// each replicate a stack of as many fields as the observation, analysed and fitted as
// the observation was; the spread of the replicates' parameters gives their errors.
//
// Seeds. Field m of replicate b is drawn from a generator seeded with
// graine + b·n_champs + m (its Gaussian cache empty), as simuler_cascade draws a field
// for that imposed seed. The fields of a replicate are simulated on the thread team, one
// per task (their own loops then run inline), into slots of their own; the analysis and
// the fit follow in order. The same bytes on every thread count.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analyse/ajustement.h"
#include "analyse/estimateurs.h"
#include "hote/interface.h"
#include "parallele/parallele.h"

namespace cascade {

// The most candidate pulses the bootstrap draws for one field (2^27), and its refusal
// beyond: a degenerate fit's density would take hours and tens of gigabytes.
inline constexpr double candidats_bootstrap_max = 134217728.0;
inline constexpr const char* message_trop_de_candidats_bootstrap =
    "la loi ajustee tire plus de 134217728 impulsions par champ";

// The most candidate pulses the default bootstrap (the one not asked for) draws in all
// (2^31): beyond, a degenerate fit's density would cost minutes where the jackknife
// costs milliseconds, and its errors are the jackknife's, with the warning.
inline constexpr double candidats_bootstrap_defaut_max = 2147483648.0;
inline constexpr const char* message_bootstrap_defaut_trop_cher =
    "le bootstrap par defaut tirerait plus de 2147483648 impulsions en tout";

struct demande_bootstrap {
  // The pulse shape as simuler_cascade reads its inputs 7 to 9 (views valid for the
  // call; forme read only when avec_forme).
  hote::vue_entree motif, angle, forme;
  bool avec_forme = false;
  std::size_t ny = 0, nx = 0;  // the observation's grid, of step dx of the analysis
  std::size_t n_champs = 1;    // fields per replicate: the observation's
  int32_t n_repliques = 0;
  uint32_t graine = 0;
  bool par_defaut = false;  // not asked for: bounded by candidats_bootstrap_defaut_max
};

struct resultat_bootstrap {
  // Half the width of the replicates' central 68.27 % interval, the standard deviation
  // of a normal spread that a few degenerate replicates (a density running away where
  // only lambda·Var(W) is seen) cannot inflate as they inflate the standard deviation
  // (0 held or tied), and the replicates' median.
  std::array<double, 3> erreurs{};
  std::array<double, 3> medianes{};
  int32_t reussies = 0;             // replicates whose fit was made
  std::vector<std::vector<double>> K;  // K of those replicates at the analysis's orders
  const char* refus = nullptr;      // the simulation's refusal of the fitted law: no bootstrap
};

// The quantiles of the normal law at minus and plus one standard deviation.
inline constexpr double quantile_bas = 0.15865525393145707, quantile_haut = 0.8413447460685429;

// The p quantile of sorted values (at least one), linear between order statistics:
// position p·(n - 1).
double quantile_trie(const std::vector<double>& v, double p);

// The bootstrap of the fit parametres of the request ajustement, its K estimated as
// analyse asks (the fitted law simulated at the fit's r_min over
// [0, (nx - 1)·dx] × [0, (ny - 1)·dx]).
resultat_bootstrap bootstrap_parametrique(portee_appel& portee, const demande_bootstrap& b,
                                          const demande_analyse& analyse,
                                          const demande_ajustement& ajustement,
                                          const std::array<double, 3>& parametres);

}  // namespace cascade
