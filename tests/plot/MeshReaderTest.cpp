// The glTF mesh reader and the terrain the plot makes of its meshes: the example terrain, and a
// small hand-made scene with indexed and non-indexed meshes under node transforms, against
// triangles worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "formats/SceneFormats.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/MeshReader.h"
#include "formats/gltf/SceneReader.h"
#include "plot/TerrainFromScene.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/SceneBuilder.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

using json = nlohmann::ordered_json;

Point3 P(double x, double y, double z) { return Point3(x, y, z); }

// The tolerance leaves room for single precision: at 500, the far edge of the example terrain,
// neighbouring floats are about 3e-5 apart. The checks go on after a miss, so all three axes are
// reported.
void ExpectPoint(const Point3& got, const Point3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// Reads a file through the format that FormatForReading picks. A failed read is recorded and gives
// an empty description, so a caller must check what it got before indexing into it.
scene::SceneDescription Read(const std::string& path, bool meshes) {
  const formats::Source source{path, std::nullopt};
  auto format = formats::FormatForReading(source);
  EXPECT_TRUE(format.ok());
  formats::ReadOptions options;
  options.meshes = meshes;
  auto file = (*format)->read(source, options);
  EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().What());
  return file.ok() ? std::move((*file)->description) : scene::SceneDescription{};
}

/// The example terrain's height at glTF (x, z), as its generator computes and quantizes it.
double ExampleHeight(double x, double z) {
  const double h = 25.0 * std::sin(x / 140.0) * std::cos(z / 110.0) + 15.0 * std::cos((x + z) / 90.0) + 10.0;
  // Rounding to sixteenths gives values a float holds exactly: 10.03 x 16 = 160.48 rounds to 160,
  // hence 10.0.
  return std::round(h * 16.0) / 16.0;
}

// The terrain is a 21 x 21 lattice with points 50 units apart from -500 to 500: 441 vertices, and
// 400 quads of two triangles make 2400 indices.
TEST(MeshReader, ExampleTerrainIsItsGridOfTriangles) {
  const scene::SceneDescription d = Read(TOLVARIN_EXAMPLES "/terrain.gltf", true);
  ASSERT_EQ(d.meshes.size(), 1u);
  const scene::MeshGeometry& mesh = d.meshes.front();
  EXPECT_EQ(d.nodes[static_cast<std::size_t>(mesh.node)].name, "Terrain");
  ASSERT_EQ(mesh.positions.size(), 21u * 21u);
  ASSERT_EQ(mesh.indices.size(), 20u * 20u * 6u);
  // The first triangle of the first quad: vertices 0, 21 (one row on) and 1, in glTF axes.
  const std::uint32_t first[3] = {0, 21, 1};
  // Pairs of glTF x and z. Vertex 21 differs from vertex 0 in z alone, so x runs fastest through
  // the vertices, 21 to a row.
  const double corner[3][2] = {{-500.0, -500.0}, {-500.0, -450.0}, {-450.0, -500.0}};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(mesh.indices[static_cast<std::size_t>(k)], first[k]);
    const Point3 want = P(corner[k][0], ExampleHeight(corner[k][0], corner[k][1]), corner[k][1]);
    ExpectPoint(mesh.positions[first[k]], want, "vertex " + std::to_string(first[k]));
  }
  // The last vertex, the far corner.
  ExpectPoint(mesh.positions.back(), P(500.0, ExampleHeight(500.0, 500.0), 500.0), "last vertex");

  // In the host's world (Z up): glTF (x, y, z) is (x, -z, y).
  runtime::Scene scene;
  ASSERT_EQ(plottest::Why(scene::BuildScene(d, scene)), "");
  // TerrainFromScene is handed the meshes by move, and d is const, so a copy gives them up. The
  // nodes come from the built scene, taken at the start of its animation range.
  scene::SceneDescription copy = d;
  auto terrain = plot::TerrainFromScene(std::move(copy.meshes), scene.Nodes(), scene.AnimRange().Start());
  ASSERT_TRUE(terrain.ok()) << terrain.error();
  EXPECT_EQ(terrain->meshes, 1);
  EXPECT_EQ(terrain->triangles, 800u);
  ExpectPoint(terrain->terrain.positions[21], P(-500.0, 450.0, ExampleHeight(-500.0, -450.0)), "vertex 21 in host");
}

