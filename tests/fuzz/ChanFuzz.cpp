// The .chan reader on arbitrary text: read it, and when it reads, build the runtime scene from it.
// Checks besides the sanitizers: a scene that reads has one camera with keys that increase.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/chan/ChanReader.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/SceneBuilder.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = chan::ReadChan(text, "Camera", formats::ReadOptions{});
  if (!read) return 0;
  FUZZ_CHECK(read->cameras.size() == 1, "%zu cameras", read->cameras.size());
  for (const scene::Track& track : read->tracks) {
    for (std::size_t k = 1; k < track.ticks.size(); ++k) {
      FUZZ_CHECK(track.ticks[k - 1] < track.ticks[k], "%s: key %zu does not come after the one before",
                 track.origin.c_str(), k);
    }
  }
  runtime::Scene host;
  (void)scene::BuildScene(*read, host);
  return 0;
}
