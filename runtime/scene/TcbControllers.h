#pragma once
// The host's keyed tension/continuity/bias controllers: float (0x442311, 0), position
// (0x442312, 0) and rotation (0x442313, 0). They offer a KeyInterface (GetInterface with
// I_KEYINTERFACE) and evaluate as Kochanek-Bartels splines (TcbSpline.h).
//
// Key table: SetNumKeys is O(n), SetKey O(1) (O(n) once, for the first key set with parameters
// other than the defaults), SortKeys O(n) when the keys are in order and O(n log n) otherwise. Evaluation sorts first if keys were set since the last sort.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "host/geometry/Quat.h"
#include "runtime/scene/ControllerBase.h"
#include "runtime/scene/LargeTable.h"
#include "runtime/scene/WorldCache.h"

namespace runtime {

/// A stored key's time and value (the value of its track's kind).
template <class V>
struct TcbTrackKey {
  TimeValue time = 0;
  V value{};
};

/// A key's flags and shape parameters. All zero (the default) is what an imported key has.
struct TcbKeyParams {
  DWORD flags = 0;
  float tension = 0.0f;
  float continuity = 0.0f;
  float bias = 0.0f;
  float easeIn = 0.0f;
  float easeOut = 0.0f;

  /// Bit for bit all zero: a -0.0 or a NaN is not the default, so it is stored and read back.
  bool IsDefault() const {
    const auto zero = [](float f) { return std::bit_cast<std::uint32_t>(f) == 0; };
    return flags == 0 && zero(tension) && zero(continuity) && zero(bias) && zero(easeIn) && zero(easeOut);
  }
};

/// The parameters of a key table, kept beside the times and values. While every key has the
/// default parameters the table holds nothing, so a long imported track costs only its times
/// and values; the first key set with other parameters gives every key its own entry.
class TcbParamTable {
public:
  const TcbKeyParams& operator[](std::size_t i) const { return entries.empty() ? kDefault : entries[i]; }
  /// Key i of a table of count keys gets p. Inline, as it runs once a key while a track fills.
  void Set(std::size_t i, std::size_t count, const TcbKeyParams& p) {
    if (entries.empty() && p.IsDefault()) return;
    Store(i, count, p);
  }
  /// The table follows its keys to count keys; new keys have the defaults.
  void Resize(std::size_t count);
  /// A key with the defaults is inserted at i.
  void Insert(std::size_t i);
  /// True while every key has the defaults (nothing is stored).
  bool AllDefault() const { return entries.empty(); }
  /// One entry per key (empty while AllDefault).
  LargeTable<TcbKeyParams>& Entries() { return entries; }

private:
  void Store(std::size_t i, std::size_t count, const TcbKeyParams& p);

  static constexpr TcbKeyParams kDefault{};
  LargeTable<TcbKeyParams> entries;
};

/// The key table and KeyInterface shared by the three TCB classes. T is the evaluated value, V
/// the key value (the same, except for rotations: AngAxis keys, Quat values).
template <class T, SClass_ID Super, class V>
class TcbController : public TypedController<T, Super>, public KeyInterface {
public:
  using Key = TcbTrackKey<V>;

  Class_ID GetClassId() override;
  /// The key interface, unless hidden (SetKeyInterfaceHidden).
  void* GetInterface(ULONG id) override;
  int NumKeys() override;
  TimeValue KeyTime(int i) override;

  int GetNumKeys() final { return static_cast<int>(keys.size()); }
  void SetNumKeys(int n) final;
  void GetKey(int i, TcbKey* key) final;
  void SetKey(int i, const TcbKey& key) final;
  void SortKeys() final;

  /// The keys' times and values in time order.
  const LargeTable<Key>& Keys();
  /// The keys' parameters, in the order of Keys().
  const TcbParamTable& Params();
  /// The value the track gives without keys.
  const T& Constant() const { return constant; }
  /// Fault seam: a hidden key interface makes GetInterface(I_KEYINTERFACE) give null.
  void SetKeyInterfaceHidden(bool hidden) { keyInterfaceHidden = hidden; }

protected:
  explicit TcbController(const T& constantValue) : constant(constantValue) {}
  /// Sorts the keys if needed; true when there are keys.
  bool Prepare();
  /// Index of the key at time t after making one there (a zero key when there was none).
  int KeyIndexAt(TimeValue t);
  /// Called after every change of the key table or the constant.
  void KeysChanged() {
    NoteSceneChange();
    DropCaches();
  }
  /// Forgets what the track derived from its keys.
  virtual void DropCaches() {}
  /// Called before anything changes the keys or their parameters: waits for work that reads them
  /// on another thread.
  void BeforeChange() {
    if (backgroundReads) AwaitBackground();
  }
  /// Waits for the work that backgroundReads tells of; clears it.
  virtual void AwaitBackground() {}
  /// Called when SortKeys has put the keys in order (a track's keys are set).
  virtual void KeysSorted() {}
  /// Called when SetNumKeys has sized the table (a track's keys are about to be set).
  virtual void KeysSized() {}

