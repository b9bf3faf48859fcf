#include "runtime/scene/TcbControllers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/scene/KeySearch.h"
#include "runtime/scene/Ranges.h"
#include "runtime/scene/TcbSpline.h"
#include "runtime/scene/WorkerPool.h"

namespace runtime {
namespace {

// One overload for each key value type picks the matching field of TcbKey, so GetKey and SetKey
// need a single body. Rotation keys go through AngAxis, not the Quat the track evaluates to.
void ReadValue(const TcbKey& k, float& v) { v = k.value; }
void ReadValue(const TcbKey& k, Point3& v) { v = k.point; }
void ReadValue(const TcbKey& k, AngAxis& v) { v = k.rotation; }
void WriteValue(TcbKey& k, float v) { k.value = v; }
void WriteValue(TcbKey& k, const Point3& v) { k.point = v; }
void WriteValue(TcbKey& k, const AngAxis& v) { k.rotation = v; }

template <SClass_ID Super>
constexpr Class_ID TcbClassId() {
  if constexpr (Super == CTRL_FLOAT_CLASS_ID) {
    return TCB_FLOAT_CLASS_ID;
  } else if constexpr (Super == CTRL_POSITION_CLASS_ID) {
    return TCB_POSITION_CLASS_ID;
  } else {
    return TCB_ROTATION_CLASS_ID;
  }
}

// Time from key i to key i + 1, subtracted in double so that keys far apart do not overflow
// TimeValue. Key i + 1 must exist.
template <class Keys>
double Gap(const Keys& keys, int i) {
  return static_cast<double>(keys[i + 1].time) - keys[i].time;
}

// The curve of segment k (keys k and k+1 of n >= 2) at u, for values with + - and * float.
template <class V, class Keys>
V SegmentValue(const Keys& keys, const TcbParamTable& params, int k, float u) {
  const int n = static_cast<int>(keys.size());
  const V& p0 = keys[k].value;
  const V& p1 = keys[k + 1].value;
  const V chord = p1 - p0;
  const double dt = Gap(keys, k);
  const bool hasPrev = k > 0, hasNext = k + 2 < n;
  // With two keys neither neighbour exists and both tangents stay the chord, which makes the
  // segment a straight line.
  V out = chord, in = chord;
  if (hasPrev) {
    const TcbKeyParams& key = params[k];
    const auto w = tcb::KeyTangentWeights(key.tension, key.continuity, key.bias, Gap(keys, k - 1), dt);
    out = (p0 - keys[k - 1].value) * w.outPrev + chord * w.outNext;
  }
  if (hasNext) {
    const TcbKeyParams& key = params[k + 1];
    const auto w = tcb::KeyTangentWeights(key.tension, key.continuity, key.bias, dt, Gap(keys, k + 1));
    in = chord * w.inPrev + (keys[k + 2].value - p1) * w.inNext;
  }
  // A missing neighbour's tangent follows from the other one, so that the second derivative is
  // zero at that end. For values 0, 10, 30 at even spacing with zero parameters, segment 0 has
  // chord 10 and in = 5 + 10 = 15, hence out = (30 - 15) / 2 = 7.5.
  if (!hasPrev && hasNext) out = (chord * 3.0f - in) * 0.5f;
  if (hasPrev && !hasNext) in = (chord * 3.0f - out) * 0.5f;
  const float e = tcb::Ease(u, params[k].easeOut, params[k + 1].easeIn);
  return tcb::Hermite(p0, out, p1, in, e);
}

// Evaluates a float or position track; with n >= 1 keys in order.
template <class V, class Keys>
V EvaluateCurve(const Keys& keys, const TcbParamTable& params, TimeValue t) {
  const int n = static_cast<int>(keys.size());
  // Times at or outside the end keys hold the end value, so the segment search below gets at least
  // two keys and a t strictly between the first and the last.
  if (n == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  const int k = FindSegment([&keys](int i) { return keys[i].time; }, n, t);
  return SegmentValue<V>(keys, params, k, SegmentFraction(keys[k].time, keys[k + 1].time, t));
}

Quat Normalized(Quat q) {
  q.Normalize();
  return q;
}

} // namespace

// ---- key parameters -------------------------------------------------------------------------

void TcbParamTable::Store(std::size_t i, std::size_t count, const TcbKeyParams& p) {
  // The first parameters that are not default give every key an entry, so count must be the key
  // table's current size. From then on defaults are stored too; the table goes back to empty when
  // it is resized to 0.
  if (entries.empty()) entries.resize(count);
  entries[i] = p;
}

void TcbParamTable::Resize(std::size_t count) {
  if (entries.empty()) return;
  entries.resize(count);
  entries.shrink_to_fit();
}

void TcbParamTable::Insert(std::size_t i) {
  if (!entries.empty()) entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i), TcbKeyParams{});
}

