// Every scene file the tool writes, and the example it starts from, passes the Khronos glTF
// validator with no errors, and every animation target names an object that exists.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"
#include "tests/support/GltfValidator.h"

namespace clitest {
namespace {

class ValidatorTest : public ToolTest {};

TEST_F(ValidatorTest, ExampleSceneAndEveryWrittenSceneAreClean) {
  if (!testsupport::ValidatorPresentOrRecorded()) GTEST_SKIP() << "this test only validates";
  WriteFile(Path("header.scr"), "Vista Script File\n");
  const std::vector<std::vector<std::string>> commands = {
      {"import", "examples/flight.scr", "-o", "flight.glb", "--name", "Flight"},
      {"import", "examples/flight.scr", "-o", "flight.gltf", "--aspect", "16:9"},
      {"import", "examples/flight.scr", "-o", "scene.gltf", "--scene", "examples/terrain.gltf"},
      {"import", "examples/flight.scr", "-o", "scene.glb", "--scene", "examples/terrain.gltf"},
      // A .glb written from a .gltf whose buffer is a data URI, then a .glb from that .glb.
      {"import", "examples/flight.scr", "-o", "twice.glb", "--scene", "scene.glb", "--name", "Second"},
      {"import", "header.scr", "-o", "unchanged.gltf", "--scene", "examples/terrain.gltf"},
      {"export", "examples/terrain.gltf", "flight.scr"},
      {"import", "flight.scr", "-o", "again.glb", "--scene", "examples/terrain.gltf", "--name", "Again"},
  };
  for (const auto& command : commands) {
    const RunResult r = Tool(command);
    ASSERT_EQ(r.status, 0) << command[3] << ": " << r.err;
  }
  for (const char* file : {"examples/terrain.gltf", "flight.glb", "flight.gltf", "scene.gltf", "scene.glb", "twice.glb",
                           "unchanged.gltf", "again.glb"}) {
    SCOPED_TRACE(file);
    testsupport::ExpectValidGltf({Path(file).string()});
  }
}

} // namespace
} // namespace clitest
