#pragma once
// The objects of a glTF file that the tool reads, with every index checked to name an object of
// the file (or to be -1 where the reference is optional). Built from the document's one parsed
// JSON (ModelReader.h); the JSON stays the source of everything written back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/gltf/FileAccess.h"

namespace gltf {

inline constexpr int kComponentByte = 5120;
inline constexpr int kComponentUnsignedByte = 5121;
inline constexpr int kComponentShort = 5122;
inline constexpr int kComponentUnsignedShort = 5123;
inline constexpr int kComponentUnsignedInt = 5125;
inline constexpr int kComponentFloat = 5126;

enum class AccessorType { Unknown, Scalar, Vec2, Vec3, Vec4, Mat2, Mat3, Mat4 };

struct Buffer {
  std::size_t byteLength = 0;
  /// The buffer's byteLength bytes: a view into the .glb's BIN chunk, or into `owned`.
  std::span<const std::uint8_t> data;
  /// What a data URI or a file beside the scene held.
  FileBytes owned;
  /// The file it was read from (resolved), empty for a data URI or the BIN chunk.
  std::filesystem::path file;
};

struct BufferView {
  int buffer = -1;
  std::size_t byteOffset = 0;
  std::size_t byteLength = 0;
  std::size_t byteStride = 0; ///< 0: tightly packed
};

struct Accessor {
  std::string name;
  int bufferView = -1; ///< -1: all zeros, but for the sparse values
  std::size_t byteOffset = 0;
  int componentType = 0;
  bool normalized = false;
  std::size_t count = 0;
  AccessorType type = AccessorType::Unknown;
  struct Sparse {
    bool isSparse = false;
    std::size_t count = 0;
    struct {
      int bufferView = -1;
      std::size_t byteOffset = 0;
      int componentType = 0;
    } indices;
    struct {
      int bufferView = -1;
      std::size_t byteOffset = 0;
    } values;
  } sparse;
};

struct Node {
  std::string name;
  int camera = -1;
  int mesh = -1;
  int skin = -1;
  int light = -1; ///< KHR_lights_punctual
  std::vector<int> children;
  /// Empty when not given; else 3, 4, 3 and 16 finite numbers.
  std::vector<double> translation, rotation, scale, matrix;
};

struct Camera {
  bool perspective = true;
  struct {
    double yfov = 0.0;
    double aspectRatio = 0.0; ///< 0: not given
  } persp;
  struct {
    double xmag = 0.0, ymag = 0.0;
  } ortho;
};

struct Scene {
  std::vector<int> nodes;
};

struct Image {
  /// As written in the JSON; empty for an image in a buffer view.
  std::string uri;
  /// The file beside the scene it names (resolved), empty when it names none or none is there.
  std::filesystem::path file;
};

struct AnimationSampler {
  int input = -1;
  int output = -1;
  std::string interpolation; ///< empty: LINEAR
};

struct Animation {
  std::vector<AnimationSampler> samplers;
};

/// What the reading uses. Meshes, skins, materials, textures, samplers and lights are not kept:
/// their references are checked when the model is read, and the JSON holds them for the writer.
struct Model {
  std::vector<Buffer> buffers;
  std::vector<BufferView> bufferViews;
  std::vector<Accessor> accessors;
  std::vector<Node> nodes;
  std::vector<Camera> cameras;
  std::vector<Scene> scenes;
  std::vector<Image> images;
  std::vector<Animation> animations;
  int defaultScene = -1;
};

} // namespace gltf