// ---- key table ------------------------------------------------------------------------------

template <class T, SClass_ID Super, class V>
Class_ID TcbController<T, Super, V>::GetClassId() {
  return TcbClassId<Super>();
}

template <class T, SClass_ID Super, class V>
void* TcbController<T, Super, V>::GetInterface(ULONG id) {
  // The cast comes before the conversion to void*: KeyInterface is the second base, so its address
  // can differ from this, and a caller that casts the result back to KeyInterface* needs that
  // address.
  if (id == I_KEYINTERFACE && !keyInterfaceHidden) return static_cast<KeyInterface*>(this);
  return nullptr;
}

template <class T, SClass_ID Super, class V>
int TcbController<T, Super, V>::NumKeys() {
  return static_cast<int>(keys.size());
}

template <class T, SClass_ID Super, class V>
TimeValue TcbController<T, Super, V>::KeyTime(int i) {
  Prepare();
  return i >= 0 && i < static_cast<int>(keys.size()) ? keys[i].time : 0;
}

template <class T, SClass_ID Super, class V>
void TcbController<T, Super, V>::SetNumKeys(int n) {
  BeforeChange();
  const std::size_t count = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (count > keys.size()) sorted = false;
  ResizeWhole(keys, count);
  keys.shrink_to_fit();
  params.Resize(count);
  KeysChanged();
  KeysSized();
}

template <class T, SClass_ID Super, class V>
void TcbController<T, Super, V>::GetKey(int i, TcbKey* key) {
  // Reads the table as it stands, without sorting, so an index used with SetKey names the same key
  // here until something calls Prepare or SortKeys.
  if (key == nullptr || i < 0 || i >= static_cast<int>(keys.size())) return;
  const Key& k = keys[i];
  const TcbKeyParams& p = params[static_cast<std::size_t>(i)];
  TcbKey out;
  out.time = k.time;
  out.flags = p.flags;
  out.tension = p.tension;
  out.continuity = p.continuity;
  out.bias = p.bias;
  out.easeIn = p.easeIn;
  out.easeOut = p.easeOut;
  WriteValue(out, k.value);
  *key = out;
}

template <class T, SClass_ID Super, class V>
void TcbController<T, Super, V>::SetKey(int i, const TcbKey& key) {
  if (i < 0 || i >= static_cast<int>(keys.size())) return;
  BeforeChange();
  Key& k = keys[i];
  k.time = key.time;
  ReadValue(key, k.value);
  params.Set(static_cast<std::size_t>(i), keys.size(),
             TcbKeyParams{key.flags, key.tension, key.continuity, key.bias, key.easeIn, key.easeOut});
  // A table that is not sorted has not been read since it changed: whatever reads it sorts it
  // first (Prepare), and the change that unsorted it moved the scene revision on and dropped the
  // caches. So the first key set after a sort tells the change, and the keys set after it, as a
  // track fills, need not tell it again.
  if (sorted) {
    sorted = false;
    KeysChanged();
  }
}

template <class T, SClass_ID Super, class V>
void TcbController<T, Super, V>::SortKeys() {
  BeforeChange();
  PutInOrder();
  KeysSorted();
}