TEST(MeshReader, MeshesAreReadOnlyWhenAskedFor) {
  EXPECT_TRUE(Read(TOLVARIN_EXAMPLES "/terrain.gltf", false).meshes.empty());
}

/// A scene of three mesh nodes over one buffer (mesh.bin beside it):
///   node 0 "Ground": mesh 0 at (100, 5, -200): a 10 x 10 square in its XZ plane, two indexed
///     triangles (UNSIGNED_SHORT), and a LINES primitive over the same vertices;
///   node 1 "Rig" at (0, 50, 0), scaled 2, with its child node 2 "Rock": mesh 1 at (1, 0, 0) turned
///     90 degrees about Y, one triangle without indices;
///   node 3 "Copy": mesh 0 again, untransformed.
class HandMadeScene {
public:
  // Writes mesh.bin and then the glTF text that refers to it. change edits the finished JSON just
  // before it is written, so a test can damage one field; the binary data stays the same.
  explicit HandMadeScene(const std::function<void(json&)>& change = {}) {
    const float ground[] = {0, 0, 0, 10, 0, 0, 10, 0, -10, 0, 0, -10};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    const float rock[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // 48 bytes of square vertices (4 x 3 floats), 12 of indices (6 x 2 bytes) and 36 of rock
    // vertices (3 x 3 floats) make 96; the offsets 48 and 60 must match the bufferViews below. The
    // copies keep the machine's byte order, which has to be little-endian as glTF's is.
    std::string bytes(96, '\0');
    std::memcpy(bytes.data(), ground, 48);
    std::memcpy(bytes.data() + 48, indices, 12);
    std::memcpy(bytes.data() + 60, rock, 36);
    std::ofstream(folder / "mesh.bin", std::ios::binary) << bytes;

    // nlohmann/json takes a braced list as an object when each element is a pair led by a string,
    // and as an array otherwise, hence the extra braces round a lone object in an array. Accessor
    // 0 holds the square's vertices, 1 its indices and 2 the rock's vertices; the broken cases
    // further down address them by these numbers.
    json doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0, 1, 3}}}}},
        {"nodes",
         {{{"name", "Ground"}, {"mesh", 0}, {"translation", {100, 5, -200}}},
          {{"name", "Rig"}, {"translation", {0, 50, 0}}, {"scale", {2, 2, 2}}, {"children", {2}}},
          {{"name", "Rock"}, {"mesh", 1}, {"translation", {1, 0, 0}}, {"rotation", {0, std::sqrt(0.5), 0, std::sqrt(0.5)}}},
          {{"name", "Copy"}, {"mesh", 0}}}},
        {"meshes",
         {{{"name", "Square"},
           {"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}, {{"attributes", {{"POSITION", 0}}}, {"mode", 1}}}}},
          {{"name", "Rock"}, {"primitives", {{{"attributes", {{"POSITION", 2}}}}}}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}, {"min", {0, 0, -10}}, {"max", {10, 0, 0}}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}},
          {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}, {"min", {0, 0, 0}}, {"max", {1, 1, 0}}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 48}},
          {{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 12}},
          {{"buffer", 0}, {"byteOffset", 60}, {"byteLength", 36}}}},
        {"buffers", {{{"uri", "mesh.bin"}, {"byteLength", 96}}}},
    };
    if (change) change(doc);
    // The temporary stream closes at the end of the statement, so its text is flushed before
    // anything reads the file.
    std::ofstream(Path()) << doc.dump();
  }

  std::string Path() const { return folder / "scene.gltf"; }

  /// The description with meshes, or the reader's error; maxTriangles bounds ReadMeshes.
  base::Result<scene::SceneDescription> Description(std::size_t maxTriangles = gltf::kMaxMeshTriangles) const {
    auto doc = gltf::LoadDocument(Path());
    if (!doc) return doc.error();
    // ReadScene makes the description, and ReadMeshes then adds to that same object, so the order
    // is fixed. Meshes are read by this direct call, which is what lets a test set maxTriangles.
    auto d = gltf::ReadScene(*doc, formats::ReadOptions{});
    if (!d) return d.error();
    if (base::Status s = gltf::ReadMeshes(*doc, *d, maxTriangles); !s) return s.error();
    return d;
  }

