#pragma once
// π and 2π as the 15-digit decimals the formulas are written with, slightly below the
// doubles nearest the exact values: kernels, candidate counts and angles use these.

namespace cascade {

inline constexpr double pi_decimal = 3.14159265358979;
inline constexpr double deux_pi_decimal = 6.28318530717958;

}  // namespace cascade
