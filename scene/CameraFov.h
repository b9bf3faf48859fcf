#pragma once
// glTF gives a perspective camera's vertical field of view and its aspect ratio; the host keeps
// the horizontal one. Both in radians.
#include <cmath>

#include "runtime/scene/Camera.h"

namespace scene {

/// The horizontal field of view of a view yfov high with width / height = aspect.
inline double HorizontalFov(double yfov, double aspect) { return 2.0 * std::atan(std::tan(yfov * 0.5) * aspect); }

/// The vertical field of view of a view hfov wide with width / height = aspect.
inline double VerticalFov(double hfov, double aspect) { return 2.0 * std::atan(std::tan(hfov * 0.5) / aspect); }

/// width / height of a perspective view when the file gives none.
inline constexpr double kDefaultAspect = 4.0 / 3.0;

/// The host's target distance when the file gives none: a new camera's.
inline constexpr float kDefaultTargetDistance = runtime::Camera::kDefaultTargetDistance;

} // namespace scene