private:
  testsupport::ScratchFolder folder{"plot"};
};

TEST(MeshReader, HandMadeSceneGivesNodeLocalTrianglesPerMeshNode) {
  const HandMadeScene file;
  auto d = file.Description();
  ASSERT_TRUE(d.ok()) << d.error();
  ASSERT_EQ(d->meshes.size(), 3u);
  const char* names[] = {"Ground", "Rock", "Copy"};
  // Rig has no mesh and so no entry; node 3 shares mesh 0 with node 0 and still gets an entry of
  // its own.
  for (std::size_t m = 0; m < 3; ++m) EXPECT_EQ(d->nodes[static_cast<std::size_t>(d->meshes[m].node)].name, names[m]);
  EXPECT_EQ(d->meshes[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  ExpectPoint(d->meshes[0].positions[2], P(10, 0, -10), "square vertex 2, node-local");
  // The rock has no indices in the file; its vertices are numbered in order.
  EXPECT_EQ(d->meshes[1].indices, (std::vector<std::uint32_t>{0, 1, 2}));
  ExpectPoint(d->meshes[1].positions[2], P(0, 1, 0), "rock vertex 2, node-local");
  EXPECT_EQ(d->meshes[2].indices, d->meshes[0].indices);
  // The LINES primitive is named, once, and not drawn.
  ASSERT_EQ(d->warnings.size(), 1u);
  // Two nodes use mesh 0, yet its warning appears a single time.
  EXPECT_EQ(d->warnings[0], "mesh 0 ('Square') primitive 1: mode 1 (lines) is not drawn");
}

TEST(MeshReader, TerrainPlacesEachMeshByItsNodesWorldTransform) {
  const HandMadeScene file;
  auto d = file.Description();
  ASSERT_TRUE(d.ok()) << d.error();
  runtime::Scene scene;
  ASSERT_EQ(plottest::Why(scene::BuildScene(*d, scene)), "");
  auto terrain = plot::TerrainFromScene(std::move(d->meshes), scene.Nodes(), 0);
  ASSERT_TRUE(terrain.ok()) << terrain.error();
  EXPECT_EQ(terrain->meshes, 3);
  EXPECT_EQ(terrain->triangles, 5u);
  const plot::Terrain& t = terrain->terrain;
  ASSERT_EQ(t.positions.size(), 11u);
  // Each mesh's indices shift by the number of vertices before it: the rock's by 4, the copy's by
  // 4 + 3 = 7, so the copy's 0, 2, 3 becomes 7, 9, 10.
  EXPECT_EQ(t.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9, 7, 9, 10}));
  // Worked out in glTF axes (TRS: scale, then rotation, then translation; parents after), then
  // turned into the host's, (x, y, z) -> (x, -z, y).
  const Point3 want[] = {
      P(100, 200, 5), P(110, 200, 5), P(110, 210, 5), P(100, 210, 5),  // Ground: + (100, 5, -200)
      P(2, 0, 50),                                                      // Rock (0,0,0): + (1,0,0), x 2, + (0,50,0)
      P(2, 2, 50),                                                      // (1,0,0) turned to (0,0,-1) first
      P(2, 0, 52),                                                      // (0,1,0)
      P(0, 0, 0),     P(10, 0, 0),    P(10, 10, 0),   P(0, 10, 0),      // Copy: as in the file
  };
  // Vertex 5 traced through: (1, 0, 0) turns to (0, 0, -1), moves to (1, 0, -1), doubles to (2, 0,
  // -2), rises to (2, 50, -2) and in host axes is (2, 2, 50).
  for (std::size_t k = 0; k < t.positions.size(); ++k) ExpectPoint(t.positions[k], want[k], "vertex " + std::to_string(k));
}

