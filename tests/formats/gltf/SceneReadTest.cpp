// Nodes, transforms and cameras of a scene file as the host scene holds them.
#include <gtest/gtest.h>

#include <cmath>

#include "GltfTestSupport.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/SceneBuilder.h"

namespace gltftest {
namespace {

// Takes doubles and narrows them here, so expected points can be written with plain integer
// literals.
Point3 P(double x, double y, double z) { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }

// Compares each component on its own with a tolerance of 1e-5, because rotations built from a
// quaternion in float do not land exactly on whole numbers. The label tells which vector of a test
// failed.
void ExpectNear(const Point3& got, const Point3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

// Nodes come out depth first: each root of the scene in the order the scene lists it, followed by
// its children in the order of its children array, not by index.
TEST(SceneRead, NodesKeepTheirHierarchyAndOrder) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  // Children name nodes by index, so the order of the AddNode calls matters: A is 0, B is 1, C is
  // 2, the unnamed node 3, D 4 and NotInTheScene 5. Listing 2 before 1 tells list order from index
  // order.
  f.AddNode({{"name", "A"}, {"children", {2, 1}}}, false);
  f.AddNode({{"name", "B"}}, false);
  f.AddNode({{"name", "C"}}, false);
  f.AddNode(json::object(), false); // unnamed
  f.AddNode({{"name", "D"}}, false);
  f.AddNode({{"name", "NotInTheScene"}}, false);
  // Sets the roots by hand, which is why each node above was added with root false. Node 5 is in
  // neither this list nor a children array, so it must not show up.
  f.doc["scenes"][0]["nodes"] = {4, 0, 3};
  const Built b = Build(f.WriteGltf(tmp / "tree.gltf"));

  // Pairs of node name and parent name, with an empty parent for a root. Roots 4, 0, 3 give D,
  // then A with C and B, then the unnamed node, which is called node3 after its index.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"D", ""}, {"A", ""}, {"C", "A"}, {"B", "A"}, {"node3", ""}};
  const auto nodes = b.scene->Nodes();
  // Stops the test on a size mismatch, as the loop below indexes nodes by the length of want.
  ASSERT_EQ(nodes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(nodes[i]->Name(), want[i].first) << i;
    EXPECT_EQ(nodes[i]->Parent() ? nodes[i]->Parent()->Name() : "", want[i].second) << i;
  }
  EXPECT_VALID_GLTF(tmp / "tree.gltf");
}

// With no scene to list roots, a node counts as a root when no children array names it. Child has
// index 0 but belongs to Parent, so it follows Parent instead of coming first.
TEST(SceneRead, WithoutScenesEveryRootNodeIsShownInFileOrder) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  f.doc.erase("scene");
  f.doc.erase("scenes");
  f.AddNode({{"name", "Child"}}, false);
  f.AddNode({{"name", "Second"}}, false);
  f.AddNode({{"name", "Parent"}, {"children", {0}}}, false);
  const Built b = Build(f.WriteGltf(tmp / "noscene.gltf"));
  std::vector<std::string> names;
  for (runtime::Node* n : b.scene->Nodes()) names.push_back(n->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Second", "Parent", "Child"}));
}

/// A root node (translation (1, 2, 3), 90 degrees about +Y, scale 2) with a child one unit along
/// its +Z, given as TRS or as matrices.
fs::path ParentAndChild(const fs::path& file, bool matrices) {
  Fixture f;
  // The sine and cosine of 45 degrees, half of the 90 degree turn, as a quaternion (x, y, z, w)
  // about Y needs them.
  const double s = std::sqrt(0.5);
  json parent = {{"name", "Parent"}, {"children", {1}}};
  json child = {{"name", "Child"}};
  if (matrices) {
    // glTF matrices are stored column by column: the first three groups of four are the images of
    // X, Y and Z, here (0, 0, -2), (0, 2, 0) and (2, 0, 0), and the last is the translation (1, 2,
    // 3).
    parent["matrix"] = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1};
    child["matrix"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
  } else {
    parent["translation"] = {1, 2, 3};
    parent["rotation"] = {0, s, 0, s};
    parent["scale"] = {2, 2, 2};
    child["translation"] = {0, 0, 1};
  }
  // The parent must be added first, since its children array refers to the child as index 1.
  f.AddNode(parent);
  f.AddNode(child, false);
  return f.WriteGltf(file);
}

TEST(SceneRead, WorldTransformsAreInHostAxes) {
  // In glTF's world the child sits at (3, 2, 3), its axes X, Y, Z along (0, 0, -2), (0, 2, 0),
  // (2, 0, 0). The host's world is (x, -z, y) of that.
  testsupport::ScratchFolder tmp{"gltf"};
  for (bool matrices : {false, true}) {
    SCOPED_TRACE(matrices ? "matrix" : "TRS");
    const Built b = Build(ParentAndChild(tmp / "pc.gltf", matrices));
    runtime::Node* child = b.scene->FindNode("Child");
    ASSERT_NE(child, nullptr);
    // Rows 0 to 2 hold the node's local axes in the world, scale included, so the child's rows
    // have length 2 from its parent. Its position is (1, 2, 3) plus its unit Z offset turned and
    // doubled to (2, 0, 0), giving (3, 2, 3), or (3, -3, 2) in host axes.
    const Matrix3 world = child->GetWorldTransform(0);
    ExpectNear(world.GetTrans(), P(3, -3, 2), "position");
    ExpectNear(world.GetRow(0), P(0, 2, 0), "x axis");
    ExpectNear(world.GetRow(1), P(0, 0, 2), "y axis");
    ExpectNear(world.GetRow(2), P(2, 0, 0), "z axis");
    ExpectNear(b.scene->FindNode("Parent")->GetWorldTransform(0).GetTrans(), P(1, -3, 2), "parent position");
  }
  EXPECT_VALID_GLTF(tmp / "pc.gltf");
}

// The matrix flips X only, so its determinant is -1. No rotation with positive scales can express
// that, and a reader that splits the matrix up must keep the sign.
TEST(SceneRead, AMirroringMatrixKeepsItsHandedness) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  f.AddNode({{"name", "Mirror"}, {"matrix", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}}});
  const Built b = Build(f.WriteGltf(tmp / "mirror.gltf"));
  const Matrix3 world = b.scene->FindNode("Mirror")->GetWorldTransform(0);
  ExpectNear(world.GetTrans(), P(4, -6, 5), "position");
  ExpectNear(world.GetRow(0), P(-1, 0, 0), "x axis");
  ExpectNear(world.GetRow(1), P(0, 0, 1), "y axis");
  ExpectNear(world.GetRow(2), P(0, -1, 0), "z axis");
}

