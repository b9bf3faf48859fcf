// Files a scene refers to come from the scene's folder and nowhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include "GltfTestSupport.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/FileAccess.h"
#include "formats/gltf/TinyGltf.h"

namespace gltftest {
namespace {

const std::vector<std::uint8_t> kPayload = {1, 2, 3, 4, 5, 6, 7, 8};

/// <tmp>/outside.bin, <tmp>/scene/{data.bin, sub/data.bin, inlink.bin -> sub/data.bin,
/// outlink.bin -> ../outside.bin, updir -> ..}; scenes go into <tmp>/scene.
class FileAccess : public ::testing::Test {
protected:
  void SetUp() override {
    WriteBytes(tmp / "outside.bin", kPayload);
    WriteBytes(scene / "data.bin", kPayload);
    WriteBytes(scene / "sub" / "data.bin", kPayload);
    fs::create_symlink("sub/data.bin", scene / "inlink.bin");
    fs::create_symlink("../outside.bin", scene / "outlink.bin");
    fs::create_directory_symlink("..", scene / "updir");
  }

  /// A scene whose buffer 0 is `uri`, as .gltf or .glb.
  fs::path SceneWithBuffer(const std::string& uri, bool glb) {
    json doc = Fixture().doc;
    doc["buffers"] = json::array({{{"byteLength", kPayload.size()}, {"uri", uri}}});
    doc["bufferViews"] = json::array({{{"buffer", 0}, {"byteLength", kPayload.size()}}});
    const fs::path file = scene / (glb ? "scene.glb" : "scene.gltf");
    if (glb) WriteBytes(file, GlbBytes(doc.dump(), {}));
    else WriteText(file, doc.dump());
    return file;
  }

  TempDir tmp;
  fs::path scene = tmp / "scene";
};

struct UriCase {
  const char* uri;       ///< "$ABS" stands for the absolute path of outside.bin
  const char* refusal;   ///< nullptr: accepted
};

TEST_F(FileAccess, BufferUrisAreConfinedToTheSceneFolder) {
  const UriCase cases[] = {
      {"data.bin", nullptr},
      {"sub/data.bin", nullptr},
      {"sub%2Fdata.bin", nullptr},
      {"./sub/../data.bin", nullptr},
      {"inlink.bin", nullptr},                        // a link that stays inside
      {"../outside.bin", "leads outside the scene's folder"},
      {"..%2Foutside.bin", "leads outside the scene's folder"},
      {"%2E%2E/outside.bin", "leads outside the scene's folder"},
      {"sub/../../outside.bin", "leads outside the scene's folder"},
      {"outlink.bin", "leads outside the scene's folder"},
      {"updir/outside.bin", "leads outside the scene's folder"},
      {"$ABS", "is an absolute path"},
      {"%2Fetc%2Fpasswd", "is an absolute path"},
      {"file:///etc/passwd", "is not a relative path"},
      {"C:/outside.bin", "is not a relative path"},
      {"missing.bin", "cannot be read"},
      {"sub", "is not a regular file"},
  };
  for (bool glb : {false, true}) {
    for (const UriCase& c : cases) {
      std::string uri = c.uri;
      if (uri == "$ABS") uri = (tmp / "outside.bin").string();
      SCOPED_TRACE(uri + (glb ? " in a .glb" : " in a .gltf"));
      auto doc = gltf::LoadDocument(SceneWithBuffer(uri, glb));
      if (c.refusal == nullptr) {
        ASSERT_TRUE(doc.ok()) << doc.error().message;
        EXPECT_EQ(doc->model->buffers.at(0).data, kPayload);
      } else {
        ASSERT_FALSE(doc.ok());
        EXPECT_NE(doc.error().message.find(c.refusal), std::string::npos) << doc.error().message;
        EXPECT_NE(doc.error().message.find("buffers[0].uri"), std::string::npos) << doc.error().message;
      }
    }
  }
}

TEST_F(FileAccess, TheCallbacksThemselvesRefuseWhatThePrecheckRefuses) {
  // tinygltf hands the callbacks decoded paths, and "./" joined to them for its fallback.
  auto folder = gltf::SceneFolder::Of(scene / "scene.gltf");
  ASSERT_TRUE(folder.ok()) << folder.error().message;
  tinygltf::FsCallbacks cb = folder->Callbacks();
  std::vector<unsigned char> bytes;
  std::string err;
  for (const char* path : {"../outside.bin", "./../outside.bin", "outlink.bin", "/etc/passwd"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(cb.FileExists(path, cb.user_data));
    EXPECT_FALSE(cb.ReadWholeFile(&bytes, &err, path, cb.user_data));
    EXPECT_FALSE(folder->LastRefusal().empty());
  }
  EXPECT_TRUE(cb.ReadWholeFile(&bytes, &err, "./sub/data.bin", cb.user_data)) << err;
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), kPayload);
  EXPECT_FALSE(cb.WriteWholeFile(&err, "data.bin", bytes, cb.user_data));
  EXPECT_EQ(ReadBytes(scene / "data.bin"), kPayload);
}

TEST_F(FileAccess, NoFallbackToTheCurrentDirectory) {
  WriteBytes(tmp / "cwd" / "only-here.bin", kPayload);
  const fs::path file = SceneWithBuffer("only-here.bin", false);
  const fs::path before = fs::current_path();
  fs::current_path(tmp / "cwd");
  auto doc = gltf::LoadDocument(file);
  fs::current_path(before);
  ASSERT_FALSE(doc.ok());
  EXPECT_NE(doc.error().message.find("only-here.bin"), std::string::npos) << doc.error().message;
}

TEST_F(FileAccess, ImagesAreNeitherDecodedNorReadFromOutside) {
  // Bytes that no image decoder accepts, in a buffer view and in a file beside the scene.
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!', '!', '!'};
  WriteBytes(scene / "texture.png", garbage);
  WriteBytes(tmp / "secret.png", garbage);
  Fixture f;
  f.bin = garbage;
  f.Add("bufferViews", {{"buffer", 0}, {"byteLength", garbage.size()}});
  f.Add("images", {{"bufferView", 0}, {"mimeType", "image/png"}});
  f.Add("images", {{"uri", "texture.png"}});
  auto doc = gltf::LoadDocument(f.WriteGltf(scene / "images.gltf"));
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  ASSERT_EQ(doc->model->images.size(), 2u);
  for (const auto& image : doc->model->images) {
    EXPECT_TRUE(image.image.empty()) << "image was decoded";
    EXPECT_LE(image.width, 0);
  }

  f.Add("images", {{"uri", "../secret.png"}});
  auto outside = gltf::LoadDocument(f.WriteGltf(scene / "images.gltf"));
  ASSERT_FALSE(outside.ok());
  EXPECT_NE(outside.error().message.find("images[2].uri"), std::string::npos) << outside.error().message;
  EXPECT_NE(outside.error().message.find("leads outside"), std::string::npos) << outside.error().message;
}

TEST(PercentDecode, DecodesAsTheLoaderDoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"a%2Fb", "a/b"}, {"a%2fb", "a/b"}, {"%2E%2E", ".."}, {"a+b", "a b"}, {"a%20b", "a b"},
      {"100%", "100%"}, {"%4", "%4"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(gltf::PercentDecode(in), std::string(out)) << in;
  // A bad hex digit reads as 0, as in the loader, so that the path checked is the one opened.
  EXPECT_EQ(gltf::PercentDecode("%zzx"), std::string("\0x", 2));
}

} // namespace
} // namespace gltftest