// One fault that change puts into the hand-made scene, and the part of the error it must bring.
struct BrokenMesh {
  const char* name;
  std::function<void(json&)> change;
  const char* message;
};

void PrintTo(const BrokenMesh& c, std::ostream* os) { *os << c.name; }

class MeshReaderErrors : public testing::TestWithParam<BrokenMesh> {};

TEST_P(MeshReaderErrors, NameTheMeshPrimitiveAndFault) {
  const HandMadeScene file(GetParam().change);
  auto d = file.Description();
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.error().What().find(GetParam().message), std::string::npos) << d.error();
}

// In the first case the rock borrows the square's indices 0, 1, 2, 0, 2, 3; the one at index 5 is
// 3, while the rock has vertices 0 to 2. Given the square's positions instead, the rock fails
// because 4 vertices are no multiple of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshReaderErrors,
    testing::Values(
        BrokenMesh{"IndexBeyondTheVertices",
                   [](json& doc) { doc["meshes"][1]["primitives"][0]["indices"] = 1; },
                   "mesh 1 ('Rock') primitive 0: index 5 of accessor 1 is 3, beyond the 3 vertices"},
        BrokenMesh{"IndicesNotWholeTriangles", [](json& doc) { doc["accessors"][1]["count"] = 5; },
                   "mesh 0 ('Square') primitive 0: 5 indices do not make whole triangles"},
        BrokenMesh{"VerticesNotWholeTriangles",
                   [](json& doc) { doc["meshes"][1]["primitives"][0]["attributes"]["POSITION"] = 0; },
                   "mesh 1 ('Rock') primitive 0: 4 vertices without indices do not make whole triangles"},
        BrokenMesh{"PositionNotVec3",
                   [](json& doc) { doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 1; },
                   "mesh 0 ('Square') primitive 0: POSITION accessor 1 is not VEC3"},
        BrokenMesh{"FloatIndices",
                   [](json& doc) {
                     doc["accessors"][1]["componentType"] = 5126;
                     // Three 4-byte floats fill the buffer view's 12 bytes exactly; with the old
                     // count of 6 the accessor would need 24 and overrun the view, which is
                     // another fault than the one under test.
                     doc["accessors"][1]["count"] = 3;
                   },
                   "indices accessor 1 are not scalars of unsigned byte, short or int"}),
    [](const testing::TestParamInfo<BrokenMesh>& i) { return std::string(i.param.name); });

// The bound is inclusive and counts triangles per mesh node, not per mesh: the square twice and
// the rock once make 2 + 1 + 2 = 5, refused at 4 and accepted at 5.
TEST(MeshReader, TerrainsBeyondTheTriangleBoundAreRefused) {
  const HandMadeScene file;
  auto d = file.Description(4);  // the scene holds 5
  ASSERT_FALSE(d.ok());
  EXPECT_NE(d.error().What().find("more than 4 triangles"), std::string::npos) << d.error();
  EXPECT_TRUE(file.Description(5).ok());
}

TEST(MeshReader, PrimitivesWithNothingToDrawAreLeftOutWithAWarning) {
  const HandMadeScene file([](json& doc) {
    doc["meshes"][1]["primitives"][0]["attributes"] = json::object({{"NORMAL", 2}});
    doc["meshes"][0]["primitives"][0]["extensions"] = {{"KHR_draco_mesh_compression", json::object()}};
  });
  auto d = file.Description();
  ASSERT_TRUE(d.ok()) << d.error();
  // With the LINES primitive undrawn anyway, nothing is left of either mesh, and that still counts
  // as a successful read.
  EXPECT_TRUE(d->meshes.empty());
  EXPECT_EQ(d->warnings, (std::vector<std::string>{
                             "mesh 0 ('Square') primitive 0: extension 'KHR_draco_mesh_compression' is not read; the primitive is not drawn",
                             "mesh 0 ('Square') primitive 1: mode 1 (lines) is not drawn",
                             "mesh 1 ('Rock') primitive 0: no POSITION attribute; the primitive is not drawn"}));
}

} // namespace
