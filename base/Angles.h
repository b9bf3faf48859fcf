#pragma once
// π and the degree factors, once for the module and the host.
#include <numbers>

namespace base {

/// π and the degree factors in double precision, for the host side's own angles.
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;
inline constexpr double kRadiansPerDegree = kPi / 180.0;

/// The single-precision values of the script formulas: π and π/2 rounded to float, the import's
/// degree factor 0.017453292 and the export's bank factor 57.29578 (a little more than 180/π).
/// Code that must give the module's numbers uses these, never the double ones.
inline constexpr float kPiSingle = 3.1415927f;
inline constexpr float kHalfPiSingle = 1.5707964f;
inline constexpr float kRadiansPerDegreeSingle = 0.017453292f;
inline constexpr float kDegreesPerRadianSingle = 57.29578f;

} // namespace base
