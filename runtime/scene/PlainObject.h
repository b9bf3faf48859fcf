#pragma once
// Objects that are not cameras: geometry (GEOMOBJECT_CLASS_ID), lights (LIGHT_CLASS_ID) and
// helpers (HELPER_CLASS_ID). They carry nothing but their kind; the scene needs no more of them.
#include "host/sdk/Scene.h"
#include "runtime/scene/Ownership.h"

namespace runtime {

class PlainObject final : public SceneObject, public Holdable {
public:
  explicit PlainObject(SClass_ID superClassId) : superClass(superClassId) {}
  ~PlainObject() override { LeaveHolder(this); }

  SClass_ID GetSuperClassId() override { return superClass; }
  Class_ID GetClassId() override;
  void DeleteThis() override { delete this; }

private:
  SClass_ID superClass;
};

} // namespace runtime
