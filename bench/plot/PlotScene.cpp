/*
 * Synthetic terrain and flight are converted from the host's axes to Y up, packed into one binary
 * buffer and described by a JSON document, which together form a .glb. Each block added to the
 * buffer yields an accessor index, and the JSON refers to the data by these indices. All blocks
 * must therefore be added before the document is built, since it copies the accessor and view
 * lists and the buffer length. Padding follows, and only then the headers, which hold the padded
 * lengths.
 */
#include "bench/plot/PlotScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/plot/SyntheticInputs.h"
#include "host/geometry/Matrix3.h"
#include "host/geometry/Quat.h"
#include "scene/Axes.h"
#include "scene/CameraFov.h"

namespace plotbench {
namespace {

using json = nlohmann::ordered_json;

constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kFramesPerSecond = 30;

/// The BIN chunk, and the views and accessors into it.
struct Buffer {
  std::vector<std::uint8_t> bytes;
  json views = json::array();
  json accessors = json::array();

  // Appends a block and returns its accessor's index. Views and accessors grow in step, so both
  // lists use the same index for a block. Nothing is padded between blocks: the components here
  // are 4 bytes wide, so offsets stay multiples of 4, as glTF's alignment rule needs. After 100
  // VEC3 positions, for example, the next block starts at 1200. A narrower component type would
  // need padding here.
  int Add(const void* data, std::size_t size, std::size_t count, int componentType, const char* type,
          json min = nullptr, json max = nullptr) {
    const std::size_t offset = bytes.size();
    bytes.resize(offset + size);
    std::memcpy(bytes.data() + offset, data, size);
    views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    json accessor = {{"bufferView", views.size() - 1}, {"componentType", componentType}, {"count", count}, {"type", type}};
    // The bounds go in as a pair: max is looked at only when min is given.
    if (!min.is_null()) accessor["min"] = min, accessor["max"] = max;
    accessors.push_back(accessor);
    return static_cast<int>(accessors.size() - 1);
  }
};

// Copies the bytes in the machine's own order, which is the little-endian order of GLB on a
// little-endian host.
void Append32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

} // namespace

bool WritePlotScene(const std::filesystem::path& path, std::size_t frames, std::size_t triangles) {
  const scene::WorldAxes& axes = scene::kYUp;
  Buffer buffer;

  const plot::Terrain hills = MakeHills(triangles);
  std::vector<float> positions(3 * hills.positions.size());
  // The bounds start inverted, so the first vertex sets both. They are taken after the axis
  // conversion because glTF wants them for the stored values.
  float low[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  float high[3] = {-low[0], -low[1], -low[2]};
  for (std::size_t k = 0; k < hills.positions.size(); ++k) {
    axes.PointFromHost(hills.positions[k], &positions[3 * k]);
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], positions[3 * k + static_cast<std::size_t>(c)]);
      high[c] = std::max(high[c], positions[3 * k + static_cast<std::size_t>(c)]);
    }
  }
  const int position = buffer.Add(positions.data(), positions.size() * 4, hills.positions.size(), kFloat, "VEC3",
                                  {low[0], low[1], low[2]}, {high[0], high[1], high[2]});
  // The size counts 4 bytes an index, which ties the terrain's index type to kUnsignedInt.
  const int indices = buffer.Add(hills.indices.data(), hills.indices.size() * 4, hills.indices.size(), kUnsignedInt, "SCALAR");

  // The camera's axes in the host's world: X right, Y up, Z against the view.
  const plot::Flight flight = MakeLoopFlight(frames);
  std::vector<float> times(frames), translations(3 * frames), rotations(4 * frames);
  for (std::size_t k = 0; k < frames; ++k) {
    const plot::FlightFrame& f = flight.frames[k];
    // View cross up gives right: a view of (0, 1, 0) with up (0, 0, 1) gives (1, 0, 0). The view
    // direction is not normalized below, so it must arrive with unit length and perpendicular to
    // up for the matrix to be a rotation.
    const Point3 right = Normalize(CrossProd(f.viewDirection, f.upDirection));
    const Matrix3 worldFromCamera(right, Normalize(f.upDirection), -f.viewDirection, f.position);
    times[k] = static_cast<float>(static_cast<double>(k) / kFramesPerSecond);
    axes.PointFromHost(f.position, &translations[3 * k]);
    axes.RotationFromHost(Quat(worldFromCamera), &rotations[4 * k]);
  }
  // Times rise with the frame, so the first and last are the bounds that glTF requires for a
  // sampler's input. This needs at least one frame.
  const int input = buffer.Add(times.data(), times.size() * 4, frames, kFloat, "SCALAR", {times.front()}, {times.back()});
  const int translation = buffer.Add(translations.data(), translations.size() * 4, frames, kFloat, "VEC3");
  const int rotation = buffer.Add(rotations.data(), rotations.size() * 4, frames, kFloat, "VEC4");

  // The file's camera has a single field of view and aspect, both taken from the first frame.
  const double aspect = flight.frames.front().aspect;
  // Node 0 is the terrain and node 1 the camera, which both channels target. The samplers name no
  // interpolation, so glTF's default, LINEAR, applies.
  const json doc = {
      {"asset", {{"version", "2.0"}, {"generator", "tolvarin bench/plot"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0, 1}}}}},
      {"nodes", {{{"name", "Terrain"}, {"mesh", 0}}, {{"name", "Camera"}, {"camera", 0}}}},
      {"meshes", {{{"name", "Hills"}, {"primitives", {{{"attributes", {{"POSITION", position}}}, {"indices", indices}}}}}}},
      {"cameras",
       {{{"type", "perspective"},
         {"perspective",
          {{"yfov", scene::VerticalFov(flight.frames.front().horizontalFov, aspect)}, {"aspectRatio", aspect}, {"znear", 0.1}}}}}},
      {"animations",
       {{{"name", "Flight"},
         {"samplers", {{{"input", input}, {"output", translation}}, {{"input", input}, {"output", rotation}}}},
         {"channels",
          {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}},
           {{"sampler", 1}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}}}},
      {"accessors", buffer.accessors},
      {"bufferViews", buffer.views},
      {"buffers", {{{"byteLength", buffer.bytes.size()}}}},
  };

  std::string text = doc.dump();
  // GLB chunks must be multiples of 4 bytes long, JSON filled with spaces and BIN with zeros: 13
  // becomes (13 + 3) & ~3 = 16.
  text.resize((text.size() + 3) & ~std::size_t{3}, ' ');
  buffer.bytes.resize((buffer.bytes.size() + 3) & ~std::size_t{3}, 0);
  std::string head;
  Append32(head, 0x46546C67);  // "glTF"
  Append32(head, 2);
  // The total covers the 12-byte file header and an 8-byte header for each chunk: 1000 bytes of
  // JSON and 5000 of data give 6028.
  Append32(head, static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + buffer.bytes.size()));
  Append32(head, static_cast<std::uint32_t>(text.size()));
  Append32(head, 0x4E4F534A);  // "JSON"
  std::string binHead;
  Append32(binHead, static_cast<std::uint32_t>(buffer.bytes.size()));
  Append32(binHead, 0x004E4942);  // "BIN"
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head << text << binHead;
  out.write(reinterpret_cast<const char*>(buffer.bytes.data()), static_cast<std::streamsize>(buffer.bytes.size()));
  // Flushing first brings out errors in buffered writes; a failed open or an earlier failed write
  // also leaves the stream false here.
  return static_cast<bool>(out.flush());
}

} // namespace plotbench
