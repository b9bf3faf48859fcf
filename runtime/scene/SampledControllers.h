#pragma once
// Sampled controllers for scene files: key times with values, interpolated LINEAR, STEP or
// CUBICSPLINE as glTF 2.0 defines them. Rotation values are absolute unit quaternions; linear
// rotation is a shortest-path slerp and the cubic spline result is normalized. Cubic keys carry
// an in-tangent, a value and an out-tangent; tangents are per second and are scaled by the key
// interval in seconds (ticks / 4800).
//
// Key times are ticks and must increase strictly (the setters check; errors name the key).
// Without keys a track gives its constant value; nodes start with such tracks.
#include <span>
#include <vector>

#include "base/Result.h"
#include "runtime/scene/ControllerBase.h"
#include "runtime/scene/LargeTable.h"
#include "runtime/scene/WorldCache.h"

namespace runtime {

enum class Interpolation { Linear, Step, CubicSpline };

template <class T, SClass_ID Super>
class SampledController final : public TypedController<T, Super> {
public:
  /// A track without keys that gives constantValue.
  explicit SampledController(Interpolation interpolation = Interpolation::Linear, const T& constantValue = Default());

  /// The constant a new track gives: zero, (1, 1, 1) for scale, the identity for rotation.
  static T Default();

  Class_ID GetClassId() override;
  int NumKeys() override { return static_cast<int>(times.size()); }
  TimeValue KeyTime(int i) override;
  /// No key or one: the same value at every time.
  bool IsConstant() override { return times.size() <= 1; }
  T Evaluate(TimeValue t) override;
  /// makeKey inserts (or replaces) a key at t; new cubic keys get zero tangents.
  void SetValue(TimeValue t, const T& value, bool makeKey) override;

  /// Replaces the keys (Linear and Step tracks; a cubic track gets zero tangents).
  base::Status SetKeys(std::span<const TimeValue> keyTimes, std::span<const T> keyValues);
  /// The same, keeping keyValues' own table: a reader that fills a table of a million values
  /// hands it over instead of having it copied.
  base::Status SetKeys(std::span<const TimeValue> keyTimes, LargeTable<T>&& keyValues);
  /// Replaces the keys of a cubic track: per key an in-tangent, a value and an out-tangent.
  base::Status SetCubicKeys(std::span<const TimeValue> keyTimes, std::span<const T> inTangents,
                      std::span<const T> keyValues, std::span<const T> outTangents);
  /// Appends one key after the last (a cubic track gets zero tangents).
  base::Status AppendKey(TimeValue t, const T& value);
  /// Appends one key of a cubic track after the last.
  base::Status AppendCubicKey(TimeValue t, const T& inTangent, const T& value, const T& outTangent);
  /// Reserves room for n keys.
  void Reserve(int n);

  Interpolation GetInterpolation() const { return interpolation; }
  std::span<const TimeValue> Times() const { return times; }
  std::span<const T> Values() const { return values; }
  /// Empty for Linear and Step tracks.
  std::span<const T> InTangents() const { return inTangents; }
  std::span<const T> OutTangents() const { return outTangents; }
  const T& Constant() const { return constant; }

private:
  bool Cubic() const { return interpolation == Interpolation::CubicSpline; }
  base::Status CheckTimes(std::span<const TimeValue> keyTimes) const;
  base::Status CheckAppend(TimeValue t) const;

  Interpolation interpolation;
  T constant;
  LargeTable<TimeValue> times;
  LargeTable<T> values;
  LargeTable<T> inTangents;
  LargeTable<T> outTangents;
};

using SampledFloatController = SampledController<float, CTRL_FLOAT_CLASS_ID>;
using SampledPositionController = SampledController<Point3, CTRL_POSITION_CLASS_ID>;
using SampledRotationController = SampledController<Quat, CTRL_ROTATION_CLASS_ID>;
using SampledScaleController = SampledController<Point3, CTRL_SCALE_CLASS_ID>;

extern template class SampledController<float, CTRL_FLOAT_CLASS_ID>;
extern template class SampledController<Point3, CTRL_POSITION_CLASS_ID>;
extern template class SampledController<Quat, CTRL_ROTATION_CLASS_ID>;
extern template class SampledController<Point3, CTRL_SCALE_CLASS_ID>;

} // namespace runtime
