#pragma once
// The sheet's colour scales: one for the frames along the path, one for the terrain's height.
// The two are chosen apart (blue to orange over pale greens and tans) so the path stays readable
// over the relief.

namespace plot {

/// A colour with components in [0, 1].
struct Rgb {
  double r = 0.0, g = 0.0, b = 0.0;
};

/// The frame ramp at t in [0, 1] (clamped): deep blue at the first frame to orange at the last.
Rgb FrameRamp(double t);
/// The hypsometric tint at t in [0, 1] (clamped): green lowland to pale summit.
Rgb HeightTint(double t);

} // namespace plot
