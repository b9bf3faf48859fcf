// Writes the bundled examples: terrain.gltf (a terrain, a sun, an animated flight camera and a
// static tower camera) and flight.scr (a 4.0-dialect script of a climbing circuit).
//
// Usage: generate_examples OUTDIR
//
// The output is byte for byte the same on every run: values are quantized before they are stored,
// so that a last-bit difference of sin or cos between C libraries cannot reach the files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "examples/generate/ExampleFlight.h"
#include "formats/gltf/Base64.h"
#include "geometry/CameraSampling.h"
#include "host/geometry/Matrix3.h"
#include "host/geometry/Point3.h"
#include "script/ScriptWriter.h"

namespace {

using namespace examples;
using json = nlohmann::ordered_json;
/// The binary buffer and the JSON objects that describe its parts.
class Builder {
public:
  // An ordered_json, so members are written in the order they were first added; reordering the
  // calls that fill it changes the output file.
  json doc = json::object();

  /// Appends floats as a bufferView and an accessor; returns the accessor's index.
  int AddFloats(const std::vector<float>& values, int components, int target, bool bounds) {
    // The length of values must be a multiple of components, and values must not be empty when
    // bounds is set, because the first element of each component seeds its minimum and maximum.
    const int view = AddView(values.data(), values.size() * sizeof(float), target);
    // The count is of elements, not floats: the terrain's 1323 position floats make 441 VEC3
    // elements. A components value other than 1 or 3 is labelled VEC4.
    json accessor = {{"bufferView", view},
                     {"componentType", 5126},
                     {"count", values.size() / static_cast<std::size_t>(components)},
                     {"type", components == 1 ? "SCALAR" : components == 3 ? "VEC3" : "VEC4"}};
    if (bounds) {
      json lo = json::array(), hi = json::array();
      for (int c = 0; c < components; ++c) {
        float mn = values[static_cast<std::size_t>(c)], mx = mn;
        // Walks one component through the interleaved values: for c = 1 of 3 it reads elements 1,
        // 4, 7 and so on.
        for (std::size_t i = static_cast<std::size_t>(c); i < values.size(); i += static_cast<std::size_t>(components)) {
          mn = std::min(mn, values[i]);
          mx = std::max(mx, values[i]);
        }
        lo.push_back(mn);
        hi.push_back(mx);
      }
      accessor["min"] = lo;
      accessor["max"] = hi;
    }
    return Push("accessors", std::move(accessor));
  }

  int AddIndices(const std::vector<std::uint16_t>& indices) {
    const int view = AddView(indices.data(), indices.size() * sizeof(std::uint16_t), 34963);
    return Push("accessors", {{"bufferView", view}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}});
  }

  int Push(const char* list, json value) {
    // The first use of a list name creates a null member, which becomes an array here. The
    // returned position is the index by which other glTF objects refer to the new entry, so
    // entries must not be reordered or removed later.
    json& l = doc[list];
    if (!l.is_array()) l = json::array();
    l.push_back(std::move(value));
    return static_cast<int>(l.size()) - 1;
  }

  /// The buffer as a data URI, so that the scene is one self-contained file.
  void FinishBuffer() {
    // Call this once all data has been added: the length and the text are taken from the bytes as
    // they stand, and data added afterwards would have a view but be missing from the buffer.
    std::string uri = gltf::kDataUriPrefix;
    gltf::AppendBase64(bytes, uri);
    doc["buffers"] = json::array({{{"byteLength", bytes.size()}, {"uri", uri}}});
  }

private:
  // Starts each view on a multiple of 4 bytes, as glTF wants float data aligned to its component
  // size: after 6 bytes of indices, two zero bytes are added and the next view starts at 8. A
  // target of 0 leaves the member out, which is what the animation data uses.
  int AddView(const void* data, std::size_t size, int target) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    const std::size_t offset = bytes.size();
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
    if (target != 0) view["target"] = target;
    return Push("bufferViews", std::move(view));
  }

  std::vector<std::uint8_t> bytes;
};

