#pragma once
// Single ownership of scene parts. Every node, object and controller has at most one holder: the
// scene root or a parent node holds nodes, a node holds its object and transform controller, a
// transform controller its sub-controllers, a camera its tracks. A holder discards what it holds
// when it is destroyed or when it replaces it. Destroying a held part (DeleteThis or delete)
// first removes it from its holder, so no holder is left pointing at freed memory.
#include "host/sdk/Animatable.h"

namespace runtime {

/// Something that holds scene parts.
class Holder {
public:
  /// Forgets child without touching it: child is being destroyed or moves to another holder.
  /// A child the holder does not hold is ignored.
  virtual void Release(Animatable* child) = 0;

protected:
  ~Holder() = default;
};

/// The holder link of a scene part. The most derived destructor calls LeaveHolder.
class Holdable {
public:
  Holder* GetHolder() const { return holder; }
  /// Makes h the holder of self (this part), taking it from the holder it had.
  void MoveTo(Holder* h, Animatable* self) {
    if (holder == h) return;
    LeaveHolder(self);
    holder = h;
  }

protected:
  Holdable() = default;
  Holdable(const Holdable&) = delete;
  Holdable& operator=(const Holdable&) = delete;
  ~Holdable() = default;
  /// Removes self from its holder, if any.
  void LeaveHolder(Animatable* self) {
    if (Holder* h = holder) {
      holder = nullptr;
      h->Release(self);
    }
  }

private:
  Holder* holder = nullptr;
};

/// Discards what slot holds, if anything, and clears the slot first.
template <class T>
void Discard(T*& slot) {
  if (T* part = slot) {
    slot = nullptr;
    part->DeleteThis();
  }
}

} // namespace runtime
