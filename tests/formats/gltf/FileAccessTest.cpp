// Files a scene refers to come from the scene's folder and nowhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "GltfTestSupport.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/FileAccess.h"

namespace gltftest {
namespace {

const std::vector<std::uint8_t> kPayload = {1, 2, 3, 4, 5, 6, 7, 8};

/// <tmp>/outside.bin, <tmp>/scene/{data.bin, sub/data.bin, inlink.bin -> sub/data.bin,
/// outlink.bin -> ../outside.bin, updir -> ..}; scenes go into <tmp>/scene.
class FileAccess : public ::testing::Test {
protected:
  // WriteBytes creates the folders, so scene and sub exist before links are made in them. A
  // relative link target is resolved from the link's own folder: ../outside.bin seen from scene is
  // <tmp>/outside.bin, and scene/updir/outside.bin reaches the same file with no .. in the URI.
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
    // No binary data is passed, so in both formats buffer 0 can get its bytes only through the
    // uri.
    if (glb) WriteBytes(file, GlbBytes(doc.dump(), {}));
    else WriteText(file, doc.dump());
    return file;
  }

  testsupport::ScratchFolder tmp{"gltf"};
  fs::path scene = tmp / "scene";
};

struct UriCase {
  const char* uri;       ///< "$ABS" stands for the absolute path of outside.bin
  const char* refusal;   ///< nullptr: accepted
};

TEST_F(FileAccess, BufferUrisAreConfinedToTheSceneFolder) {
  // Escapes count as what they decode to, so ..%2Foutside.bin is treated like ../outside.bin. A ..
  // is allowed while the result stays inside, as in ./sub/../data.bin. outlink.bin and updir have
  // to be resolved on disk, since as text their URIs seem to stay in the folder. missing.bin and
  // sub do lie within it and fail for what is found there.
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
        const auto& data = doc->model.buffers.at(0).data;
        EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.end()), kPayload);
      } else {
        ASSERT_FALSE(doc.ok());
        EXPECT_NE(doc.error().message.find(c.refusal), std::string::npos) << doc.error().message;
        EXPECT_NE(doc.error().message.find("buffers[0].uri"), std::string::npos) << doc.error().message;
      }
    }
  }
}

TEST_F(FileAccess, NoFallbackToTheCurrentDirectory) {
  WriteBytes(tmp / "cwd" / "only-here.bin", kPayload);
  const fs::path file = SceneWithBuffer("only-here.bin", false);
  const fs::path before = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before the first
  // assertion, which may leave the test early. The scene path is absolute and still valid after
  // the switch.
  fs::current_path(tmp / "cwd");
  auto doc = gltf::LoadDocument(file);
  fs::current_path(before);
  ASSERT_FALSE(doc.ok());
  EXPECT_NE(doc.error().message.find("only-here.bin"), std::string::npos) << doc.error().message;
}

TEST_F(FileAccess, ImagesAreNeverReadAndOnlyLookedFor) {
  // Bytes that no image decoder accepts, in a buffer view and in a file beside the scene; an image
  // outside the folder and a missing one are not refused, since cameras need none.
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
  ASSERT_EQ(doc->model.images.size(), 2u);
  EXPECT_TRUE(doc->warnings.empty());
  EXPECT_EQ(doc->model.images[1].file, scene / "texture.png");

  // secret.png exists one level up, so it is listed for lying outside, not for being absent. Both
  // new images, numbers 2 and 3, share one warning, and the load still succeeds.
  f.Add("images", {{"uri", "../secret.png"}});
  f.Add("images", {{"uri", "EmissionPattern.jpg"}});
  auto missing = gltf::LoadDocument(f.WriteGltf(scene / "images.gltf"));
  ASSERT_TRUE(missing.ok()) << missing.error().message;
  ASSERT_EQ(missing->warnings.size(), 1u);
  EXPECT_NE(missing->warnings[0].find("2 images are not in the scene's folder ('../secret.png', 'EmissionPattern.jpg')"),
            std::string::npos) << missing->warnings[0];
  EXPECT_TRUE(missing->model.images[2].file.empty());
}

