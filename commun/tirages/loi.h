#pragma once
// The multiplier laws: their parameters, their normalisation and the pulse count their
// density gives.
#include <cstdint>

namespace cascade {

enum class type_de_loi : int32_t {
  log_normale = 1,         // W = exp(mu + sqrt(sigma2)·G)
  puissance_uniforme = 2,  // W = (Temp + 1)·U^Temp
  constante = 3,           // W = W0
  log_stable = 4,          // W = exp(Y), Y alpha-stable totally skewed to the left
};

inline constexpr int32_t premiere_loi = static_cast<int32_t>(type_de_loi::log_normale);
inline constexpr int32_t derniere_loi = static_cast<int32_t>(type_de_loi::log_stable);

// Multiplier law and pulse density: law 1 a = mu, b = sigma2; law 2 a = Temp;
// law 3 a = W0; law 4 a = alpha, b = C. Each law's knowledge is its record (lois/lois.h).
struct loi {
  type_de_loi type_loi{};
  double a = 0.0;
  double b = 0.0;
  double densite = 0.0;
};

inline constexpr const char* message_loi_inconnue = "Loi inconnue !";

// Whether a law type stored as a double (in a zone list) is one of the laws.
bool loi_connue(double type_loi);

// The refusal of a known law's parameters, nullptr when they are accepted: the density
// first, then the law's own checks (sigma2 ≥ 0, Temp > 0, 0 ≤ W0 < 1, 0 < alpha ≤ 2 and
// C ≥ 0). NaN is refused, with the law's message for a parameter that is not finite
// where it has one (sigma2, Temp, C), else with the range's (W0, alpha).
const char* refus_parametres_loi(const loi& l);

// The refusal of an accepted law's parameters that are not finite, nullptr when they
// are: mu and sigma2 (law 1), Temp (law 2), C (law 4), those its multipliers read. W0
// and alpha are bounded by their own checks and b is ignored by laws 2 and 3. Zone lists keep their own check of the
// law, without this one.
const char* refus_parametres_non_finis(const loi& l);

// The exponent L (the field is divided by r_min^L) and the convergence indicator K
// (K < -1: convergence is not guaranteed) of a law with accepted parameters.
struct normalisation_loi {
  double L = 0.0;
  double K = 0.0;
};
normalisation_loi normalisation(const loi& l);

// Candidate pulses of a simulation over [0, x_max] × [0, y_max] before truncation:
// (2·d/π)·c·(x_max + 1)·(y_max + 1) + 0.5, c the span of 1/r² over the sizes.
double candidats_simulation(double densite, double c, double x_max, double y_max);
// The candidates one simulation call accepts are fewer than this (32-bit counts).
inline constexpr double candidats_simulation_max = 2147483648.0;
inline constexpr const char* message_trop_de_candidats =
    "Le nombre de points a tirer est trop grand : il doit rester sous 2147483648 !";

// Candidate pulses of one zoom zone of sides cote_x, cote_y before truncation:
// (2·d/π)·c·cote_x·cote_y + 0.5, the last product and the half in one fused
// multiply-add.
double candidats_zoom(double densite, double c, double cote_x, double cote_y);

}  // namespace cascade
