#include <cstdio>
#include <future>
#include <string>
#include <system_error>

#include "cli/Commands.h"
#include "cli/DialogAnswers.h"
#include "cli/OperatorScope.h"
#include "cli/SceneSetup.h"
#include "cli/ScriptScan.h"
#include "formats/SceneFormats.h"
#include "scene/CameraSampler.h"
#include "runtime/scene/Node.h"
#include "runtime/ui/TerminalText.h"

namespace cli {
namespace {

/// 1e+39 rather than the forty digits of std::to_string.
std::string Compact(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

/// The camera's name as valid UTF-8 for the scene file. The module keeps the first 15 bytes of
/// what was typed, which may end inside a character: that character goes; any other malformed
/// byte becomes U+FFFD.
std::string WholeCharacters(std::string name) {
  std::size_t lead = name.size();
  while (lead > 0 && lead + 4 > name.size() && (static_cast<unsigned char>(name[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const auto first = static_cast<unsigned char>(name[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (first >= 0xC0 && name.size() - (lead - 1) < length) name.resize(lead - 1);
  }
  return runtime::ui::Utf8FromWide(runtime::ui::WideFromUtf8(name));
}

} // namespace

int RunImport(const ImportOptions& options, const GlobalOptions& global) {
  const Console console(global.quiet);
  if (OverwritesInput(console, options.output, options.script, "the script") ||
      (options.baseScene && OverwritesInput(console, options.output, *options.baseScene, "the base scene"))) {
    return kUsage;
  }
  if (options.dialog && !DialogTerminalReady(console)) return kUsage;
  auto operation = PrepareImport(options.baseScene, options.sceneOptions, global, console);
  if (!operation) {
    console.Error(operation.error().What());
    return kFailure;
  }
  auto format = formats::FormatForWriting(options.output);
  if (!format) {
    console.Error(format.error().What());
    return kUsage;
  }
  runtime::Scene& host = operation->Scene();
  const std::size_t nodesBefore = static_cast<std::size_t>(host.Root().ChildCount());
  // The script's own look for non-finite fields reads it beside the module's import rather than
  // after it; each has its own line buffer (the module's reader is the module's). Without a thread
  // to spare it runs after the import, as it always did.
  std::future<std::optional<NonFiniteField>> nonFinite;
  try {
    nonFinite = std::async(std::launch::async, FindNonFiniteField, options.script);
  } catch (const std::system_error&) {
    nonFinite = std::async(std::launch::deferred, FindNonFiniteField, options.script);
  }
  int result = 0;
  {
    OperatorScope scope(ImportDialogSteps(options), options.dialog);
    result = (*operation->plugin)->DoImport(options.script.c_str(), &operation->host->Import(), operation->host.get(), 0);
    for (const auto& failure : scope.Operator().Failures()) console.Explain(failure.error.message);
    if (!scope.TerminalError().empty()) console.Error(scope.TerminalError());
  }
  // The importer's own copy of the keys is no longer needed once the camera is in the scene.
  operation->plugin.reset();
  if (result != 1) return kFailure;

  runtime::Node* camera = static_cast<std::size_t>(host.Root().ChildCount()) > nodesBefore
                              ? host.Root().Child(host.Root().ChildCount() - 1)
                              : nullptr;
  if (!camera) {
    console.Warn("'" + options.script.string() + "' holds no data lines; no camera was made");
    if (runtime::Status s = (*format)->write(operation->loaded.file.get(), nullptr, options.output); !s) {
      console.Error(s.error().What());
      return kFailure;
    }
    console.Report("wrote '" + options.output.string() + "': the scene without a new camera");
    return kSuccess;
  }
  if (auto bad = nonFinite.get()) {
    console.Error("'" + options.script.string() + "' data line " + std::to_string(bad->dataLine) + ", field " +
                  std::to_string(bad->field) + ": the value is not a finite single-precision number (it reads as " +
                  Compact(bad->value) + "); nothing was written");
    return kFailure;
  }
  auto animation = scene::SampleCamera(*camera, options.sceneOptions.aspect, (*format)->writeAxes);
  if (!animation) {
    console.Error(animation.error().What());
    return kFailure;
  }
  animation->name = WholeCharacters(animation->name);
  if (const long long key = scene::FirstNonFiniteKey(*animation); key >= 0) {
    console.Error("'" + options.script.string() + "' data line " + std::to_string(key + 1) +
                  ": the camera's transform there is not finite; nothing was written");
    return kFailure;
  }
  if (runtime::Status s = (*format)->write(operation->loaded.file.get(), &*animation, options.output); !s) {
    console.Error(s.error().What());
    return kFailure;
  }
  const std::size_t keys = animation->times.size();
  console.Report("wrote '" + options.output.string() + "': camera '" + animation->name + "' with " +
                 std::to_string(keys) + (keys == 1 ? " key" : " keys") + " at " + std::to_string(host.FrameRate()) +
                 " fps");
  return kSuccess;
}

} // namespace cli
