// A saved scene goes through the one replacement rule set: every written scene is loaded back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "GltfTestSupport.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/SceneWriter.h"

namespace gltftest {
namespace {

gltf::CameraAnimation Flight() {
  gltf::CameraAnimation c;
  c.name = "Saved";
  c.yfov = 0.7;
  c.times = {0.0f, 0.5f, 1.0f};
  c.translations = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  c.rotations = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  return c;
}

gltf::Status SaveScene(const fs::path& out) {
  gltf::Document doc = gltf::EmptyDocument();
  const gltf::CameraAnimation camera = Flight();
  return gltf::WriteScene(doc, &camera, out);
}

/// The scene a save writes is one camera with three keys, whatever the path it took.
void ExpectSavedScene(const fs::path& file) {
  auto doc = gltf::LoadDocument(file);
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  ASSERT_EQ(doc->model.nodes.size(), 1u);
  EXPECT_EQ(doc->model.nodes[0].name, "Saved");
  EXPECT_EQ(doc->model.accessors.at(0).count, 3u);
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

ino_t Inode(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Which targets are replaced and which are written in place is the replacement rule set's
// (tests/base/FileReplacementTest.cpp); here, that both kinds of save give the whole scene.
TEST(SceneSave, AReplacedFileAndOneWrittenInPlaceBothHoldTheScene) {
  for (const bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "a file with a second name" : "a regular file");
    testsupport::ScratchFolder tmp{"gltf"};
    const fs::path target = tmp / "scene.glb";
    WriteText(target, "old");
    if (secondName) fs::create_hard_link(target, tmp / "other.glb");
    const ino_t before = Inode(target);
    const gltf::Status s = SaveScene(target);
    ASSERT_TRUE(s.ok()) << s.error().message;
    ExpectSavedScene(target);
    EXPECT_EQ(Inode(target) == before, secondName);
    const std::set<std::string> names =
        secondName ? std::set<std::string>{"other.glb", "scene.glb"} : std::set<std::string>{"scene.glb"};
    EXPECT_EQ(Listing(tmp.Path()), names) << "a temporary file was left behind";
  }
}

} // namespace
} // namespace gltftest
