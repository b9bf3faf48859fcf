// The FBX reader on arbitrary bytes, in a bounded child as the tool runs it: read as FBX, decode
// the child's reply, build the runtime scene, sample every camera.
// The same bytes go through the readers of what assimp drops (take spans, field-of-view
// animation, in both formats; a Collada file's cameras, unit and animations) and through the
// decoder of the child's reply. Checks besides the sanitizers:
// - the Collada facts hold a value per key time, the times increasing, and a positive unit;
// - the copy of an FBX file made for assimp (its arrays inflated) gives the file's facts again;
// - a description that was read crosses the child's pipe unchanged in size and content counts;
// - a description that was read builds, or is refused with an Error, never a crash.
// Collada bytes are not given to assimp here: its 5.2.5 reader appends to a list without end on
// one stray byte in a <p> list and reserves whatever a count attribute asks, faults of assimp's
// that the bounded child exists for and a fuzzer would only find again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cli/SceneSetup.h"
#include "formats/assimp/BoundedChild.h"
#include "formats/assimp/ColladaFacts.h"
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
  if (auto facts = assimp::ReadFbxFacts(bytes)) {
    // The copy assimp reads instead, its arrays stored inflated, holds the same facts.
    if (!facts->forAssimp.empty()) {
      const auto again = assimp::ReadFbxFacts(facts->forAssimp);
      FUZZ_CHECK(again.ok(), "the copy for assimp is refused: %s", again.ok() ? "" : again.error().message.c_str());
      FUZZ_CHECK(again->forAssimp.empty() && again->takes.size() == facts->takes.size() &&
                     again->cameras.size() == facts->cameras.size() && again->parents == facts->parents,
                 "the copy for assimp holds other facts than the file");
    }
    for (const assimp::FbxCamera& c : facts->cameras) {
      for (const assimp::FbxLensCurve& curve : c.curves) {
        FUZZ_CHECK(curve.times.size() == curve.values.size(), "camera '%s': %zu lens keys for %zu times", c.node.c_str(),
                   curve.values.size(), curve.times.size());
        for (std::size_t k = 1; k < curve.times.size(); ++k) {
          FUZZ_CHECK(curve.times[k] >= curve.times[k - 1], "camera '%s': lens key times run backwards", c.node.c_str());
        }
      }
    }
  }
  (void)assimp::FbxAnimatesFieldOfView(bytes);
  (void)assimp::ColladaAnimatesFieldOfView(bytes);
  if (auto facts = assimp::ReadColladaFacts(bytes, {})) {
    FUZZ_CHECK(facts->metre > 0.0 && std::isfinite(facts->metre), "a unit of %g m was taken", facts->metre);
    for (const assimp::ColladaNodeAnimation& a : facts->nodes) {
      FUZZ_CHECK(a.matrices.size() == a.times.size(), "node '%s': %zu matrices for %zu times", a.node.c_str(),
                 a.matrices.size(), a.times.size());
      for (std::size_t k = 1; k < a.times.size(); ++k) FUZZ_CHECK(a.times[k] > a.times[k - 1], "node '%s': times out of order", a.node.c_str());
    }
    for (const assimp::ColladaFovAnimation& f : facts->fovs) {
      FUZZ_CHECK(f.degrees.size() == f.times.size(), "camera '%s': %zu angles for %zu times", f.cameraId.c_str(),
                 f.degrees.size(), f.times.size());
    }
    FUZZ_CHECK(facts->forAssimp.size() <= size, "the copy for assimp is larger than the file");
  }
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
