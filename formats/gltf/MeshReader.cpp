/*
 * Turns the triangle meshes shown by a scene's nodes into lists of positions and indices.
 * ReadMeshes walks scene.nodes and has one MeshLoader read each mesh on first use, then copies
 * that result for later nodes showing the same mesh. The loader takes primitives from the raw
 * JSON, but accessors, views and buffers from the model, and appends the primitives of a mesh to
 * one geometry. Reads and copies draw on a single budget, checked before a primitive's data is
 * read. Primitives that can't be drawn become warnings, while malformed ones end the whole read
 * with an error.
 */
#include "formats/gltf/MeshReader.h"

#include "formats/gltf/Model.h"

#include <cstring>
#include <string>
#include <vector>

#include "formats/gltf/Accessors.h"

namespace gltf {
namespace {

using json = nlohmann::ordered_json;

constexpr int kModeTriangles = 4;
// The component types indices may have (glTF: unsigned byte, short or int).
constexpr int kUnsignedByte = 5121;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;


// Used only for the warning about modes that are not drawn, so 4 (triangles) has no case and would
// give "unknown".
const char* ModeName(int mode) {
  switch (mode) {
  case 0: return "points";
  case 1: return "lines";
  case 2: return "line loop";
  case 3: return "line strip";
  case 5: return "triangle strip";
  case 6: return "triangle fan";
  default: return "unknown";
  }
}

// Bytes per index, with 0 marking a type that indices may not have; ReadPrimitive relies on that 0
// to refuse an accessor.
std::size_t IndexSize(int componentType) {
  switch (componentType) {
  case kUnsignedByte: return 1;
  case kUnsignedShort: return 2;
  case kUnsignedInt: return 4;
  default: return 0;
  }
}

// Widens an index of 1, 2 or 4 bytes to 32 bits; a size other than 1 or 2 is read as 4. Copying
// with memcpy keeps the read valid when offset and stride leave p unaligned.
std::uint32_t ReadIndex(const std::uint8_t* p, std::size_t size) {
  if (size == 1) return *p;
  if (size == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

/// The values of a checked accessor of unsigned integer scalars, sparse values substituted. Read
/// here rather than as floats, which hold integers exactly only up to 2^24.
std::vector<std::uint32_t> ReadIndices(const Model& m, int index) {
  // Nothing is tested from here on: the caller must have passed the accessor through CheckAccessor
  // and IndexSize first, as ReadPrimitive does.
  const auto& a = m.accessors[static_cast<std::size_t>(index)];
  const std::size_t size = IndexSize(a.componentType);
  std::vector<std::uint32_t> out(a.count, 0);
  if (a.bufferView >= 0) {
    const auto& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const std::uint8_t* data = m.buffers[static_cast<std::size_t>(view.buffer)].data.data() + view.byteOffset + a.byteOffset;
    // A stride of 0 means tightly packed: unsigned shorts then step by 2, so element 5 lies 10
    // bytes in.
    const std::size_t stride = view.byteStride != 0 ? view.byteStride : size;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = ReadIndex(data + i * stride, size);
  }
  if (a.sparse.isSparse) {
    const auto& sp = a.sparse;
    const auto& iv = m.bufferViews[static_cast<std::size_t>(sp.indices.bufferView)];
    const auto& vv = m.bufferViews[static_cast<std::size_t>(sp.values.bufferView)];
    const std::uint8_t* where = m.buffers[static_cast<std::size_t>(iv.buffer)].data.data() + iv.byteOffset +
                                static_cast<std::size_t>(sp.indices.byteOffset);
    const std::uint8_t* values = m.buffers[static_cast<std::size_t>(vv.buffer)].data.data() + vv.byteOffset +
                                 static_cast<std::size_t>(sp.values.byteOffset);
    const std::size_t whereSize = IndexSize(sp.indices.componentType);
    for (std::size_t i = 0; i < static_cast<std::size_t>(sp.count); ++i) {
      // The first array says which element to replace and has a component type of its own; the
      // second holds the new values in the accessor's type. With byte positions and short values,
      // step i reads at i and at 2 * i. This runs after the dense values are in, so the sparse
      // ones win.
      out[ReadIndex(where + i * whereSize, whereSize)] = ReadIndex(values + i * size, size);
    }
  }
  return out;
}

// Gives nullptr both for a missing key and for a j that is no object, so lookups can be chained
// without testing types. The result points into j, and a JSON null comes back as a non-null
// pointer.
const json* Member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

/// Reads the meshes of one file against one budget of triangles and vertices.
class MeshLoader {
public:
  // Keeps references to the document's model and JSON and to the warnings list, so these must
  // outlive the loader.
  MeshLoader(const Document& doc, std::size_t maxTriangles, std::vector<std::string>& warnings)
      : model_(doc.model), meshes_(Member(doc.json, "meshes")), maxTriangles_(maxTriangles), warnings_(warnings) {}
  MeshLoader(const MeshLoader&) = delete;
  MeshLoader& operator=(const MeshLoader&) = delete;

  /// Every TRIANGLES primitive of mesh `mesh` appended to out.
  base::Status ReadMesh(int mesh, scene::MeshGeometry& out) {
    // A negative mesh turns into a huge std::size_t and fails the same bound test; object is then
    // null and the call ends in the primitives error below.
    const json* object = meshes_ && meshes_->is_array() && static_cast<std::size_t>(mesh) < meshes_->size()
                             ? &(*meshes_)[static_cast<std::size_t>(mesh)]
                             : nullptr;
    std::string label = "mesh " + std::to_string(mesh);
    if (const json* name = object ? Member(*object, "name") : nullptr; name && name->is_string()) {
      label += " ('" + name->get<std::string>() + "')";
    }
    const json* primitives = object ? Member(*object, "primitives") : nullptr;
    if (!primitives || !primitives->is_array()) return base::Error{label + ": primitives is not a list"};
    for (std::size_t p = 0; p < primitives->size(); ++p) {
      // An error leaves the primitives read so far in out, so the caller has to discard it.
      if (base::Status s = ReadPrimitive((*primitives)[p], label + " primitive " + std::to_string(p), out); !s) return s;
    }
    return {};
  }

  /// Counts a copy of geometry already read against the budget.
  base::Status Charge(const scene::MeshGeometry& geometry, const std::string& what) {
    // Copies take memory like fresh reads: a mesh of 400 triangles shown by three nodes counts as
    // 1200.
    return Spend(geometry.indices.size() / 3, geometry.positions.size(), what);
  }

private:
  base::Status ReadPrimitive(const json& primitive, const std::string& what, scene::MeshGeometry& out) {
    const json* mode = Member(primitive, "mode");
    // A missing mode, or one that is not an integer, counts as triangles.
    const int modeValue = mode && mode->is_number_integer() ? mode->get<int>() : kModeTriangles;
    const json* attributes = Member(primitive, "attributes");
    const json* position = attributes ? Member(*attributes, "POSITION") : nullptr;
    const json* extensions = Member(primitive, "extensions");
    // The cases that only warn come before the accessors are looked at, so a primitive of lines
    // with a bad accessor index is skipped rather than failing the file.
    if (modeValue != kModeTriangles) {
      warnings_.push_back(what + ": mode " + std::to_string(modeValue) + " (" + ModeName(modeValue) + ") is not drawn");
      return {};
    }
    // One extension of whatever kind is enough to skip the primitive; the warning names just the
    // first.
    if (extensions && extensions->is_object() && !extensions->empty()) {
      warnings_.push_back(what + ": extension '" + extensions->begin().key() + "' is not read; the primitive is not drawn");
      return {};
    }
    if (!position) {
      warnings_.push_back(what + ": no POSITION attribute; the primitive is not drawn");
      return {};
    }
    if (!position->is_number_integer()) return base::Error{what + ": POSITION is not an accessor index"};
    const int positions = position->get<int>();
    if (base::Status s = CheckAccessor(model_, positions); !s) return base::Error{what + ": " + s.error().message};
    const auto& positionAccessor = model_.accessors[static_cast<std::size_t>(positions)];
    if (ComponentCount(positionAccessor.type) != 3) {
      return base::Error{what + ": POSITION " + AccessorLabel(model_, positions) + " is not VEC3"};
    }
    const std::size_t vertexCount = positionAccessor.count;

    const json* indices = Member(primitive, "indices");
    int indexAccessor = -1;
    // Without indices the vertices are the corners themselves, so their count stands in for the
    // index count in the checks and the budget.
    std::size_t indexCount = vertexCount;
    if (indices) {
      if (!indices->is_number_integer()) return base::Error{what + ": indices is not an accessor index"};
      indexAccessor = indices->get<int>();
      if (base::Status s = CheckAccessor(model_, indexAccessor); !s) return base::Error{what + ": " + s.error().message};
      const auto& a = model_.accessors[static_cast<std::size_t>(indexAccessor)];
      if (ComponentCount(a.type) != 1 || IndexSize(a.componentType) == 0) {
        return base::Error{what + ": indices " + AccessorLabel(model_, indexAccessor) +
                              " are not scalars of unsigned byte, short or int"};
      }
      indexCount = a.count;
    }
    // An accessor without a buffer view holds zeros but for its sparse values: such vertices all
    // lie at the origin and such indices all name vertex 0, so beyond the triangles the given values
    // can touch it draws nothing, however large its count (which costs memory, not bytes of file).
    for (const int accessor : {positions, indexAccessor}) {
      if (accessor < 0) continue;
      const Accessor& a = model_.accessors[static_cast<std::size_t>(accessor)];
      const std::size_t given = a.sparse.isSparse ? a.sparse.count : 0;
      // Each given value can touch one triangle, and one more is allowed for. With 2 sparse values
      // the limit is 3 * (2 + 1) = 9: a count of 9 goes on, 10 is skipped.
      if (a.bufferView < 0 && a.count > 3 * (given + 1)) {
        warnings_.push_back(what + ": " + (accessor == positions ? "POSITION " : "indices ") + AccessorLabel(model_, accessor) +
                            " has no bufferView and gives " + std::to_string(given) + " of its " +
                            std::to_string(a.count) + " values (the others are 0 and make no triangles); the primitive "
                            "is not drawn");
        return {};
      }
    }
    if (indexCount % 3 != 0) {
      return base::Error{what + ": " + std::to_string(indexCount) + (indices ? " indices" : " vertices without indices") +
                            " do not make whole triangles"};
    }
    // Charged before the floats and indices are read, so an oversized count is refused before
    // memory is spent on it.
    if (base::Status s = Spend(indexCount / 3, vertexCount, what); !s) return s;

    // Indices in the file count from the primitive's own first vertex, while out joins several
    // primitives. If 4 vertices are already there, index 2 becomes 6.
    const std::size_t base = out.positions.size();
    scene::KeyFloats floats;
    ReadFloats(model_, positions, floats);
    out.positions.reserve(base + vertexCount);
    for (std::size_t k = 0; k < vertexCount; ++k) out.positions.emplace_back(floats[3 * k], floats[3 * k + 1], floats[3 * k + 2]);

    out.indices.reserve(out.indices.size() + indexCount);
    if (indexAccessor < 0) {
      for (std::size_t k = 0; k < vertexCount; ++k) out.indices.push_back(static_cast<std::uint32_t>(base + k));
      return {};
    }
    const std::vector<std::uint32_t> values = ReadIndices(model_, indexAccessor);
    for (std::size_t k = 0; k < values.size(); ++k) {
      // Compared before base is added; afterwards a bad index could silently name a vertex of
      // another primitive.
      if (values[k] >= vertexCount) {
        return base::Error{what + ": index " + std::to_string(k) + " of " + AccessorLabel(model_, indexAccessor) + " is " +
                              std::to_string(values[k]) + ", beyond the " + std::to_string(vertexCount) + " vertices"};
      }
      out.indices.push_back(static_cast<std::uint32_t>(base + values[k]));
    }
    return {};
  }

  // Adds to the running totals, then tests them. With a maximum of 1000, exactly 1000 triangles
  // and 3000 vertices still pass. The factor of three lets a mesh without indices, with three
  // vertices to a triangle, reach the full triangle count. A refused amount stays counted, so an
  // error has to end the read.
  base::Status Spend(std::size_t triangles, std::size_t vertices, const std::string& what) {
    triangles_ += triangles;
    vertices_ += vertices;
    if (triangles_ > maxTriangles_ || vertices_ > 3 * maxTriangles_) {
      return base::Error{what + ": the scene's meshes hold more than " + std::to_string(maxTriangles_) +
                            " triangles (or " + std::to_string(3 * maxTriangles_) +
                            " vertices); a terrain this large is not read"};
    }
    return {};
  }

  const Model& model_;
  // Null when the document has no "meshes"; otherwise it may still be something other than an
  // array, which ReadMesh tests.
  const json* meshes_;
  std::size_t maxTriangles_;
  std::vector<std::string>& warnings_;
  std::size_t triangles_ = 0;
  std::size_t vertices_ = 0;
};

} // namespace

// On an error, scene.meshes and scene.warnings keep what earlier nodes added.
base::Status ReadMeshes(const Document& doc, scene::SceneDescription& scene, std::size_t maxTriangles) {
  const Model& m = doc.model;
  MeshLoader loader(doc, maxTriangles, scene.warnings);
  const json* meshes = Member(doc.json, "meshes");
  // A mesh that several nodes show is read once; meshes that hold nothing drawable stay out.
  std::vector<long long> readInto(meshes && meshes->is_array() ? meshes->size() : 0, -2);  // -2: not read, -1: nothing drawn
  for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
    const scene::NodeDescription& node = scene.nodes[i];
    if (node.kind != scene::NodeKind::Mesh) continue;
    const int mesh = m.nodes[static_cast<std::size_t>(node.sourceIndex)].mesh;
    if (mesh < 0 || static_cast<std::size_t>(mesh) >= readInto.size()) continue;
    long long& known = readInto[static_cast<std::size_t>(mesh)];
    // Skipping here also keeps the mesh's warnings from being repeated for every node that shows
    // it.
    if (known == -1) continue;
    scene::MeshGeometry geometry;
    if (known >= 0) {
      // A full copy, since each entry of scene.meshes belongs to one node; its node field is
      // overwritten below.
      geometry = scene.meshes[static_cast<std::size_t>(known)];
      if (base::Status s = loader.Charge(geometry, "node '" + node.name + "'"); !s) return s;
    } else if (base::Status s = loader.ReadMesh(mesh, geometry); !s) {
      return s;
    }
    if (geometry.indices.empty()) {
      known = -1;
      continue;
    }
    // The index into scene.nodes, not the file's node index, which is sourceIndex.
    geometry.node = static_cast<int>(i);
    // Taken before the push, when the size equals the place the geometry is about to get: with 2
    // meshes stored it records 2. Later copies leave it pointing at the first.
    if (known < 0) known = static_cast<long long>(scene.meshes.size());
    scene.meshes.push_back(std::move(geometry));
  }
  return {};
}

} // namespace gltf
