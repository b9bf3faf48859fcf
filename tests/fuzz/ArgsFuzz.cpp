// The command-line parser on any words: the input split at NUL bytes into the arguments after the
// program name. Whatever they are, the parse ends in a command to run, a help text, or a usage error
// that points to the help; what it hands on holds what the commands rely on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "scene/FrameRate.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

void CheckScene(const cli::SceneOptions& options) {
  FUZZ_CHECK(std::isfinite(options.aspect) && options.aspect > 0.0, "aspect %g", options.aspect);
  if (options.framesPerSecond) {
    FUZZ_CHECK(scene::IsValidRate(*options.framesPerSecond), "rate %d/%d", options.framesPerSecond->frames,
               options.framesPerSecond->seconds);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const cli::ParseOutcome outcome = cli::ParseArguments(args);
  FUZZ_CHECK(outcome.exitCode == -1 || outcome.exitCode == 0 || outcome.exitCode == 2, "exit code %d", outcome.exitCode);
  if (outcome.exitCode == 0) FUZZ_CHECK(!outcome.out.empty() && outcome.err.empty(), "help without text");
  if (outcome.exitCode == 2) {
    FUZZ_CHECK(outcome.out.empty() && outcome.err.rfind("tolvarin: usage: ", 0) == 0, "usage error: %s", outcome.err.c_str());
    FUZZ_CHECK(outcome.err.find("\nRun 'tolvarin help") != std::string::npos, "no pointer to the help: %s",
               outcome.err.c_str());
  }
  if (outcome.exitCode != -1) return 0;
  const auto& command = outcome.parsed.command;
  FUZZ_CHECK(!std::holds_alternative<std::monostate>(command), "a parse without a command");
  if (const auto* ex = std::get_if<cli::ExportOptions>(&command)) {
    CheckScene(ex->sceneOptions);
    if (ex->frames) FUZZ_CHECK(ex->frames->first <= ex->frames->last, "frames %d:%d", ex->frames->first, ex->frames->last);
  } else if (const auto* im = std::get_if<cli::ImportOptions>(&command)) {
    CheckScene(im->sceneOptions);
    FUZZ_CHECK(cli::IsStandardStream(im->output) == im->format.has_value(), "--format without standard output");
    FUZZ_CHECK(!(cli::IsStandardStream(im->script) && im->baseScene && cli::IsStandardStream(*im->baseScene)),
               "standard input read twice");
  } else if (const auto* ca = std::get_if<cli::CamerasOptions>(&command)) {
    CheckScene(ca->sceneOptions);
  }
  return 0;
}