  LargeTable<Key> keys;
  TcbParamTable params;
  T constant;
  /// True while another thread may read keys and params (see AwaitBackground).
  bool backgroundReads = false;

private:
  /// Sorts the keys by time (stable), their parameters with them.
  void PutInOrder();
  bool sorted = true;
  bool keyInterfaceHidden = false;
};

/// TCB float track.
class TcbFloatController final : public TcbController<float, CTRL_FLOAT_CLASS_ID, float> {
public:
  explicit TcbFloatController(float constantValue = 0.0f) : TcbController(constantValue) {}
  float Evaluate(TimeValue t) override;
  void SetValue(TimeValue t, const float& value, bool makeKey) override;
  /// No key or one: the same value at every time.
  bool IsConstant() override { return keys.size() <= 1; }
};

/// TCB position track.
class TcbPositionController final : public TcbController<Point3, CTRL_POSITION_CLASS_ID, Point3> {
public:
  explicit TcbPositionController(const Point3& constantValue = {}) : TcbController(constantValue) {}
  Point3 Evaluate(TimeValue t) override;
  void SetValue(TimeValue t, const Point3& value, bool makeKey) override;
  /// No key or one: the same value at every time.
  bool IsConstant() override { return keys.size() <= 1; }
};

/// TCB rotation track. Keys are RELATIVE: key i's AngAxis is the rotation that follows key
/// i-1's orientation (key 0 follows the identity), so the orientation at key i is
/// q_i = q_(i-1) * rel_i in Quat's left-first composition. The accumulated orientations and the
/// spline's inner control points are cached and rebuilt after a change of the keys. Between
/// keys the track takes the shorter way round: a key cannot hold more than a half turn.
///
/// The accumulation is sequential, key after key. For a long track it starts on a thread of its
/// own when SortKeys ends (the keys are set then, and an importer goes on to its other tracks),
/// and the first evaluation waits for it; any change of the keys waits for it first. The cache's
/// fresh pages are faulted in on another thread from SetNumKeys on, while the keys are set.
class TcbRotationController final : public TcbController<Quat, CTRL_ROTATION_CLASS_ID, AngAxis> {
public:
  explicit TcbRotationController(const Quat& constantValue = {}) : TcbController(constantValue) {}
  ~TcbRotationController() override;
  Quat Evaluate(TimeValue t) override;
  /// makeKey: a key at t whose orientation is value; the following key's relative rotation is
  /// rewritten so that its orientation stays.
  void SetValue(TimeValue t, const Quat& value, bool makeKey) override;
  /// The accumulated (absolute) orientation at key i, in time order; identity out of range.
  Quat AbsoluteKey(int i);
  /// No key or one: the same value at every time.
  bool IsConstant() override { return keys.size() <= 1; }

private:
  struct Span {
    Quat q;     // orientation at the key
    Quat out;   // inner control point leaving the key
    Quat in;    // inner control point arriving at the key
  };
  void DropCaches() override {
    cacheValid = false;
    orientationsReady = false;
  }
  void AwaitBackground() override;
  void KeysSorted() override;
  void KeysSized() override;
  /// Waits for cachePages.
  void AwaitCachePages();
  void BuildCache();
  /// Each key's orientation into cache (sized to the keys, each key's own rotation in `in`).
  void AccumulateOrientations();
  LargeTable<Span> cache;
  bool cacheValid = false;
  /// The cache's orientations are the keys' (its control points may not be).
  bool orientationsReady = false;
  /// The accumulation of a long track, from SortKeys to the first evaluation or change.
  std::thread accumulation;
  /// Faults in the pages of the cache's storage, from SetNumKeys on, while the keys are set.
  std::thread cachePages;
};

extern template class TcbController<float, CTRL_FLOAT_CLASS_ID, float>;
extern template class TcbController<Point3, CTRL_POSITION_CLASS_ID, Point3>;
extern template class TcbController<Quat, CTRL_ROTATION_CLASS_ID, AngAxis>;

} // namespace runtime