// A regular file is mapped, not copied; a range the file no longer holds (another program shortened
// it after it was opened) is refused with the lengths when it is filled, not read past the end.
TEST_F(FileAccess, RegularFilesAreMappedAndAShortenedOneIsRefused) {
  std::vector<std::uint8_t> bytes(3 * 4096 + 10);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  const fs::path file = tmp / "mapped.bin";
  WriteBytes(file, bytes);
  auto source = formats::Source::Open(file);
  ASSERT_TRUE(source) << source.error().message;
  auto mapped = gltf::SparseFileBytes::Reserve(*source, bytes.size());
  ASSERT_TRUE(mapped) << mapped.error().message;
  EXPECT_TRUE((*mapped)->Mapped());
  ASSERT_TRUE((*mapped)->Fill(4096 + 3, 4096));
  EXPECT_TRUE(std::equal(bytes.begin() + 4096 + 3, bytes.begin() + 2 * 4096 + 3, (*mapped)->Bytes().begin() + 4096 + 3));

  fs::resize_file(file, 4096 + 100);
  const base::Status past = (*mapped)->Fill(2 * 4096, 500);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message, "cannot read 500 bytes at offset 8192: the file holds 4196");
  EXPECT_TRUE((*mapped)->Fill(0, 4096 + 100)); // what the file still holds
}

// A page filled before another program shortened the file is gone from the mapping: touching it
// ends the process with the file's name and status 1, not a crash (a bus error).
using FileAccessDeathTest = FileAccess;
TEST_F(FileAccessDeathTest, APageLostToAShortenedFileEndsTheProcessWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path file = tmp / "shortened.glb";
  WriteBytes(file, std::vector<std::uint8_t>(3 * 4096, 7));
  auto source = formats::Source::Open(file);
  ASSERT_TRUE(source) << source.error().message;
  auto mapped = gltf::SparseFileBytes::Reserve(*source, 3 * 4096);
  ASSERT_TRUE(mapped) << mapped.error().message;
  ASSERT_TRUE((*mapped)->Mapped());
  ASSERT_TRUE((*mapped)->Fill(0, 3 * 4096));
  fs::resize_file(file, 100);
  const auto bytes = (*mapped)->Bytes();
  EXPECT_EXIT(
      {
        volatile std::uint8_t last = bytes[2 * 4096 + 5];
        (void)last;
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1),
      ": .*shortened\\.glb: cannot read it: the file was shortened, or a read of it failed, while it was being read");
  EXPECT_EQ(bytes[5], 7); // the first page is still the file's
}

TEST(PercentDecode, DecodesEscapesOnly) {
  // A percent sign is decoded only when two hex digits of either case follow; otherwise it stays
  // as written, as in %4 and %4g. A plus sign is not taken for a space.
  const std::pair<const char*, const char*> cases[] = {
      {"a%2Fb", "a/b"}, {"a%2fb", "a/b"}, {"%2E%2E", ".."}, {"a+b", "a+b"}, {"a%20b", "a b"},
      {"100%", "100%"}, {"%4", "%4"}, {"%zzx", "%zzx"}, {"%4g", "%4g"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(gltf::PercentDecode(in), std::string(out)) << in;
}

TEST(PercentEncode, GivesBackThePathAndNoScheme) {
  // The colon has to be escaped, or C:x.bin would read as having a scheme, while the slash stays
  // as the separator. Characters beyond ASCII are escaped byte by byte in UTF-8: ü is C3 BC and
  // becomes %C3%BC.
  const std::pair<const char*, const char*> cases[] = {
      {"tex beside.png", "tex%20beside.png"}, {"a+b/c.bin", "a%2Bb/c.bin"}, {"C:x.bin", "C%3Ax.bin"},
      {"100%.bin", "100%25.bin"}, {"q?#.bin", "q%3F%23.bin"}, {"Grüße.bin", "Gr%C3%BC%C3%9Fe.bin"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(gltf::PercentEncode(in), std::string(out)) << in;
    EXPECT_EQ(gltf::PercentDecode(gltf::PercentEncode(in)), std::string(in));
    EXPECT_FALSE(gltf::HasScheme(gltf::PercentEncode(in))) << in;
  }
  // The explicit length of 3 carries the NUL into the string; built from the literal alone, it
  // would end after the a.
  EXPECT_EQ(gltf::PercentEncode(std::string("a\0b", 3)), "a%00b");
}

} // namespace
} // namespace gltftest