TEST(SceneRead, AnUnrotatedCameraLooksAlongHostYWithZUp) {
  // glTF cameras look along local -Z with +Y up: the world's -Z and +Y, which are the host's +Y
  // and +Z.
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  f.Add("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.6}, {"znear", 0.1}}}});
  f.AddNode({{"name", "Cam"}, {"camera", 0}});
  const Built b = Build(f.WriteGltf(tmp / "cam.gltf"));
  const Matrix3 world = b.scene->FindNode("Cam")->GetWorldTransform(0);
  // Row 2 is the camera's local +Z, which points backwards, hence the minus sign.
  ExpectNear(-world.GetRow(2), P(0, 1, 0), "view direction");
  ExpectNear(world.GetRow(1), P(0, 0, 1), "up direction");
}

// One camera as written to the file, the aspect option it is read with, and what the host camera
// must then report.
struct CameraCase {
  const char* name;
  json camera;
  // Passed as ReadOptions::defaultAspect; it matters only to a perspective camera without an
  // aspectRatio of its own.
  double defaultAspect;
  bool perspective;
  double fov;      ///< horizontal, radians
  double targetDistance;
};

// glTF stores the vertical angle, the host the horizontal one: 2 * atan(aspect * tan(yfov / 2)).
// For yfov 0.6 and aspect 2 that is 2 * atan(2 * 0.3093) = 1.108.
TEST(SceneRead, CamerasGiveHorizontalFieldsOfViewAndTargetDistances) {
  const json persp = {{"yfov", 0.6}, {"znear", 0.1}};
  // An orthographic camera gets the angle that spans its half width xmag at the target distance: 2
  // * atan(10 / 20) = 0.927, and 2 * atan(10 / 160) = 0.125 at the default of 160. A negative
  // targetDistance falls back to 160 as well.
  const CameraCase cases[] = {
      {"aspect from the file", {{"type", "perspective"}, {"perspective", {{"yfov", 0.6}, {"aspectRatio", 2.0}, {"znear", 0.1}}}},
       4.0 / 3.0, true, 1.1080725149696857, 160},
      {"default aspect 4:3", {{"type", "perspective"}, {"perspective", persp}}, 4.0 / 3.0, true, 0.782382848461197, 160},
      {"--aspect 16:9", {{"type", "perspective"}, {"perspective", persp}}, 16.0 / 9.0, true, 1.0055806382290653, 160},
      {"target distance from extras",
       {{"type", "perspective"}, {"perspective", persp}, {"extras", {{"targetDistance", 25.5}}}}, 4.0 / 3.0, true,
       0.782382848461197, 25.5},
      {"unusable target distance",
       {{"type", "perspective"}, {"perspective", persp}, {"extras", {{"targetDistance", -3}}}}, 4.0 / 3.0, true,
       0.782382848461197, 160},
      {"orthographic",
       {{"type", "orthographic"}, {"orthographic", {{"xmag", 10}, {"ymag", 5}, {"znear", 0.1}, {"zfar", 100}}},
        {"extras", {{"targetDistance", 20}}}},
       4.0 / 3.0, false, 0.9272952180016122, 20},
      {"orthographic at the default distance",
       {{"type", "orthographic"}, {"orthographic", {{"xmag", 10}, {"ymag", 5}, {"znear", 0.1}, {"zfar", 100}}}}, 4.0 / 3.0,
       false, 0.1248376199919147, 160},
  };
  testsupport::ScratchFolder tmp{"gltf"};
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.Add("cameras", c.camera);
    f.AddNode({{"name", "Cam"}, {"camera", 0}});
    gltf::ReadOptions options;
    options.defaultAspect = c.defaultAspect;
    const Built b = Build(f.WriteGltf(tmp / "cam.gltf"), options);
    ASSERT_EQ(b.description.cameras.size(), 1u);
    EXPECT_EQ(b.description.cameras[0].perspective, c.perspective);
    SceneObject* object = b.scene->FindNode("Cam")->EvaluateObject(0);
    ASSERT_NE(object, nullptr);
    // The class id must be checked before the static_cast below, which does no check itself.
    ASSERT_EQ(object->GetSuperClassId(), CAMERA_CLASS_ID);
    auto* camera = static_cast<CameraObject*>(object);
    EXPECT_NEAR(camera->GetFov(0), c.fov, 1e-6);
    EXPECT_FLOAT_EQ(camera->GetTargetDistance(0), static_cast<float>(c.targetDistance));
    // Validated inside the loop because each case overwrites the same file.
    EXPECT_VALID_GLTF(tmp / "cam.gltf");
  }
}

