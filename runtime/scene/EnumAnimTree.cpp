// The animation tree walk (Animatable::EnumAnimTree) and key ranges over it.
#include <algorithm>
#include <vector>

#include "host/sdk/Animatable.h"
#include "host/sdk/Types.h"
#include "runtime/scene/KeyRange.h"

// Order: the animatable itself; then, with SCOPE_SUBANIM, its sub-animatables 0, 1, ... (a node:
// transform controller, object; a transform controller: position, rotation, scale; a camera:
// field-of-view track, target-distance track), each with its own subtree; then, with
// SCOPE_CHILDREN, the child nodes in order with theirs. Missing sub-animatables are skipped but
// keep their numbers. The client of each visit is the animatable it hangs from. A callback result
// of ANIM_ENUM_STOP skips that subtree, ANIM_ENUM_ABORT ends the walk; any other value goes on.
// The walk keeps its own stack, so deep hierarchies cannot exhaust the call stack.
int Animatable::EnumAnimTree(AnimEnum* animEnum, Animatable* client, int subNumber) {
  if (animEnum == nullptr) return ANIM_ENUM_PROCEED;
  const int first = animEnum->VisitAnimatable(this, client, subNumber);
  if (first == ANIM_ENUM_ABORT) return ANIM_ENUM_ABORT;
  if (first == ANIM_ENUM_STOP) return ANIM_ENUM_PROCEED;

  struct Frame {
    Animatable* anim;
    int next;
  };
  const int scope = animEnum->Scope();
  const int baseDepth = animEnum->Depth();
  std::vector<Frame> stack{{this, 0}};
  int result = ANIM_ENUM_PROCEED;
  while (!stack.empty()) {
    Animatable* anim = stack.back().anim;
    const int subs = (scope & SCOPE_SUBANIM) != 0 ? std::max(anim->NumSubs(), 0) : 0;
    const int kids = (scope & SCOPE_CHILDREN) != 0 ? std::max(anim->NumChildren(), 0) : 0;
    const int i = stack.back().next++;
    if (i >= subs + kids) {
      stack.pop_back();
      continue;
    }
    const bool isSub = i < subs;
    const int number = isSub ? i : i - subs;
    Animatable* part = isSub ? anim->SubAnim(number) : anim->ChildAnim(number);
    if (part == nullptr) continue;
    animEnum->SetDepth(baseDepth + static_cast<int>(stack.size()));
    const int r = animEnum->VisitAnimatable(part, anim, number);
    if (r == ANIM_ENUM_ABORT) {
      result = ANIM_ENUM_ABORT;
      break;
    }
    if (r != ANIM_ENUM_STOP) stack.push_back({part, 0});
  }
  animEnum->SetDepth(baseDepth);
  return result;
}

namespace runtime {
namespace {

class KeyRangeUnion final : public AnimEnum {
public:
  explicit KeyRangeUnion(int scope) : AnimEnum(scope) {}
  int VisitAnimatable(Animatable* animatable, Animatable*, int) override {
    const Interval iv = animatable->GetTimeRange(TIMERANGE_KEYS);
    if (!iv.Empty()) {
      range = range.Empty() ? iv : Interval(std::min(range.Start(), iv.Start()), std::max(range.End(), iv.End()));
    }
    return ANIM_ENUM_PROCEED;
  }
  Interval range;
};

} // namespace

Interval KeyRange(Animatable& root, int scope) {
  KeyRangeUnion walk(scope);
  root.EnumAnimTree(&walk, nullptr, 0);
  return walk.range;
}

} // namespace runtime