template <class T, SClass_ID Super, class V>
void TcbController<T, Super, V>::PutInOrder() {
  const auto byTime = [](const Key& a, const Key& b) { return a.time < b.time; };
  if (std::is_sorted(keys.begin(), keys.end(), byTime)) {
    // nothing to move
  } else if (params.AllDefault()) {
    std::stable_sort(keys.begin(), keys.end(), byTime);
  } else {
    // The parameters move with their keys: sort the pairs together, then part them again.
    struct Whole {
      Key key;
      TcbKeyParams params;
    };
    LargeTable<TcbKeyParams>& entries = params.Entries();
    std::vector<Whole> whole(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) whole[i] = {keys[i], entries[i]};
    std::stable_sort(whole.begin(), whole.end(), [](const Whole& a, const Whole& b) { return a.key.time < b.key.time; });
    for (std::size_t i = 0; i < keys.size(); ++i) {
      keys[i] = whole[i].key;
      entries[i] = whole[i].params;
    }
  }
  sorted = true;
  KeysChanged();
}

template <class T, SClass_ID Super, class V>
const LargeTable<typename TcbController<T, Super, V>::Key>& TcbController<T, Super, V>::Keys() {
  Prepare();
  return keys;
}

template <class T, SClass_ID Super, class V>
const TcbParamTable& TcbController<T, Super, V>::Params() {
  Prepare();
  return params;
}

template <class T, SClass_ID Super, class V>
bool TcbController<T, Super, V>::Prepare() {
  if (!sorted) PutInOrder();
  return !keys.empty();
}

template <class T, SClass_ID Super, class V>
int TcbController<T, Super, V>::KeyIndexAt(TimeValue t) {
  Prepare();
  BeforeChange();
  const auto at = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, TimeValue v) { return k.time < v; });
  const int index = static_cast<int>(at - keys.begin());
  if (at == keys.end() || at->time != t) {
    Key k;
    k.time = t;
    keys.insert(at, k);
    params.Insert(static_cast<std::size_t>(index));
  }
  KeysChanged();
  return index;
}

// The member templates are defined in this file alone, so code elsewhere links against these
// instantiations; each has its extern template line in the header.
template class TcbController<float, CTRL_FLOAT_CLASS_ID, float>;
template class TcbController<Point3, CTRL_POSITION_CLASS_ID, Point3>;
template class TcbController<Quat, CTRL_ROTATION_CLASS_ID, AngAxis>;

// ---- float and position ---------------------------------------------------------------------

float TcbFloatController::Evaluate(TimeValue t) {
  return Prepare() ? EvaluateCurve<float>(keys, params, t) : constant;
}

void TcbFloatController::SetValue(TimeValue t, const float& value, bool makeKey) {
  BeforeChange();
  if (makeKey) {
    keys[KeyIndexAt(t)].value = value;
  } else if (Prepare()) {
    const float delta = value - Evaluate(t);
    for (Key& k : keys) k.value += delta;
  } else {
    constant = value;
  }
  KeysChanged();
}

Point3 TcbPositionController::Evaluate(TimeValue t) {
  return Prepare() ? EvaluateCurve<Point3>(keys, params, t) : constant;
}

void TcbPositionController::SetValue(TimeValue t, const Point3& value, bool makeKey) {
  BeforeChange();
  if (makeKey) {
    keys[KeyIndexAt(t)].value = value;
  } else if (Prepare()) {
    const Point3 delta = value - Evaluate(t);
    for (Key& k : keys) k.value += delta;
  } else {
    constant = value;
  }
  KeysChanged();
}

// ---- rotation -------------------------------------------------------------------------------

/// From this many keys on, the accumulation starts on a thread of its own at SortKeys.
constexpr std::size_t kBackgroundAccumulationKeys = std::size_t{1} << 16;

TcbRotationController::~TcbRotationController() {
  AwaitBackground();
  AwaitCachePages();
}

void TcbRotationController::AwaitBackground() {
  if (accumulation.joinable()) accumulation.join();
  backgroundReads = false;
}

void TcbRotationController::AwaitCachePages() {
  if (cachePages.joinable()) cachePages.join();
}