// The two waves add at most 25 and 15 to the base of 10, so heights stay within -30 and 50, below
// the flight camera's lowest height of 70.
double TerrainHeight(double x, double z) {
  return 25.0 * std::sin(x / 140.0) * std::cos(z / 110.0) + 15.0 * std::cos((x + z) / 90.0) + 10.0;
}

/// A 1000 x 1000 unit height field, 21 x 21 vertices, in glTF axes (Y up).
int AddTerrainMesh(Builder& b) {
  // 20 steps of 50 from -500 end at 500. The 441 vertices fit the 16-bit indices; a grid of more
  // than 65536 vertices would not.
  constexpr int n = 21;
  constexpr double step = 50.0, origin = -500.0;
  // Heights are rounded to 1/16 here, and the normals below are taken from the same rounded
  // heights, so they fit the stored surface.
  auto height = [](int i, int j) { return Quantize(TerrainHeight(origin + i * step, origin + j * step), 4); };
  std::vector<float> positions, normals;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      positions.insert(positions.end(), {static_cast<float>(origin + i * step), static_cast<float>(height(i, j)),
                                         static_cast<float>(origin + j * step)});
      // Slopes come from the neighbours on both sides, 100 units apart. At a border the missing
      // neighbour is replaced by the vertex itself, so the span shrinks to 50, and sx and sz
      // follow it.
      const double dx = height(std::min(i + 1, n - 1), j) - height(std::max(i - 1, 0), j);
      const double dz = height(i, std::min(j + 1, n - 1)) - height(i, std::max(j - 1, 0));
      const double sx = (std::min(i + 1, n - 1) - std::max(i - 1, 0)) * step;
      const double sz = (std::min(j + 1, n - 1) - std::max(j - 1, 0)) * step;
      // For a surface y = h(x, z), the vector (-dh/dx, 1, -dh/dz) is perpendicular to it and
      // points up; flat ground gives (0, 1, 0).
      const Vec3 normal = Unit({-dx / sx, 1.0, -dz / sz});
      normals.insert(normals.end(), {static_cast<float>(Quantize(normal.x, 20)), static_cast<float>(Quantize(normal.y, 20)),
                                     static_cast<float>(Quantize(normal.z, 20))});
    }
  }
  // Renormalized after quantizing, so that the validator sees unit normals.
  for (std::size_t v = 0; v < normals.size(); v += 3) {
    const double len = std::sqrt(double(normals[v]) * normals[v] + double(normals[v + 1]) * normals[v + 1] +
                                 double(normals[v + 2]) * normals[v + 2]);
    for (int c = 0; c < 3; ++c) normals[v + static_cast<std::size_t>(c)] = static_cast<float>(normals[v + static_cast<std::size_t>(c)] / len);
  }
  std::vector<std::uint16_t> indices;
  for (int j = 0; j + 1 < n; ++j) {
    for (int i = 0; i + 1 < n; ++i) {
      // Here a is a corner of the cell and c the vertex one row on, towards +Z. The first cell has
      // a = 0 and c = 21, giving the triangles 0, 21, 1 and 1, 21, 22.
      const auto a = static_cast<std::uint16_t>(j * n + i), c = static_cast<std::uint16_t>(a + n);
      // Counter-clockwise seen from above (+Y).
      indices.insert(indices.end(), {a, c, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), c,
                                     static_cast<std::uint16_t>(c + 1)});
    }
  }
  // glTF requires a minimum and maximum on POSITION accessors, but not on normals.
  const int pos = b.AddFloats(positions, 3, 34962, true);
  const int nrm = b.AddFloats(normals, 3, 34962, false);
  const int idx = b.AddIndices(indices);
  // The mesh below names material 0, so this must stay the first material pushed.
  b.Push("materials", {{"name", "Grass and rock"},
                       {"pbrMetallicRoughness", {{"baseColorFactor", {0.36, 0.44, 0.25, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.9}}}});
  return b.Push("meshes", {{"name", "Terrain"},
                           {"primitives", json::array({{{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}}}, {"indices", idx}, {"material", 0}}})}});
}

