/*
 * Answers one fixed class ID for geometry, lights and helpers alike.
 */
#include "runtime/scene/PlainObject.h"

#include "runtime/scene/ClassIds.h"

namespace runtime {

Class_ID PlainObject::GetClassId() { return PLAIN_OBJECT_CLASS_ID; }

} // namespace runtime
