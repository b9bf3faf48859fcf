/*
 * Turns FBX or Collada input into something a test can measure. Bytes come from a fixture or from
 * text made in the test, are parsed into a scene description, and Build makes a runtime scene of
 * it. CameraNode then finds a camera there, and PoseAt and AngleDegrees compare its pose with the
 * expected one. Failed checks here are recorded without ending the test, so callers still get a
 * return value.
 */
#include "AssimpTestSupport.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "runtime/scene/ClassIds.h"
#include "scene/SceneBuilder.h"

namespace assimptest {

fs::path Fixture(const std::string& name) { return fs::path(TOLVARIN_FORMATS_DATA) / name; }

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The check does not stop the read: a file that cannot be opened gives an empty vector.
  EXPECT_TRUE(in) << "cannot open " << file;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

base::Result<scene::SceneDescription> ReadBytesAs(const std::vector<std::uint8_t>& bytes, assimp::FileKind kind,
                                                     const formats::ReadOptions& options) {
  return assimp::ReadScene(bytes, kind, kind == assimp::FileKind::Fbx ? "test.fbx" : "test.dae", options);
}

base::Result<scene::SceneDescription> ReadFixture(const std::string& name, const formats::ReadOptions& options) {
  // The comparison is case-sensitive and has no third outcome: "a.FBX" would be read as Collada.
  const auto kind = fs::path(name).extension() == ".fbx" ? assimp::FileKind::Fbx : assimp::FileKind::Collada;
  return assimp::ReadScene(ReadBytes(Fixture(name)), kind, name, options);
}

std::unique_ptr<runtime::Scene> Build(const scene::SceneDescription& description) {
  auto built = std::make_unique<runtime::Scene>();
  const base::Status s = scene::BuildScene(description, *built);
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().What());
  return built;
}

runtime::Node* CameraNode(runtime::Scene& scene, const std::string& name) {
  runtime::Node* node = scene.FindNode(name);
  EXPECT_NE(node, nullptr) << "no node " << name;
  // EXPECT_NE lets the function go on, so a missing node must be kept from the dereference.
  if (node) {
    SceneObject* object = node->EvaluateObject(0);
    EXPECT_TRUE(object && object->GetSuperClassId() == CAMERA_CLASS_ID) << name << " is not a camera";
  }
  return node;
}

Pose PoseAt(runtime::Node& camera, TimeValue t) {
  const Matrix3 world = camera.GetWorldTransform(t);
  Pose pose;
  pose.position = world.GetRow(3);
  pose.view = Normalize(-world.GetRow(2));
  const Point3 up = world.GetRow(1);
  // Taking out the part of up along view leaves the two perpendicular even when the matrix is
  // sheared.
  pose.up = Normalize(up - pose.view * DotProd(up, pose.view));
  return pose;
}

double AngleDegrees(const Point3& a, const Point3& b) {
  const double dot = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (double(a.Length()) * b.Length());
  const Point3 c = CrossProd(a, b);
  const double cross = double(c.Length()) / (double(a.Length()) * b.Length());
  // atan2 stays accurate near 0 and 180 degrees, where acos of a rounded dot product does not. For
  // (1,0,0) and (0,2,0), dot is 0 and cross is 1, giving 90. Neither vector may have zero length.
  return std::atan2(cross, dot) * 180.0 / M_PI;
}

// Added objects need ids other than 1000 and 2000, and each fragment must end with a newline,
// since a closing brace follows it directly.
std::string AsciiFbx(const std::string& globalSettings, const std::string& objects, const std::string& connections) {
  return R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
GlobalSettings:  {
	Version: 1000
	Properties70:  {
)" + globalSettings +
         R"(	}
}
Objects:  {
	NodeAttribute: 1000, "NodeAttribute::Cam", "Camera" {
		Properties70:  {
			P: "FieldOfView", "FieldOfView", "", "A",40
			P: "AspectWidth", "double", "Number", "",1920
			P: "AspectHeight", "double", "Number", "",1080
		}
		TypeFlags: "Camera"
	}
	Model: 2000, "Model::Cam", "Camera" {
		Version: 232
		Properties70:  {
			P: "Lcl Translation", "Lcl Translation", "", "A",1,2,3
		}
	}
)" + objects + R"(}
Connections:  {
	C: "OO",2000,0
	C: "OO",1000,2000
)" + connections + "}\n";
}

} // namespace assimptest