// Going through a vector always gives a JSON array, whereas a bare brace list becomes an object
// when its items all look like name and value pairs.
json NumberArray(std::initializer_list<double> v) { return json(std::vector<double>(v)); }

// Objects refer to each other by index, and many of those indices are written as literals, so the
// order of the Push calls for cameras and nodes is part of the scene.
json TerrainScene() {
  Builder b;
  b.doc["asset"] = {{"version", "2.0"}, {"generator", "tolvarin examples/generate"}};
  b.doc["extensionsUsed"] = json::array({"KHR_lights_punctual"});
  b.doc["extensions"] = {{"KHR_lights_punctual",
                          {{"lights", json::array({{{"name", "Sun"}, {"type", "directional"}, {"color", NumberArray({1.0, 0.95, 0.85})}, {"intensity", 3.0}}})}}}};
  b.doc["scene"] = 0;
  // The roots are Terrain, Sun, FlightCam and Tower. Node 4, TowerCam, is left out because it
  // hangs below Tower, and a glTF root may not be another node's child.
  b.doc["scenes"] = json::array({{{"name", "Terrain flight"}, {"nodes", {0, 1, 2, 3}}}});

  const int mesh = AddTerrainMesh(b);
  // The sun shines down from the south-west, 50 degrees high.
  const std::array<float, 4> sun = Quaternion(CameraAxes({0.45, -0.77, 0.45}, {0, 1, 0}, 0.0));
  // The tower camera stands 45 units up a mast at (220, 0, -180) and looks at the middle.
  const Vec3 towerBase{220.0, 0.0, -180.0}, towerEye{220.0, 45.0, -180.0};
  // The direction is the target (0, 15, 0) less the eye, (-220, -30, 180). It is worked out in
  // world axes but stored on a child node, which is right only because the Tower node has no
  // rotation.
  const std::array<float, 4> tower = Quaternion(CameraAxes(Vec3{0.0, 15.0, 0.0} - towerEye, {0, 1, 0}, 0.0));
  const Flight flight = FlightKeys();

  // This is camera 0, which the FlightCam node names; the lens pushed after it is camera 1, for
  // TowerCam.
  b.Push("cameras", {{"name", "FlightCamLens"},
                     {"type", "perspective"},
                     {"perspective", {{"aspectRatio", 1.5}, {"yfov", 0.625}, {"znear", 0.1}, {"zfar", 5000.0}}},
                     {"extras", {{"targetDistance", 200.0}}}});
  // No aspect ratio: the viewer's (and --aspect) decides the horizontal view.
  b.Push("cameras", {{"name", "TowerCamLens"}, {"type", "perspective"}, {"perspective", {{"yfov", 0.75}, {"znear", 0.5}}}});

  // Nodes are numbered from here as 0 Terrain, 1 Sun, 2 FlightCam, 3 Tower and 4 TowerCam. The
  // scene's roots, Tower's children and the animation channels rely on these numbers.
  b.Push("nodes", {{"name", "Terrain"}, {"mesh", mesh}});
  b.Push("nodes", {{"name", "Sun"}, {"rotation", sun}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}});
  // The resting pose repeats the first key, so a viewer that does not play the animation shows the
  // start of the flight.
  b.Push("nodes", {{"name", "FlightCam"},
                   {"camera", 0},
                   {"translation", {flight.translations[0], flight.translations[1], flight.translations[2]}},
                   {"rotation", {flight.rotations[0], flight.rotations[1], flight.rotations[2], flight.rotations[3]}}});
  // The node sits at the mast's foot, and its child's offset of 45 brings the camera to towerEye;
  // changing one of these places alone would make the camera miss its target.
  b.Push("nodes", {{"name", "Tower"}, {"translation", NumberArray({towerBase.x, towerBase.y, towerBase.z})}, {"children", {4}}});
  b.Push("nodes", {{"name", "TowerCam"}, {"camera", 1}, {"translation", NumberArray({0.0, 45.0, 0.0})}, {"rotation", tower}});

  // Both samplers share this one accessor of key times. It carries bounds because glTF requires
  // them on an animation's input.
  const int times = b.AddFloats(flight.times, 1, 0, true);
  const int moves = b.AddFloats(flight.translations, 3, 0, false);
  const int turns = b.AddFloats(flight.rotations, 4, 0, false);
  b.Push("animations", {{"name", "Flight"},
                        {"channels", json::array({{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}},
                                                  {{"sampler", 1}, {"target", {{"node", 2}, {"path", "rotation"}}}}})},
                        {"samplers", json::array({{{"input", times}, {"interpolation", "LINEAR"}, {"output", moves}},
                                                  {{"input", times}, {"interpolation", "LINEAR"}, {"output", turns}}})}});
  b.FinishBuffer();
  return b.doc;
}

