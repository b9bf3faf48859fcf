// A .chan file through the tool: the aspect its vertical angle needs, said when assumed, and a
// .chan read from standard input, whose bytes carry no signature.
#include <string>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace clitest {
namespace {

const fs::path kOrbitChan = fs::path(TOLVARIN_SOURCE_DIR) / "tests/data/formats/OrbitCam.chan";

constexpr const char* kAspectWarning =
    "the file gives the vertical field of view and no render aspect; the horizontal one assumes a 4:3 picture: give "
    "the render's width and height with --aspect W:H (such as --aspect 16:9 for 1920x1080)\n";

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// The value of the first FocalLength line of a classic script.
std::string FirstFocalLength(const std::string& script) {
  const std::size_t at = script.find("FocalLength ");
  if (at == std::string::npos) return {};
  return script.substr(at + 12, script.find('\n', at) - at - 12);
}

class ChanToolTest : public ToolTest {};

// OrbitCam: Blender's 28 mm lens on a 36 mm sensor fitted horizontally, rendered at 16:9. The
// FocalLength of a script is 16 / tan(half the angle across): 28 x 32/36 = 24.888889 only with
// the render's aspect; the assumed 4:3 gives the narrower 33.19.
TEST_F(ChanToolTest, TheAssumedAspectIsSaidOnceAndTheGivenOneGivesBlendersFocalLength) {
  struct Case {
    std::vector<std::string> aspect;
    bool warned;
    const char* focalLength;
  };
  for (const Case& c : {Case{{}, true, "33.185187"}, Case{{"--aspect", "16:9"}, false, "24.888890"}}) {
    SCOPED_TRACE(c.focalLength);
    std::vector<std::string> args{"export", kOrbitChan.string(), "orbit.scr", "--classic", "--fps", "24"};
    args.insert(args.end(), c.aspect.begin(), c.aspect.end());
    const RunResult r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(r.err, kAspectWarning), c.warned ? 1u : 0u) << r.err;
    EXPECT_EQ(FirstFocalLength(ReadFile(Path("orbit.scr"))), c.focalLength);
  }
}

// Written, the vertical angle is right only for a render of the aspect it was written at.
TEST_F(ChanToolTest, AWrittenChanSaysWhichAspectItWasWrittenFor) {
  const std::string warning = "tolvarin: warning: 'out.chan' keeps the vertical field of view and no aspect; it was "
                              "written for a 4:3 picture: give the render's width and height with --aspect W:H (such "
                              "as --aspect 16:9 for 1920x1080)\n";
  RunResult r = Tool({"import", "examples/flight.scr", "-o", "out.chan"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, warning);
  r = Tool({"import", "examples/flight.scr", "-o", "out.chan", "--aspect", "16:9"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Read back at the aspect it was written for, it keeps the camera's angle across.
  r = Tool({"cameras", "out.chan", "--aspect", "16:9", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"horizontalFov\":50.0000"), std::string::npos) << r.out;
}

TEST_F(ChanToolTest, StandardInputNeedsTheFormatNamed) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* said;  ///< part of standard error
  };
  const std::string chan = ReadFile(kOrbitChan);
  const Case cases[] = {
      {"named", {"cameras", "-", "--format", "chan", "--aspect", "16:9"}, 0, ""},
      {"named with a dot, any case", {"export", "-", "out.scr", "--format", ".CHAN"}, 0, kAspectWarning},
      {"named to plot", {"plot", "-", "-o", "orbit.svg", "--format", "chan", "--aspect", "16:9"}, 0, ""},
      {"not named",
       {"cameras", "-"},
       1,
       "tolvarin: error: 'standard input' is not a scene file tolvarin reads: .gltf, .glb, .fbx, .dae, .chan; a file "
       "whose bytes do not show its format (.chan) needs it named: --format chan\n"},
      {"a base scene, where --format names the output",
       {"import", "examples/flight.scr", "-o", "out.glb", "--scene", "-"},
       1,
       "tolvarin: error: 'standard input' is not a scene file tolvarin reads: .gltf, .glb, .fbx, .dae, .chan; a file "
       "whose bytes do not show its format (.chan) is read here only from a file\n"},
      {"a format not read",
       {"cameras", "-", "--format", "obj"},
       2,
       "tolvarin: usage: --format: 'obj' is not a scene format tolvarin reads: .gltf, .glb, .fbx, .dae, .chan\n"},
      {"for a file, which names itself",
       {"cameras", kOrbitChan.string(), "--format", "chan"},
       2,
       "tolvarin: usage: --format: names the format of a scene read from standard input (-); the bytes or the "
       "extension of '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.input = chan;
    const RunResult r = Tool(c.args, options);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("Camera"), std::string::npos) << r.out;
    }
  }
  // The camera from standard input is the file's, keys on the file's frames.
  RunOptions options;
  options.input = chan;
  const RunResult r = Tool({"cameras", "-", "--format", "chan", "--aspect", "16:9", "--json"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"keys\":{\"first\":1,\"last\":120}"), std::string::npos) << r.out;
}

} // namespace
} // namespace clitest
