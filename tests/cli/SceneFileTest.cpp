// Scene files the tool refuses: references to files outside the scene's folder and damaged
// files. Each is an error naming the problem, exit 1, and nothing written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace clitest {
namespace {

/// A scene with one camera whose node's translation comes from buffer 0 at uri.
std::string SceneWithBuffer(const std::string& uri) {
  // The accessor reads one VEC3 of floats, 3 x 4 = 12 bytes, which is exactly the buffer's length,
  // so with a reachable 12-byte file the sizes agree and the uri is left as the reason for a
  // refusal. The uri is pasted in without escaping, so it must hold no quote or backslash.
  return R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],
  "nodes":[{"name":"Cam","camera":0}],
  "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}],
  "buffers":[{"byteLength":12,"uri":")" + uri + R"("}],
  "bufferViews":[{"buffer":0,"byteLength":12}],
  "accessors":[{"bufferView":0,"componentType":5126,"count":1,"type":"VEC3"}]})";
}

struct Case {
  const char* name;
  // May hold the placeholder @ABSOLUTE@, which the test body replaces with a real path.
  std::string scene;   ///< written to scene/scene.gltf
  // Matched as a substring anywhere in standard error, so a stem will do: "increas" accepts both
  // "increase" and "increasing".
  const char* problem; ///< part of the error line
};

class SceneFileTest : public ToolTest, public ::testing::WithParamInterface<Case> {
protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Readable, but outside the scene's folder: a loader that follows the reference would succeed.
    WriteFile(Path("outside.bin"), std::string(12, '\0'));
    // A file the scene may refer to, so the accessor case fails for its count and not for its
    // reference.
    WriteFile(Path("scene/inside.bin"), std::string(12, '\0'));
    // The name "link.bin" has no parent step in it; only resolving the link shows that it leaves
    // the folder.
    fs::create_symlink(Path("outside.bin"), Path("scene/link.bin"));
  }
};

// Puts the same bad scene through three commands: as the export's input, as the base scene of an
// import, and as the file whose cameras are listed.
TEST_P(SceneFileTest, IsRefusedWithItsProblemAndNothingWritten) {
  std::string scene = GetParam().scene;
  const std::string absolute = "@ABSOLUTE@";
  // The parameters are built before a test has its working folder, so the absolute path can only
  // be filled in here. Only the first placeholder is replaced.
  if (const auto at = scene.find(absolute); at != std::string::npos) scene.replace(at, absolute.size(), Path("outside.bin").string());
  WriteFile(Path("scene/scene.gltf"), scene);
  // Taken after the scene is written, so the scene counts as part of the expected state.
  const auto before = Snapshot(work);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "scene/scene.gltf", "scene/out.scr", "--frames", "0:1"},
        std::vector<std::string>{"import", "examples/flight.scr", "-o", "scene/out.gltf", "--scene", "scene/scene.gltf"},
        std::vector<std::string>{"cameras", "scene/scene.gltf"}}) {
    const RunResult r = Tool(args);
    EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
    // A result of 0 from rfind with start 0 means the text begins with the prefix, so nothing may
    // be printed ahead of the error.
    EXPECT_EQ(r.err.rfind("tolvarin: error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().problem), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_EQ(r.out, "");
    // Compared after each command, so a leftover is reported under the command that made it.
    EXPECT_EQ(Snapshot(work), before);
  }
}

// The reference cases expect the buffer's place in the JSON, which tells a refused reference from
// a general failure to load.
constexpr const char* kOutside = "buffers[0].uri";

// The accessor case swaps the nine characters "count":1 for "count":2, so two VEC3 values need 24
// bytes of a 12-byte view. The last case has matching sizes, 8 bytes for two times and 24 for two
// translations, so only the order of the times is at issue. The last field of each case becomes
// part of no name; the first one does, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileTest,
    ::testing::Values(Case{"ParentFolder", SceneWithBuffer("../outside.bin"), kOutside},
                      Case{"EncodedSlash", SceneWithBuffer("..%2Foutside.bin"), kOutside},
                      Case{"AbsolutePath", SceneWithBuffer("@ABSOLUTE@"), kOutside},
                      Case{"LinkOutOfTheFolder", SceneWithBuffer("link.bin"), kOutside},
                      Case{"BadJson", "{\"asset\":{\"version\":\"2.0\"},", "scene.gltf"},
                      Case{"AccessorOutOfBounds",
                           SceneWithBuffer("inside.bin").replace(SceneWithBuffer("inside.bin").find("\"count\":1"), 9, "\"count\":2"),
                           "accessor 0"},
                      Case{"KeyTimesNotIncreasing",
                           R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],
  "nodes":[{"name":"Cam","camera":0}],
  "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}],
  "buffers":[{"byteLength":32,"uri":"data:application/octet-stream;base64,AACAPwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}],
  "bufferViews":[{"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24}],
  "accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},
               {"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"}],
  "animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],
                 "samplers":[{"input":0,"output":1}]}]})",
                           "increas"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Cuts a file the tool has just written itself, so the missing half is the only thing wrong with
// it.
TEST_F(ToolTest, TruncatedGlbIsRefused) {
  ASSERT_EQ(Tool({"import", "examples/flight.scr", "-o", "whole.glb"}).status, 0);
  const std::string whole = ReadFile(Path("whole.glb"));
  WriteFile(Path("cut.glb"), whole.substr(0, whole.size() / 2));
  // Both GLB files exist by now, so a difference later can only come from the export.
  const auto before = Snapshot(work);
  const RunResult r = Tool({"export", "cut.glb", "out.scr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("tolvarin: error: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("cut.glb"), std::string::npos) << r.err;
  EXPECT_EQ(Snapshot(work), before);
}

} // namespace
} // namespace clitest