// The threads below never use the worker pool: a first evaluation may wait for them from inside
// a pool job, and must not wait for the pool then.

void TcbRotationController::KeysSized() {
  AwaitCachePages();
  const std::size_t n = keys.size();
  if (n < kBackgroundAccumulationKeys || WorkerPool::Shared().Threads() < 2 || cache.capacity() >= n) return;
  try {
    LargeTable<Span>().swap(cache);
    cache.reserve(n);
    cachePages = std::thread([block = static_cast<void*>(cache.data()), bytes = n * sizeof(Span)] { Populate(block, bytes); });
  } catch (const std::exception&) {
    // no memory or no thread now: the cache is sized when it is built
  }
}

void TcbRotationController::KeysSorted() {
  const std::size_t n = keys.size();
  if (n < kBackgroundAccumulationKeys || WorkerPool::Shared().Threads() < 2) return;
  AwaitCachePages();
  try {
    if (cache.capacity() < n) {
      LargeTable<Span>().swap(cache);
      cache.reserve(n);
      PrefaultInRanges(cache.data(), n * sizeof(Span));
    }
    // Within its capacity, the cache's resize allocates nothing and cannot throw.
    accumulation = std::thread([this, n] {
      cache.resize(n);
      for (std::size_t i = 0; i < n; ++i) cache[i].in = Quat(keys[i].value);
      AccumulateOrientations();
      orientationsReady = true;
    });
  } catch (const std::exception&) {
    return; // no thread or no memory now: the first evaluation builds it all
  }
  backgroundReads = true;
}

void TcbRotationController::AccumulateOrientations() {
  // Accumulate the relative keys; keep neighbours in one hemisphere for the short way round.
  Quat q;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Quat next = Normalized(q * cache[i].in);
    if (i > 0 && QuatDot(q, next) < 0.0f) next = {-next.x, -next.y, -next.z, -next.w};
    cache[i].q = q = next;
    cache[i].in = cache[i].out = next;
  }
}

void TcbRotationController::BuildCache() {
  AwaitBackground();
  AwaitCachePages();
  const int n = static_cast<int>(keys.size());
  if (cache.capacity() > cache.size() && orientationsReady) cache.shrink_to_fit();
  if (!orientationsReady) {
    ResizeWhole(cache, static_cast<std::size_t>(n));
    cache.shrink_to_fit();
    // Each key's own rotation as a quaternion depends on that key alone: made in ranges, kept in
    // `in` until the accumulation overwrites it.
    ForEachRange(n, [this](int begin, int end) {
      for (int i = begin; i < end; ++i) cache[static_cast<std::size_t>(i)].in = Quat(keys[static_cast<std::size_t>(i)].value);
    });
    AccumulateOrientations();
    orientationsReady = true;
  }
  if (n < 2) {
    cacheValid = true;
    return;
  }
  // g[i]: the logarithm of the step from key i to key i+1, in key i's frame. Each is needed by
  // four tangents and control points, all within keys i-1 to i+2, so a walk over keys keeps the
  // three it needs at a time rather than a table of them. A key's control points depend on the
  // orientations of keys i-1 to i+2 alone, so ranges of keys are built apart, and those of a long
  // track on several threads; each point is the same whichever range computes it.
  const auto step = [&](int i) { return tcb::LogUnit(tcb::HamiltonProduct(cache[i].q.Conjugate(), cache[i + 1].q)); };
  struct Tangents {
    Point3 in, out;
  };
  // Tangents in the logarithm of interior key i, between its steps gPrev = g[i-1] and gNext = g[i].
  const auto interior = [&](int i, const Point3& gPrev, const Point3& gNext) {
    const Key& k = keys[i];
    const TcbKeyParams& p = params[static_cast<std::size_t>(i)];
    const auto w = tcb::KeyTangentWeights(p.tension, p.continuity, p.bias, static_cast<double>(k.time) - keys[i - 1].time,
                                          static_cast<double>(keys[i + 1].time) - k.time);
    return Tangents{gPrev * w.inPrev + gNext * w.inNext, gPrev * w.outPrev + gNext * w.outNext};
  };
  const auto controlPoints = [&](int begin, int end) {
    // At key i: gPrev = g[i-1], gNext = g[i], gAfter = g[i+1], each where it exists. The natural
    // ends need their neighbour's tangents: the first key key 1's, the last key key n-2's.
    const auto g = [&](int i) { return i >= 0 && i < n - 1 ? step(i) : Point3(); };
    Point3 gPrev = g(begin - 1), gNext = g(begin), gAfter = g(begin + 1);
    for (int i = begin; i < end; ++i) {
      Tangents t;
      if (i > 0 && i + 1 < n) t = interior(i, gPrev, gNext);
      if (i == 0) t.out = n == 2 ? gNext : (gNext * 3.0f - interior(1, gNext, gAfter).in) * 0.5f;
      if (i == n - 1) t.in = n == 2 ? gPrev : (gPrev * 3.0f - interior(n - 2, g(n - 3), gPrev).out) * 0.5f;
      const Quat& qi = cache[i].q;
      if (i + 1 < n) cache[i].out = Normalized(tcb::HamiltonProduct(qi, tcb::ExpUnit((t.out - gNext) * 0.5f)));
      if (i > 0) cache[i].in = Normalized(tcb::HamiltonProduct(qi, tcb::ExpUnit((gPrev - t.in) * 0.5f)));
      gPrev = gNext;
      gNext = gAfter;
      gAfter = g(i + 2);
    }
  };
  ForEachRange(n, controlPoints);
  cacheValid = true;
}

