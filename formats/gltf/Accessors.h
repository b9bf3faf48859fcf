#pragma once
// Reading accessor data: bounds, strides, normalized integers and sparse substitution.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Result.h"
#include "formats/gltf/Model.h"
#include "scene/SceneDescription.h"


namespace gltf {

using base::Error;
using base::Result;
using base::Status;

// The format-neutral scene this format reads into.
using namespace ::scene;

/// Bytes of one element of an accessor (matrix columns padded to 4 bytes as the format asks);
/// 0 for an unknown type or component type.
std::size_t ElementSize(int componentType, AccessorType type);

/// Components of an accessor type (SCALAR 1 ... MAT4 16); 0 for an unknown type.
int ComponentCount(AccessorType type);

/// Checks that every element of accessor `index`, its sparse indices and values included, lies
/// within its buffer view and buffer, and that sparse indices increase and stay below the count.
Status CheckAccessor(const Model& model, int index);

/// Reads accessor `index` into out as count x components floats, replacing what out held (one
/// allocation at most). Integer components are mapped as normalized values when the accessor is
/// normalized, else taken as they are. The accessor must have been checked with CheckAccessor.
void ReadFloats(const Model& model, int index, KeyFloats& out);

/// "accessor 3", or "accessor 3 ('times')" when it has a name: how messages name it.
std::string AccessorLabel(const Model& model, int index);

} // namespace gltf
