/*
 * Turns a parsed glTF JSON document into a Model, stopping at the first fault with an Error that
 * says where it is. Small typed getters each fetch one member and check its kind, and Reader calls
 * them in passes over the top-level lists. The list lengths are gathered in sizes before the first
 * pass, because an object may refer to a list that is read later. The mesh, skin, material and
 * texture passes check references and store nothing in the Model. A buffer's bytes are either held
 * by its Buffer or borrowed from the caller's BIN chunk.
 */
#include "formats/gltf/ModelReader.h"

#include <cmath>
#include <cstdint>

#include "formats/gltf/Base64.h"

namespace gltf {
namespace {

using json = nlohmann::ordered_json;

// Leaves the calling function with the error when expr fails and drops any value it gave. The
// do/while makes it one statement, so it can follow an if without braces.
#define TRY(expr)                                                                                                      \
  do {                                                                                                                 \
    if (auto s_ = (expr); !s_) return s_.error();                                                                      \
  } while (0)

// Writes target only on success, so a failed read leaves the target as it was. The value is moved
// out of the Result, which saves copying strings and vectors.
#define TRY_ASSIGN(target, expr)                                                                                       \
  do {                                                                                                                 \
    auto r_ = (expr);                                                                                                  \
    if (!r_) return r_.error();                                                                                        \
    target = std::move(*r_);                                                                                           \
  } while (0)

/// A value as a message shows it: its JSON, cut to 40 characters.
std::string Shown(const json& v) {
  // With the default handler dump throws on invalid UTF-8. The replace handler keeps a broken
  // string from turning an error message into an exception.
  std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
  // 37 characters and three dots make 40; a text of exactly 40 stays whole.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Gives the "node 2" form with which most messages start.
std::string Label(const char* kind, std::size_t i) { return std::string(kind) + " " + std::to_string(i); }

// Null means that the key is absent. A key that is present with the JSON value null gives a
// non-null pointer, so the type checks of the callers reject it. The pointer leads into obj and
// lasts no longer than the document.
const json* Member(const json& obj, const char* key) {
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

/// How many objects each top-level list holds, to check indices against.
struct Sizes {
  // Zero stands for a list that is absent, so any index into it fails the range check.
  std::size_t buffers = 0, bufferViews = 0, accessors = 0, nodes = 0, cameras = 0, meshes = 0, skins = 0,
              materials = 0, textures = 0, images = 0, samplers = 0, scenes = 0, animations = 0, lights = 0;
};

/// owner is empty for the file's own members ("scene").
Result<int> IndexValue(const json& v, const std::string& owner, const std::string& field, std::size_t size,
                       const char* kind) {
  // For owner "node 2" and field "camera" this is "node 2: camera "; without an owner it is just
  // "scene ".
  const std::string at = (owner.empty() ? "" : owner + ": ") + field + " ";
  // The parser stores 3 as unsigned, -1 as signed and 3.0 as floating point, so the last two are
  // refused here, as are strings and null.
  if (!v.is_number_unsigned()) return Error{at + Shown(v) + " is not an index"};
  const std::uint64_t i = v.get<std::uint64_t>();
  // The comparison is made in 64 bits, before the cast to int. Cast first, 4294967296 would become
  // 0 and pass as a reference to the first object.
  if (i >= size) {
    return Error{at + std::to_string(i) + " does not exist (the file has " + std::to_string(size) + " " + kind + ")"};
  }
  return static_cast<int>(i);
}

/// An optional reference (-1 when not given) or a required one.
Result<int> Index(const json& obj, const char* key, const std::string& owner, std::size_t size, const char* kind,
                  bool required = false) {
  // -1 can serve as "not given" because IndexValue refuses negative numbers, so no file can state
  // it.
  const json* v = Member(obj, key);
  if (!v) {
    if (required) return Error{owner + ": " + key + " is missing"};
    return -1;
  }
  return IndexValue(*v, owner, key, size, kind);
}

// Reads an array of references in file order and keeps duplicates. An absent optional array and an
// empty one both give an empty vector. In messages, each names a single element ("child") while
// key names the whole array.
Result<std::vector<int>> Indices(const json& obj, const char* key, const std::string& owner, std::size_t size,
                                 const char* kind, const char* each, bool required = false) {
  std::vector<int> out;
  const json* v = Member(obj, key);
  if (!v) {
    if (required) return Error{owner + ": " + key + " is missing"};
    return out;
  }
  if (!v->is_array()) return Error{owner + ": " + key + " is not an array"};
  out.reserve(v->size());
  for (const json& item : *v) {
    auto index = IndexValue(item, owner, each, size, kind);
    // One bad element fails the whole array, so a caller gets no partial list.
    if (!index) return index.error();
    out.push_back(*index);
  }
  return out;
}

// An absent optional member gives 0, the same as a stated 0, so this suits members for which both
// mean the same. 7.0 and -7 are refused along with "7", since the parser stores neither as
// unsigned.
Result<std::size_t> WholeNumber(const json& obj, const char* key, const std::string& owner, bool required) {
  const json* v = Member(obj, key);
  if (!v) {
    if (required) return Error{owner + ": " + key + " is missing"};
    return std::size_t{0};
  }
  if (!v->is_number_unsigned()) return Error{owner + ": " + key + " " + Shown(*v) + " is not a whole number"};
  return static_cast<std::size_t>(v->get<std::uint64_t>());
}

// Takes integers as well as fractions. An absent optional member gives 0.0, which a caller cannot
// tell from a stated 0.
Result<double> Number(const json& obj, const char* key, const std::string& owner, bool required) {
  const json* v = Member(obj, key);
  if (!v) {
    if (required) return Error{owner + ": " + key + " is missing"};
    return 0.0;
  }
  if (!v->is_number()) return Error{owner + ": " + key + " " + Shown(*v) + " is not a number"};
  return v->get<double>();
}

// An absent optional string and a stated empty one both come back empty.
Result<std::string> Text(const json& obj, const char* key, const std::string& owner, bool required = false) {
  const json* v = Member(obj, key);
  if (!v) {
    if (required) return Error{owner + ": " + key + " is missing"};
    return std::string();
  }
  if (!v->is_string()) return Error{owner + ": " + key + " " + Shown(*v) + " is not a string"};
  return v->get<std::string>();
}

/// An optional array of `length` finite numbers (empty when not given).
Result<std::vector<double>> Numbers(const json& obj, const char* key, const std::string& owner, std::size_t length) {
  std::vector<double> out;
  const json* v = Member(obj, key);
  if (!v) return out;
  // The length is compared first, so a wrong count fails without looking at the elements.
  bool ok = v->is_array() && v->size() == length;
  if (ok) {
    for (const json& n : *v) {
      // Once ok is false the && skips the rest. That also keeps get<double> from being called on
      // an element that is not a number, where it would throw.
      ok = ok && n.is_number() && std::isfinite(n.get<double>());
      if (ok) out.push_back(n.get<double>());
    }
  }
  if (!ok) return Error{owner + ": " + key + " is not " + std::to_string(length) + " finite numbers"};
  return out;
}

/// A member that must be an object when given; null when it is not given.
Result<const json*> Object(const json& obj, const char* key, const std::string& owner, bool required = false) {
  // An absent optional object is a success that holds a null pointer, so callers must test the
  // pointer after TRY_ASSIGN has passed.
  const json* v = Member(obj, key);
  if (!v) {
    if (required) return Error{owner + ": " + key + " is missing"};
    return static_cast<const json*>(nullptr);
  }
  if (!v->is_object()) return Error{owner + ": " + key + " is not an object"};
  return v;
}

/// A top-level list: empty when not given, an Error when it or an element is not what it must be.
Result<const json*> List(const json& doc, const char* key) {
  // Static, because Reader keeps the returned pointer after this call ends. An absent list then
  // needs no special case: its size is 0 and the loops over it do not run.
  static const json kEmpty = json::array();
  const json* v = Member(doc, key);
  if (!v) return &kEmpty;
  if (!v->is_array()) return Error{std::string(key) + " is not an array"};
  // Checked once for all elements, so the passes can look up members in any element without
  // testing its type again.
  for (std::size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_object()) return Error{std::string(key) + "[" + std::to_string(i) + "] is not an object"};
  }
  return v;
}

// Names match exactly, including case. Another name gives Unknown and no error, so whoever uses
// the accessor has to deal with that value.
AccessorType TypeNamed(const std::string& name) {
  static const std::pair<const char*, AccessorType> kTypes[] = {
      {"SCALAR", AccessorType::Scalar}, {"VEC2", AccessorType::Vec2}, {"VEC3", AccessorType::Vec3},
      {"VEC4", AccessorType::Vec4},     {"MAT2", AccessorType::Mat2}, {"MAT3", AccessorType::Mat3},
      {"MAT4", AccessorType::Mat4}};
  for (const auto& [text, type] : kTypes) {
    if (name == text) return type;
  }
  return AccessorType::Unknown;
}

// Serves one call of Read. It keeps references to the document and the sources, and pointers into
// the document, so both must outlive it.
class Reader {
public:
  Reader(const json& d, const BufferSources& s) : doc(d), sources(s) {}

  // Finds and measures every list first, then runs the passes. On an Error the Model may be partly
  // filled and has to be dropped.
  Status Read(Model& m, std::vector<std::string>& missingImages) {
    if (!doc.is_object()) return Error{"the JSON document is not an object"};
    // Each row ties a key to the member that gets its list and to the size that gets its length. A
    // new top-level list needs a row here; without one its pointer stays null and its size 0.
    for (auto& [key, list, size] : std::initializer_list<std::tuple<const char*, const json**, std::size_t*>>{
             {"buffers", &buffers, &sizes.buffers},       {"bufferViews", &bufferViews, &sizes.bufferViews},
             {"accessors", &accessors, &sizes.accessors}, {"nodes", &nodes, &sizes.nodes},
             {"cameras", &cameras, &sizes.cameras},       {"meshes", &meshes, &sizes.meshes},
             {"skins", &skins, &sizes.skins},             {"materials", &materials, &sizes.materials},
             {"textures", &textures, &sizes.textures},    {"images", &images, &sizes.images},
             {"samplers", &samplers, &sizes.samplers},    {"scenes", &scenes, &sizes.scenes},
             {"animations", &animations, &sizes.animations}}) {
      auto found = List(doc, key);
      if (!found) return found.error();
      *list = *found;
      *size = (*found)->size();
    }
    // The lights sit inside an extension and are only counted. If the extension or its list has
    // the wrong type the count stays 0, and the error appears when a node refers to a light.
    if (const json* ext = Member(doc, "extensions"); ext && ext->is_object()) {
      const json* lights = Member(*ext, "KHR_lights_punctual");
      const json* list = lights && lights->is_object() ? Member(*lights, "lights") : nullptr;
      if (list && list->is_array()) sizes.lights = list->size();
    }
    // The passes use the lists and sizes found above and not each other's results, so their order
    // decides just which fault is reported first.
    TRY(ReadBuffers(m));
    TRY(ReadBufferViews(m));
    TRY(ReadAccessors(m));
    TRY(ReadNodes(m));
    TRY(ReadCameras(m));
    TRY(ReadScenes(m));
    TRY(CheckMeshesAndSkins());
    TRY(CheckMaterialsAndTextures());
    TRY(ReadImages(m, missingImages));
    TRY(ReadAnimations(m));
    // The empty owner makes the message start with "scene". Without the member, defaultScene
    // becomes -1.
    auto scene = Index(doc, "scene", "", sizes.scenes, "scenes");
    if (!scene) return scene.error();
    m.defaultScene = *scene;
    return {};
  }

private:
  // Finds the bytes of each buffer in one of four ways: a data URI, a file in the folder, the BIN
  // chunk, or an Error. A uri goes first, so buffer 0 of a .glb that has one does not use the BIN
  // chunk.
  Status ReadBuffers(Model& m) {
    m.buffers.resize(sizes.buffers);
    for (std::size_t i = 0; i < sizes.buffers; ++i) {
      const json& obj = (*buffers)[i];
      const std::string at = "buffers[" + std::to_string(i) + "]";
      Buffer& b = m.buffers[i];
      // Read before the source is opened, because the file read below is given this length.
      TRY_ASSIGN(b.byteLength, WholeNumber(obj, "byteLength", Label("buffer", i), true));
      std::span<const std::uint8_t> data;
      // Ends the message about a buffer that is too short, and is changed when the bytes come from
      // the BIN chunk.
      const char* source = "that its uri holds";
      if (const json* uri = Member(obj, "uri")) {
        if (!uri->is_string()) return Error{at + ".uri is not a string"};
        const std::string& text = uri->get_ref<const std::string&>();
        if (IsDataUri(text)) {
          if (Status s = DecodeDataUri(text, b.owned); !s) {
            return Error{at + ".uri: " + s.error().message};
          }
        } else if (!sources.folder) {
          return Error{at + ".uri '" + text + "': a scene read from standard input carries its data inside it (data URIs or a .glb's BIN chunk); there is no folder to read files from"};
        } else {
          auto resolved = sources.folder->Resolve(text);
          if (!resolved) return Error{at + ".uri " + resolved.error().message};
          auto bytes = ReadFilePrefix(*resolved, b.byteLength);
          if (!bytes) return bytes.error();
          b.owned = std::move(*bytes);
          // Set for external files alone; data URIs and the BIN chunk leave it at its initial
          // value.
          b.file = *resolved;
        }
        // A view of b.owned, taken after the bytes are in place. Changing owned later would leave
        // b.data pointing at old storage.
        data = b.owned;
      } else if (sources.glb && i == 0) {
        if (!sources.bin) return Error{"buffers[0] has no uri and the .glb has no BIN chunk to hold it"};
        // Borrowed, not copied: b.owned stays empty, and the caller's chunk must live as long as
        // the Model's buffers are used.
        data = *sources.bin;
        source = "of the BIN chunk";
      } else if (sources.glb) {
        return Error{at + " has no uri; in a .glb only buffers[0] may have none (it is the BIN chunk)"};
      } else {
        return Error{at + " has no uri, and a .gltf has no BIN chunk to hold it"};
      }
      // A source may be longer than the buffer but not shorter. With byteLength 96, a BIN chunk of
      // 100 bytes passes and the view below drops the last 4; with byteLength 101 it fails.
      if (b.byteLength > data.size()) {
        return Error{at + ".byteLength " + std::to_string(b.byteLength) + " is more than the " +
                     std::to_string(data.size()) + " bytes " + source};
      }
      b.data = data.first(b.byteLength);
    }
    return {};
  }

  // Settles types and the reference to a buffer. An absent byteOffset or byteStride is stored as
  // 0.
  Status ReadBufferViews(Model& m) {
    m.bufferViews.resize(sizes.bufferViews);
    for (std::size_t i = 0; i < sizes.bufferViews; ++i) {
      const json& obj = (*bufferViews)[i];
      const std::string owner = Label("bufferView", i);
      BufferView& v = m.bufferViews[i];
      TRY_ASSIGN(v.buffer, Index(obj, "buffer", owner, sizes.buffers, "buffers", true));
      TRY_ASSIGN(v.byteOffset, WholeNumber(obj, "byteOffset", owner, false));
      TRY_ASSIGN(v.byteLength, WholeNumber(obj, "byteLength", owner, true));
      TRY_ASSIGN(v.byteStride, WholeNumber(obj, "byteStride", owner, false));
    }
    return {};
  }

  // The accessor's own bufferView may be absent and is then -1, while those of a sparse part are
  // required.
  Status ReadAccessors(Model& m) {
    m.accessors.resize(sizes.accessors);
    for (std::size_t i = 0; i < sizes.accessors; ++i) {
      const json& obj = (*accessors)[i];
      const std::string owner = Label("accessor", i);
      Accessor& a = m.accessors[i];
      TRY_ASSIGN(a.name, Text(obj, "name", owner));
      TRY_ASSIGN(a.bufferView, Index(obj, "bufferView", owner, sizes.bufferViews, "bufferViews"));
      TRY_ASSIGN(a.byteOffset, WholeNumber(obj, "byteOffset", owner, false));
      std::size_t component = 0;
      TRY_ASSIGN(component, WholeNumber(obj, "componentType", owner, true));
      // Values that could lose bits in an int become 0 instead. Cut to 32 bits, 4294972422 would
      // turn into 5126 and look like a real component type.
      a.componentType = component > 0xFFFF ? 0 : static_cast<int>(component);
      if (const json* n = Member(obj, "normalized")) {
        if (!n->is_boolean()) return Error{owner + ": normalized " + Shown(*n) + " is not true or false"};
        a.normalized = n->get<bool>();
      }
      TRY_ASSIGN(a.count, WholeNumber(obj, "count", owner, true));
      std::string type;
      TRY_ASSIGN(type, Text(obj, "type", owner, true));
      a.type = TypeNamed(type);
      const json* sparse = nullptr;
      TRY_ASSIGN(sparse, Object(obj, "sparse", owner));
      // The rest of the loop body fills the sparse part, so an accessor without one is finished
      // here.
      if (!sparse) continue;
      auto& sp = a.sparse;
      sp.isSparse = true;
      TRY_ASSIGN(sp.count, WholeNumber(*sparse, "count", owner + " sparse", true));
      const json* indices = nullptr;
      const json* values = nullptr;
      TRY_ASSIGN(indices, Object(*sparse, "indices", owner + " sparse", true));
      TRY_ASSIGN(values, Object(*sparse, "values", owner + " sparse", true));
      TRY_ASSIGN(sp.indices.bufferView, Index(*indices, "bufferView", owner + " sparse indices", sizes.bufferViews, "bufferViews", true));
      TRY_ASSIGN(sp.indices.byteOffset, WholeNumber(*indices, "byteOffset", owner + " sparse indices", false));
      // Reuses component, whose earlier value has already been stored in a.componentType.
      TRY_ASSIGN(component, WholeNumber(*indices, "componentType", owner + " sparse indices", true));
      sp.indices.componentType = component > 0xFFFF ? 0 : static_cast<int>(component);
      TRY_ASSIGN(sp.values.bufferView, Index(*values, "bufferView", owner + " sparse values", sizes.bufferViews, "bufferViews", true));
      TRY_ASSIGN(sp.values.byteOffset, WholeNumber(*values, "byteOffset", owner + " sparse values", false));
    }
    return {};
  }

  // Children are checked for existence only, against the full node count, so a child may come
  // later in the file than its parent. Cycles and double parents are not looked for in this pass.
  Status ReadNodes(Model& m) {
    m.nodes.resize(sizes.nodes);
    for (std::size_t i = 0; i < sizes.nodes; ++i) {
      const json& obj = (*nodes)[i];
      const std::string owner = Label("node", i);
      Node& n = m.nodes[i];
      TRY_ASSIGN(n.name, Text(obj, "name", owner));
      TRY_ASSIGN(n.camera, Index(obj, "camera", owner, sizes.cameras, "cameras"));
      TRY_ASSIGN(n.mesh, Index(obj, "mesh", owner, sizes.meshes, "meshes"));
      TRY_ASSIGN(n.skin, Index(obj, "skin", owner, sizes.skins, "skins"));
      TRY_ASSIGN(n.children, Indices(obj, "children", owner, sizes.nodes, "nodes", "child"));
      // An absent transform member leaves an empty vector, which differs from a stated identity; a
      // wrong count is an Error.
      TRY_ASSIGN(n.translation, Numbers(obj, "translation", owner, 3));
      TRY_ASSIGN(n.rotation, Numbers(obj, "rotation", owner, 4));
      TRY_ASSIGN(n.scale, Numbers(obj, "scale", owner, 3));
      TRY_ASSIGN(n.matrix, Numbers(obj, "matrix", owner, 16));
      const json* ext = Member(obj, "extensions");
      const json* lights = ext && ext->is_object() ? Member(*ext, "KHR_lights_punctual") : nullptr;
      // An extension that is not an object is passed over, but one that is an object must name an
      // existing light.
      if (lights && lights->is_object()) {
        TRY_ASSIGN(n.light, Index(*lights, "light", owner + " KHR_lights_punctual", sizes.lights, "lights", true));
      }
    }
    return {};
  }

  // The type decides which of the two blocks is read, and that block must be there. The other
  // block is ignored even when the file has it.
  Status ReadCameras(Model& m) {
    m.cameras.resize(sizes.cameras);
    for (std::size_t i = 0; i < sizes.cameras; ++i) {
      const json& obj = (*cameras)[i];
      const std::string owner = Label("camera", i);
      Camera& c = m.cameras[i];
      std::string type;
      TRY_ASSIGN(type, Text(obj, "type", owner, true));
      const json* p = nullptr;
      if (type == "perspective") {
        TRY_ASSIGN(p, Object(obj, "perspective", owner, true));
        TRY_ASSIGN(c.persp.yfov, Number(*p, "yfov", owner + " perspective", true));
        // Optional: 0 stands for an aspect ratio that is not given, and the scene reader then uses
        // its default.
        TRY_ASSIGN(c.persp.aspectRatio, Number(*p, "aspectRatio", owner + " perspective", false));
      } else if (type == "orthographic") {
        // The perspective branch does not write this flag and relies on its initial value.
        c.perspective = false;
        TRY_ASSIGN(p, Object(obj, "orthographic", owner, true));
        TRY_ASSIGN(c.ortho.xmag, Number(*p, "xmag", owner + " orthographic", true));
        TRY_ASSIGN(c.ortho.ymag, Number(*p, "ymag", owner + " orthographic", true));
      } else {
        return Error{owner + ": type '" + type + "' is neither perspective nor orthographic"};
      }
    }
    return {};
  }

  Status ReadScenes(Model& m) {
    m.scenes.resize(sizes.scenes);
    for (std::size_t i = 0; i < sizes.scenes; ++i) {
      TRY_ASSIGN(m.scenes[i].nodes, Indices((*scenes)[i], "nodes", Label("scene", i), sizes.nodes, "nodes", "node"));
    }
    return {};
  }

  /// The references of each attribute, indices and morph target; skins' matrices and joints.
  Status CheckMeshesAndSkins() const {
    for (std::size_t i = 0; i < sizes.meshes; ++i) {
      const json* primitives = Member((*meshes)[i], "primitives");
      // An absent primitives member is refused with the same message as one of the wrong type.
      if (!primitives || !primitives->is_array()) return Error{Label("mesh", i) + ": primitives is not an array"};
      for (std::size_t p = 0; p < primitives->size(); ++p) {
        const json& prim = (*primitives)[p];
        const std::string owner = Label("mesh", i) + " primitive " + std::to_string(p);
        if (!prim.is_object()) return Error{owner + " is not an object"};
        const json* attributes = nullptr;
        TRY_ASSIGN(attributes, Object(prim, "attributes", owner, true));
        // Attribute names are not compared with a known set; whatever the key, its value must be
        // the index of an accessor.
        for (auto a = attributes->begin(); a != attributes->end(); ++a) {
          TRY(IndexValue(a.value(), owner, "attribute " + a.key(), sizes.accessors, "accessors"));
        }
        TRY(Index(prim, "indices", owner, sizes.accessors, "accessors"));
        TRY(Index(prim, "material", owner, sizes.materials, "materials"));
        const json* targets = Member(prim, "targets");
        // Morph targets come last in the loop body, so nothing is skipped for a primitive without
        // them.
        if (!targets) continue;
        if (!targets->is_array()) return Error{owner + ": targets is not an array"};
        for (const json& target : *targets) {
          if (!target.is_object()) return Error{owner + ": a morph target is not an object"};
          for (auto a = target.begin(); a != target.end(); ++a) {
            TRY(IndexValue(a.value(), owner, "morph target " + a.key(), sizes.accessors, "accessors"));
          }
        }
      }
    }
    for (std::size_t i = 0; i < sizes.skins; ++i) {
      const json& skin = (*skins)[i];
      const std::string owner = Label("skin", i);
      TRY(Index(skin, "inverseBindMatrices", owner, sizes.accessors, "accessors"));
      TRY(Index(skin, "skeleton", owner, sizes.nodes, "nodes"));
      // The joints array must be present, but an empty one passes.
      TRY(Indices(skin, "joints", owner, sizes.nodes, "nodes", "joint", true));
    }
    return {};
  }

  // Stores nothing; its result is that later code can follow these references without a range
  // check.
  Status CheckMaterialsAndTextures() const {
    for (std::size_t i = 0; i < sizes.materials; ++i) {
      const json& mat = (*materials)[i];
      const std::string owner = Label("material", i);
      // Checks one texture slot of holder, which is the material or its pbrMetallicRoughness
      // object. An absent slot is fine, but one that is present must have an index.
      auto texture = [&](const json& holder, const char* key) -> Status {
        const json* info = nullptr;
        TRY_ASSIGN(info, Object(holder, key, owner));
        if (info) TRY(Index(*info, "index", owner + " " + key, sizes.textures, "textures", true));
        return {};
      };
      const json* pbr = nullptr;
      TRY_ASSIGN(pbr, Object(mat, "pbrMetallicRoughness", owner));
      if (pbr) {
        TRY(texture(*pbr, "baseColorTexture"));
        TRY(texture(*pbr, "metallicRoughnessTexture"));
      }
      TRY(texture(mat, "normalTexture"));
      TRY(texture(mat, "occlusionTexture"));
      TRY(texture(mat, "emissiveTexture"));
    }
    for (std::size_t i = 0; i < sizes.textures; ++i) {
      TRY(Index((*textures)[i], "source", Label("texture", i), sizes.images, "images"));
      TRY(Index((*textures)[i], "sampler", Label("texture", i), sizes.samplers, "samplers"));
    }
    return {};
  }

  /// Images are never opened: a uri is only looked up, to warn of what a viewer will miss.
  Status ReadImages(Model& m, std::vector<std::string>& missing) const {
    m.images.resize(sizes.images);
    for (std::size_t i = 0; i < sizes.images; ++i) {
      const json& obj = (*images)[i];
      const std::string at = "images[" + std::to_string(i) + "]";
      // The index is checked and then dropped, since Image gets only a uri and a file here.
      TRY(Index(obj, "bufferView", Label("image", i), sizes.bufferViews, "bufferViews"));
      const json* uri = Member(obj, "uri");
      if (!uri) continue;
      if (!uri->is_string()) return Error{at + ".uri is not a string"};
      const std::string& text = uri->get_ref<const std::string&>();
      // Data URIs and uris with a scheme name no file in the folder, so there is nothing to look
      // up. Their Image stays as it was created.
      if (IsDataUri(text) || HasScheme(text)) continue;
      if (!sources.folder) {
        return Error{at + ".uri '" + text + "': a scene read from standard input carries its images inside it (data URIs or buffer views); there is no folder to find files in"};
      }
      Image& image = m.images[i];
      image.uri = text;
      // A failed lookup is no Error: the uri is kept in the Image and listed for the caller. Two
      // images with the same missing uri are listed twice.
      if (auto resolved = sources.folder->Resolve(text)) {
        image.file = *resolved;
      } else {
        missing.push_back(text);
      }
    }
    return {};
  }

  // Keeps the samplers alone, in file order, so that a sampler index from the JSON also fits this
  // vector. An animation without samplers keeps an empty one.
  Status ReadAnimations(Model& m) const {
    m.animations.resize(sizes.animations);
    for (std::size_t i = 0; i < sizes.animations; ++i) {
      const json* list = Member((*animations)[i], "samplers");
      if (!list) continue;
      if (!list->is_array()) return Error{Label("animation", i) + ": samplers is not an array"};
      auto& out = m.animations[i].samplers;
      out.resize(list->size());
      for (std::size_t s = 0; s < list->size(); ++s) {
        const json& sampler = (*list)[s];
        const std::string owner = Label("animation", i) + " sampler " + std::to_string(s);
        if (!sampler.is_object()) return Error{owner + " is not an object"};
        TRY_ASSIGN(out[s].input, Index(sampler, "input", owner, sizes.accessors, "accessors", true));
        TRY_ASSIGN(out[s].output, Index(sampler, "output", owner, sizes.accessors, "accessors", true));
        // An absent interpolation stays an empty string, and the text is not compared with the
        // known modes here.
        TRY_ASSIGN(out[s].interpolation, Text(sampler, "interpolation", owner));
      }
    }
    return {};
  }

  const json& doc;
  const BufferSources& sources;
  Sizes sizes;
  // Null until Read has filled them, so no pass may run before that loop.
  const json *buffers = nullptr, *bufferViews = nullptr, *accessors = nullptr, *nodes = nullptr, *cameras = nullptr,
             *meshes = nullptr, *skins = nullptr, *materials = nullptr, *textures = nullptr, *images = nullptr,
             *samplers = nullptr, *scenes = nullptr, *animations = nullptr;
};

} // namespace

Result<Model> ReadModel(const json& doc, const BufferSources& sources,
                        std::vector<std::string>& missingImages) {
  Model model;
  Reader reader(doc, sources);
  // missingImages is appended to, not cleared. It may already hold entries when an Error is
  // returned, because the animations and the default scene are read after the images.
  if (Status s = reader.Read(model, missingImages); !s) return s.error();
  return model;
}

} // namespace gltf