TEST(SceneRead, OtherNodesGetPlainObjectsAndSharedCamerasOneEach) {
  testsupport::ScratchFolder tmp{"gltf"};
  Fixture f;
  const int positions = f.AddFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
  // AddFloats fills in min and max for key times only, while glTF requires them on POSITION
  // accessors, so the bounds of the triangle are set here.
  f.doc["accessors"][static_cast<std::size_t>(positions)]["min"] = {0, 0, 0};
  f.doc["accessors"][static_cast<std::size_t>(positions)]["max"] = {1, 1, 0};
  f.Add("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}}}}});
  f.doc["extensionsUsed"] = {"KHR_lights_punctual"};
  f.doc["extensions"] = {{"KHR_lights_punctual", {{"lights", {{{"type", "point"}}}}}}};
  f.Add("cameras", {{"type", "perspective"}, {"perspective", {{"yfov", 0.6}, {"znear", 0.1}}}});
  f.AddNode({{"name", "Mesh"}, {"mesh", 0}});
  f.AddNode({{"name", "Lamp"}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}});
  f.AddNode({{"name", "Empty"}});
  f.AddNode({{"name", "CamA"}, {"camera", 0}});
  f.AddNode({{"name", "CamB"}, {"camera", 0}});
  const Built b = Build(f.WriteGltf(tmp / "kinds.gltf"));
  const std::pair<const char*, SClass_ID> want[] = {{"Mesh", GEOMOBJECT_CLASS_ID}, {"Lamp", LIGHT_CLASS_ID},
                                                    {"Empty", HELPER_CLASS_ID},    {"CamA", CAMERA_CLASS_ID},
                                                    {"CamB", CAMERA_CLASS_ID}};
  for (const auto& [name, kind] : want) {
    runtime::Node* node = b.scene->FindNode(name);
    ASSERT_NE(node, nullptr) << name;
    ASSERT_NE(node->EvaluateObject(0), nullptr) << name;
    EXPECT_EQ(node->EvaluateObject(0)->GetSuperClassId(), kind) << name;
  }
  // Both nodes refer to camera 0 of the file, yet each has its own object, and the description
  // holds one camera per camera node: two entries for a single glTF camera.
  EXPECT_NE(b.scene->FindNode("CamA")->EvaluateObject(0), b.scene->FindNode("CamB")->EvaluateObject(0));
  EXPECT_EQ(b.description.cameras.size(), 2u);
  EXPECT_VALID_GLTF(tmp / "kinds.gltf");
}

} // namespace
} // namespace gltftest