/// 200 frames of a climbing, banked left-hand circuit around the middle of the terrain, in the
/// host's axes (Z up), written as the export writes a 4.0-dialect script.
bool WriteFlightScript(const std::filesystem::path& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  ScriptWriter writer(out);
  bool ok = writer.WriteHeader();
  constexpr int frames = 200;
  for (int k = 0; k < frames && ok; ++k) {
    // Dividing by frames - 1 makes the last frame land exactly on u = 1.
    const double u = static_cast<double>(k) / (frames - 1);
    // Runs from -90 to 180 degrees, three quarters of a circle, counter-clockwise seen from above.
    // The camera goes from (0, -320, 80) to about (-260, 0, 170).
    const double theta = -0.5 * base::kPi + 1.5 * base::kPi * u;
    const double radius = 320.0 - 60.0 * u, climb = 90.0;
    const Vec3 p{radius * std::cos(theta), radius * std::sin(theta), 80.0 + climb * u};
    // The derivative of p by u: the angle changes by 1.5 pi and the radius by -60 over the whole
    // run. At u = 0 it is about (1508, 60, 90), mostly along +X.
    const Vec3 velocity{-radius * std::sin(theta) * 1.5 * base::kPi - 60.0 * std::cos(theta),
                        radius * std::cos(theta) * 1.5 * base::kPi - 60.0 * std::sin(theta), climb};
    // The bank eases in from level and is full from frame 30 on, where u first passes 0.15.
    // Positive leans left, into the turn.
    const Axes a = CameraAxes(velocity, {0, 0, 1}, 0.35 * SmoothStep(0.0, 0.15, u));
    auto row = [](Vec3 v) { return Point3(float(Quantize(v.x, 20)), float(Quantize(v.y, 20)), float(Quantize(v.z, 20))); };
    Matrix3 m(row(a.right), row(a.up), row(a.back), Point3(float(Quantize(p.x, 8)), float(Quantize(p.y, 8)), float(Quantize(p.z, 8))));
    // Rounding leaves the axes a little off unit length, so this comes before the angles are taken
    // from m.
    NormalizeAxisRows(m);
    float heading = 0, pitch = 0, bank = 0;
    ComputeHeadingPitchBank(m, heading, pitch, bank);
    const Point3 t = m.GetTrans();
    // The line takes bank before heading and pitch, unlike the call above; all are floats, so the
    // compiler would not notice a swap.
    ok = writer.WriteVersion4Line(t.x, t.y, t.z, bank, heading, pitch);
  }
  // Close comes first so that it runs even after a failed write; with ok in front, the short
  // circuit would skip it.
  return writer.Close() && ok;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_examples OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // The error code keeps this from throwing. If the directory is not there afterwards, opening the
  // scene file fails and the message below reports it.
  std::filesystem::create_directories(dir, ec);
  {
    std::ofstream scene(dir / "terrain.gltf", std::ios::binary);
    scene << TerrainScene().dump(2) << '\n';
    // Flushing first brings out errors still held back by buffering, and a stream that never
    // opened also fails this test.
    if (!scene.flush()) {
      std::fprintf(stderr, "generate_examples: cannot write %s\n", (dir / "terrain.gltf").c_str());
      return 1;
    }
  }
  if (!WriteFlightScript(dir / "flight.scr")) {
    std::fprintf(stderr, "generate_examples: cannot write %s\n", (dir / "flight.scr").c_str());
    return 1;
  }
  return 0;
}
