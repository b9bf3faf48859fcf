/*
 * Evaluates and edits animation tracks stored as parallel arrays: key times, values and, for cubic
 * tracks, in and out tangents. Evaluate finds the two keys around a time and holds, blends or runs
 * a cubic between them; a track without keys gives its constant. SetValue either shifts the whole
 * track or makes a key. The bulk and append calls check their input before changing anything, so a
 * refused call leaves the track as it was. Key times stay strictly increasing and the arrays in
 * step, which the segment search and the indexing depend on.
 */
#include "runtime/scene/SampledControllers.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "base/Time.h"
#include "runtime/scene/ClassIds.h"
#include "runtime/scene/KeySearch.h"
#include "runtime/scene/TcbSpline.h"

namespace runtime {
namespace {

float Lerp(float a, float b, float u) { return a + (b - a) * u; }
Point3 Lerp(const Point3& a, const Point3& b, float u) { return a + (b - a) * u; }
Quat Lerp(const Quat& a, const Quat& b, float u) { return Slerp(a, b, u); }

// Cubic values: m0, m1 are tangents already scaled by the key interval.
float CubicValue(float p0, float m0, float p1, float m1, float u) { return tcb::Hermite(p0, m0, p1, m1, u); }
Point3 CubicValue(const Point3& p0, const Point3& m0, const Point3& p1, const Point3& m1, float u) {
  return tcb::Hermite(p0, m0, p1, m1, u);
}
Quat CubicValue(const Quat& p0, const Quat& m0, const Quat& p1, const Quat& m1, float u) {
  // Component by component, then normalized, as glTF defines cubic rotation.
  const Point3 v = tcb::Hermite(Point3(p0.x, p0.y, p0.z), Point3(m0.x, m0.y, m0.z), Point3(p1.x, p1.y, p1.z),
                                Point3(m1.x, m1.y, m1.z), u);
  Quat q(v.x, v.y, v.z, tcb::Hermite(p0.w, m0.w, p1.w, m1.w, u));
  q.Normalize();
  return q;
}

float Scaled(float v, float f) { return v * f; }
Point3 Scaled(const Point3& v, float f) { return v * f; }
Quat Scaled(const Quat& q, float f) { return {q.x * f, q.y * f, q.z * f, q.w * f}; }

template <class T>
T Zero() {
  // A zero tangent needs w = 0 as well, so the quaternion is spelled out rather than left to its
  // default constructor.
  if constexpr (std::is_same_v<T, Quat>) {
    return Quat(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    return T{};
  }
}

// What takes a track through `target` where it gave `current`: added for values, composed before
// the rotation for quaternions (a linear map, so tangents follow it too).
struct Offset {
  template <class T>
  static void Apply(LargeTable<T>& items, const T& current, const T& target) {
    // Where the track gives 3 and the target is 5, every key rises by 2, so the curve keeps its
    // shape.
    const T delta = target - current;
    for (T& v : items) v += delta;
  }
  static void Apply(LargeTable<Quat>& items, const Quat& current, const Quat& target) {
    // For unit quaternions the conjugate is the inverse, so offset * current gives target.
    const Quat offset = target * current.Conjugate();
    for (Quat& q : items) q = offset * q;
  }
  // Tangents are derivatives: an added constant leaves them, a rotation turns them.
  template <class T>
  static void ApplyToTangents(LargeTable<T>&, const T&, const T&) {}
  static void ApplyToTangents(LargeTable<Quat>& items, const Quat& current, const Quat& target) {
    const Quat offset = target * current.Conjugate();
    for (Quat& q : items) q = offset * q;
  }
};

std::string KeyText(std::size_t i, TimeValue t) {
  return "key " + std::to_string(i) + " at tick " + std::to_string(t);
}

} // namespace

template <class T, SClass_ID Super>
SampledController<T, Super>::SampledController(Interpolation interp, const T& constantValue)
    : interpolation(interp), constant(constantValue) {}

template <class T, SClass_ID Super>
T SampledController<T, Super>::Default() {
  if constexpr (Super == CTRL_SCALE_CLASS_ID) {
    return Point3(1.0f, 1.0f, 1.0f);
  } else {
    return T{};
  }
}

template <class T, SClass_ID Super>
Class_ID SampledController<T, Super>::GetClassId() {
  // Position and scale tracks both hold Point3, so the superclass id has to tell them apart, not
  // T.
  if constexpr (Super == CTRL_FLOAT_CLASS_ID) {
    return SAMPLED_FLOAT_CLASS_ID;
  } else if constexpr (Super == CTRL_POSITION_CLASS_ID) {
    return SAMPLED_POSITION_CLASS_ID;
  } else if constexpr (Super == CTRL_ROTATION_CLASS_ID) {
    return SAMPLED_ROTATION_CLASS_ID;
  } else {
    return SAMPLED_SCALE_CLASS_ID;
  }
}

template <class T, SClass_ID Super>
TimeValue SampledController<T, Super>::KeyTime(int i) {
  // An index out of range gives 0, which can also be a real key time; compare with NumKeys to tell
  // the two apart.
  return i >= 0 && i < NumKeys() ? times[static_cast<std::size_t>(i)] : 0;
}

template <class T, SClass_ID Super>
T SampledController<T, Super>::Evaluate(TimeValue t) {
  const int n = NumKeys();
  if (n == 0) return constant;
  // Times outside the keys hold the nearest end value. These two checks also establish what
  // FindSegment requires: at least two keys, and t from the first key up to but not including the
  // last.
  if (n == 1 || t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  const int k = FindSegment([this](int i) { return times[static_cast<std::size_t>(i)]; }, n, t);
  const std::size_t a = static_cast<std::size_t>(k), b = a + 1;
  // With keys at 100 and 300, t = 150 gives u = 0.25. Strictly increasing times keep the divisor
  // above zero.
  const float u = SegmentFraction(times[a], times[b], t);
  switch (interpolation) {
  case Interpolation::Step:
    return values[a];
  case Interpolation::Linear:
    return Lerp(values[a], values[b], u);
  case Interpolation::CubicSpline:
    break;
  }
  // Tangents are per second, while the cubic runs over u from 0 to 1, so both are multiplied by
  // the segment's length in seconds; half a second halves them. Subtracting in double keeps
  // distant key times from overflowing.
  const float seconds = static_cast<float>((static_cast<double>(times[b]) - times[a]) / base::kTicksPerSecond);
  return CubicValue(values[a], Scaled(outTangents[a], seconds), values[b], Scaled(inTangents[b], seconds), u);
}

template <class T, SClass_ID Super>
void SampledController<T, Super>::SetValue(TimeValue t, const T& value, bool makeKey) {
  if (!makeKey) {
    NoteSceneChange();
    if (times.empty()) {
      constant = value;
      return;
    }
    // Taken before the arrays change, because the values and both tangent arrays must all be moved
    // by the same offset. There need not be a key at t.
    const T current = Evaluate(t);
    Offset::Apply(values, current, value);
    Offset::ApplyToTangents(inTangents, current, value);
    Offset::ApplyToTangents(outTangents, current, value);
    return;
  }
  NoteSceneChange();
  // The first key not before t: with keys at 0, 10 and 20, t = 15 gives i = 2, and the new key
  // goes in before 20.
  const auto at = std::lower_bound(times.begin(), times.end(), t);
  const auto i = at - times.begin();
  if (at != times.end() && *at == t) {
    // Only the value is replaced; a cubic key keeps the tangents it had.
    values[static_cast<std::size_t>(i)] = value;
    return;
  }
  times.insert(at, t);
  values.insert(values.begin() + i, value);
  // Zero tangents make the curve level at the new key, and inserting them at the same index keeps
  // the arrays aligned.
  if (Cubic()) {
    inTangents.insert(inTangents.begin() + i, Zero<T>());
    outTangents.insert(outTangents.begin() + i, Zero<T>());
  }
}

template <class T, SClass_ID Super>
base::Status SampledController<T, Super>::CheckTimes(std::span<const TimeValue> keyTimes) const {
  for (std::size_t i = 1; i < keyTimes.size(); ++i) {
    // Equal times are refused too, as they would make a segment of zero length.
    if (keyTimes[i] <= keyTimes[i - 1]) {
      return base::Error(KeyText(i, keyTimes[i]) + " does not come after " + KeyText(i - 1, keyTimes[i - 1]) +
                           ": key times must increase");
    }
  }
  return {};
}

template <class T, SClass_ID Super>
base::Status SampledController<T, Super>::SetKeys(std::span<const TimeValue> keyTimes, std::span<const T> keyValues) {
  return SetKeys(keyTimes, LargeTable<T>(keyValues.begin(), keyValues.end()));
}

template <class T, SClass_ID Super>
base::Status SampledController<T, Super>::SetKeys(std::span<const TimeValue> keyTimes, LargeTable<T>&& keyValues) {
  if (keyTimes.size() != keyValues.size()) {
    return base::Error(std::to_string(keyTimes.size()) + " key times but " + std::to_string(keyValues.size()) +
                         " values");
  }
  // The last check before the first write. An empty set of keys passes and leaves the track on its
  // constant.
  if (base::Status s = CheckTimes(keyTimes); !s) return s;
  NoteSceneChange();
  times.assign(keyTimes.begin(), keyTimes.end());
  values = std::move(keyValues);
  // Tangents of earlier keys are dropped: a cubic track gets one zero pair per key, the other
  // kinds hold none.
  inTangents.assign(Cubic() ? times.size() : 0, Zero<T>());
  outTangents.assign(Cubic() ? times.size() : 0, Zero<T>());
  return {};
}

template <class T, SClass_ID Super>
base::Status SampledController<T, Super>::SetCubicKeys(std::span<const TimeValue> keyTimes, std::span<const T> in,
                                                 std::span<const T> keyValues, std::span<const T> out) {
  if (!Cubic()) return base::Error("tangents given for a track that is not CUBICSPLINE");
  // Only the tangent counts are checked here; SetKeys compares the number of values and the order
  // of the times.
  if (in.size() != keyTimes.size() || out.size() != keyTimes.size()) {
    return base::Error(std::to_string(keyTimes.size()) + " key times but " + std::to_string(in.size()) +
                         " in-tangents and " + std::to_string(out.size()) + " out-tangents");
  }
  if (base::Status s = SetKeys(keyTimes, keyValues); !s) return s;
  NoteSceneChange();
  // Replaces the zero tangents that SetKeys has just filled in.
  inTangents.assign(in.begin(), in.end());
  outTangents.assign(out.begin(), out.end());
  return {};
}

template <class T, SClass_ID Super>
base::Status SampledController<T, Super>::CheckAppend(TimeValue t) const {
  // Comparing with the last key is enough, since the earlier ones are already in order.
  if (!times.empty() && t <= times.back()) {
    return base::Error(KeyText(times.size(), t) + " does not come after " + KeyText(times.size() - 1, times.back()) +
                         ": key times must increase");
  }
  return {};
}

template <class T, SClass_ID Super>
base::Status SampledController<T, Super>::AppendKey(TimeValue t, const T& value) {
  if (base::Status s = CheckAppend(t); !s) return s;
  NoteSceneChange();
  times.push_back(t);
  values.push_back(value);
  if (Cubic()) {
    inTangents.push_back(Zero<T>());
    outTangents.push_back(Zero<T>());
  }
  return {};
}

template <class T, SClass_ID Super>
base::Status SampledController<T, Super>::AppendCubicKey(TimeValue t, const T& inTangent, const T& value,
                                                   const T& outTangent) {
  if (!Cubic()) return base::Error("tangents given for a track that is not CUBICSPLINE");
  if (base::Status s = CheckAppend(t); !s) return s;
  NoteSceneChange();
  times.push_back(t);
  values.push_back(value);
  inTangents.push_back(inTangent);
  outTangents.push_back(outTangent);
  return {};
}

template <class T, SClass_ID Super>
void SampledController<T, Super>::Reserve(int n) {
  // The count is the total number of keys, not an addition to those present. A negative one would
  // turn into a huge size in the conversion below.
  if (n <= 0) return;
  const auto count = static_cast<std::size_t>(n);
  times.reserve(count);
  values.reserve(count);
  if (Cubic()) {
    inTangents.reserve(count);
    outTangents.reserve(count);
  }
}

// The member templates are defined in this source file, so each kind used elsewhere must be
// instantiated here. A further kind also needs its own branch in GetClassId, where the last else
// answers with the scale id.
template class SampledController<float, CTRL_FLOAT_CLASS_ID>;
template class SampledController<Point3, CTRL_POSITION_CLASS_ID>;
template class SampledController<Quat, CTRL_ROTATION_CLASS_ID>;
template class SampledController<Point3, CTRL_SCALE_CLASS_ID>;

} // namespace runtime
