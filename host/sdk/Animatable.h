#pragma once
// The base of everything in a scene that can be animated or walked: nodes, objects, controllers.
#include "host/geometry/Interval.h"
#include "host/sdk/Types.h"

class Animatable;

// AnimEnum scope bits: which parts of the tree a walk visits.
inline constexpr int SCOPE_DOCLOSED = 1; ///< also tracks that a track view would show closed
inline constexpr int SCOPE_SUBANIM = 2;  ///< sub-animatables (controllers, the object, its tracks)
inline constexpr int SCOPE_CHILDREN = 4; ///< child nodes of a node
inline constexpr int SCOPE_ALL = SCOPE_DOCLOSED | SCOPE_SUBANIM | SCOPE_CHILDREN;

// AnimEnum::VisitAnimatable results.
inline constexpr int ANIM_ENUM_PROCEED = 1; ///< go on, into this animatable's subtree too
inline constexpr int ANIM_ENUM_STOP = 2;    ///< go on, but skip this animatable's subtree
inline constexpr int ANIM_ENUM_ABORT = 3;   ///< end the whole walk

/// The callback of Animatable::EnumAnimTree.
class AnimEnum {
public:
  /// scope: SCOPE_* bits; depth: current depth, kept by the walk; timeMask: reserved, 0xFFFFFFFF.
  AnimEnum(int scope = SCOPE_ALL, int depth = 0, DWORD timeMask = 0xFFFFFFFF)
      : scope(scope), depth(depth), timeMask(timeMask) {}
  virtual ~AnimEnum() = default;

  /// Called once per animatable visited; client is the animatable whose sub-animatable (or child)
  /// this is, subNumber its index there. Returns an ANIM_ENUM_* value.
  virtual int VisitAnimatable(Animatable* animatable, Animatable* client, int subNumber) = 0;

  void SetScope(int s) { scope = s; }
  int Scope() const { return scope; }
  int Depth() const { return depth; }
  void SetDepth(int d) { depth = d; }
  DWORD TimeMask() const { return timeMask; }

protected:
  int scope;
  int depth;
  DWORD timeMask;
};

class Animatable {
public:
  virtual ~Animatable() = default;

  virtual SClass_ID GetSuperClassId() = 0;
  virtual Class_ID GetClassId() = 0;

  /// Sub-animatables in a fixed order (see each class).
  virtual int NumSubs() { return 0; }
  virtual Animatable* SubAnim(int) { return nullptr; }
  /// Child nodes (only nodes have them); visited when the walk's scope has SCOPE_CHILDREN.
  virtual int NumChildren() { return 0; }
  virtual Animatable* ChildAnim(int) { return nullptr; }

  /// The span of this animatable's own keys (flags: TIMERANGE_KEYS); the empty interval when it
  /// has none.
  virtual Interval GetTimeRange(DWORD flags) {
    (void)flags;
    return Interval();
  }
  /// An optional interface by identifier (I_KEYINTERFACE), or null.
  virtual void* GetInterface(ULONG id) {
    (void)id;
    return nullptr;
  }
  /// Discards the object: detaches it from whatever holds it and frees it.
  virtual void DeleteThis() = 0;

  /// Visits this animatable (with client and subNumber), then, as the scope allows, its
  /// sub-animatables and child nodes depth first. Returns ANIM_ENUM_ABORT when the callback ended
  /// the walk, else ANIM_ENUM_PROCEED. Defined by the host.
  int EnumAnimTree(AnimEnum* animEnum, Animatable* client, int subNumber);
};
