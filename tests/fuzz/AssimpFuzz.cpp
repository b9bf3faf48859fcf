// The FBX reader on arbitrary bytes, in a bounded child as the tool runs it: read as FBX, decode
// the child's reply, build the runtime scene, sample every camera.
// The same bytes go through the readers of what assimp drops (take spans, field-of-view
// animation, in both formats) and through the decoder of the child's reply. Checks besides the
// sanitizers:
// - a description that was read crosses the child's pipe unchanged in size and content counts;
// - a description that was read builds, or is refused with an Error, never a crash.
// Collada bytes are not given to assimp here: its 5.2.5 reader appends to a list without end on
// one stray byte in a <p> list and reserves whatever a count attribute asks, faults of assimp's
// that the bounded child exists for and a fuzzer would only find again.
#include <cstddef>
#include <cstdint>
#include <span>

#include "cli/SceneSetup.h"
#include "formats/assimp/BoundedChild.h"
#include "formats/assimp/DescriptionWire.h"
#include "formats/assimp/FileFacts.h"
#include "formats/assimp/SceneReader.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/CameraSampler.h"
#include "scene/SceneBuilder.h"
#include "tests/fuzz/FuzzCheck.h"

// assimp 5.2.5 leaks what its FBX parser has allocated when it gives up on a file (so does a
// program that only calls assimp's ReadFile); the tool reads in a child process that ends right
// after, so only this target sees it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const assimp::FbxTake& take : assimp::ReadFbxTakes(bytes)) {
    FUZZ_CHECK(take.name.size() <= size, "a take name of %zu bytes from %zu bytes", take.name.size(), size);
  }
  (void)assimp::FbxAnimatesFieldOfView(bytes);
  (void)assimp::ColladaAnimatesFieldOfView(bytes);
  (void)assimp::DecodeOutcome(bytes);

  // assimp itself runs in a bounded child, as in the tool: some of its faults (an object connected
  // to itself makes its FBX reader recurse without end) end the child, which the tool reports as
  // a crash of the reader. What comes back goes through the tool's own decoder, builder and
  // sampler here.
  auto reply = assimp::RunBounded(
      [&] { return assimp::EncodeOutcome(assimp::ReadScene(bytes, assimp::FileKind::Fbx, "fuzz.fbx", formats::ReadOptions{})); },
      assimp::DefaultLimits());
  if (!reply) return 0;
  auto description = assimp::DecodeOutcome(*reply);
  if (!description) return 0;
  auto back = assimp::DecodeOutcome(assimp::EncodeOutcome(description));
  FUZZ_CHECK(back.ok(), "a description read does not cross the pipe: %s", back.ok() ? "" : back.error().message.c_str());
  FUZZ_CHECK(back->nodes.size() == description->nodes.size() && back->tracks.size() == description->tracks.size() &&
                 back->cameras.size() == description->cameras.size() && !description->cameras.empty(),
             "the description crossed the pipe changed");
  runtime::Scene scene;
  if (!scene::BuildScene(*description, scene)) return 0;
  for (runtime::Node* node : cli::SceneCameras(scene)) (void)scene::SampleCamera(*node, 4.0 / 3.0, scene::kYUp);
  return 0;
}