Quat TcbRotationController::Evaluate(TimeValue t) {
  if (!Prepare()) return constant;
  if (!cacheValid) BuildCache();
  const int n = static_cast<int>(keys.size());
  if (n == 1 || t <= keys.front().time) return cache.front().q;
  if (t >= keys.back().time) return cache.back().q;
  const int k = FindSegment([this](int i) { return keys[i].time; }, n, t);
  const float u = tcb::Ease(SegmentFraction(keys[k].time, keys[k + 1].time, t), params[k].easeOut, params[k + 1].easeIn);
  if (u == 0.0f && !std::signbit(u)) return tcb::SquadAtStart(cache[k].q, cache[k + 1].q, cache[k].out, cache[k + 1].in);
  return tcb::Squad(cache[k].q, cache[k + 1].q, cache[k].out, cache[k + 1].in, u);
}

Quat TcbRotationController::AbsoluteKey(int i) {
  if (!Prepare() || i < 0 || i >= static_cast<int>(keys.size())) return {};
  if (!cacheValid) BuildCache();
  return cache[i].q;
}

void TcbRotationController::SetValue(TimeValue t, const Quat& value, bool makeKey) {
  BeforeChange();
  const Quat target = Normalized(value);
  if (!Prepare()) {
    if (makeKey) {
      keys[KeyIndexAt(t)].value = AngAxis(target);
    } else {
      constant = target;
    }
    KeysChanged();
    return;
  }
  if (!makeKey) {
    // target = offset * q(t): the offset goes before the first key's rotation.
    const Quat offset = Normalized(target * Evaluate(t).Conjugate());
    keys.front().value = AngAxis(Normalized(offset * Quat(keys.front().value)));
    KeysChanged();
    return;
  }
  const auto after = std::upper_bound(keys.begin(), keys.end(), t, [](TimeValue v, const Key& k) { return v < k.time; });
  const int firstAfter = static_cast<int>(after - keys.begin());
  int before = firstAfter - 1;
  if (before >= 0 && keys[before].time == t) --before; // the key at t itself is rewritten
  const Quat previous = before >= 0 ? AbsoluteKey(before) : Quat();
  const bool hasNext = firstAfter < static_cast<int>(keys.size());
  const Quat next = hasNext ? AbsoluteKey(firstAfter) : Quat();
  const int k = KeyIndexAt(t);
  keys[k].value = AngAxis(Normalized(previous.Conjugate() * target));
  if (hasNext) keys[k + 1].value = AngAxis(Normalized(target.Conjugate() * next));
  KeysChanged();
}

} // namespace runtime
