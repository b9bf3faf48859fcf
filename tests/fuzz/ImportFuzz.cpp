// A whole import through the loaded module, as the host runs it: the input written to a script
// file, a fresh runtime scene, prompts suppressed, message boxes recorded. Besides the
// sanitizers, each run checks what the import must leave behind whatever the file holds: the
// result and message the script's shape calls for, no camera after a failure, one camera with one
// key per data line after a success, the animate mode and the numeric locale restored, no
// failed consistency check. The new camera is then evaluated across its keys. Each input is
// imported twice: on one thread, and with the parse cut into ranges of a few bytes on the
// runtime's threads (when the machine has more than one processor), which must give the same
// records.
#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sdk/Controller.h"
#include "plugin/TolvarinIn.h"
#include "runtime/module/Module.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/SceneHost.h"
#include "runtime/ui/MessageSink.h"
#include "script/ScriptFormat.h"
#include "script/ScriptReader.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

struct Setup {
  runtime::Module* module = nullptr;
  std::filesystem::path folder;
  std::string script;
  std::string userNumericLocale;  // what LC_NUMERIC "" gives, the import's way out
  runtime::ui::RecordingSink sink;
};

Setup& Once() {
  static Setup* setup = [] {
    auto* s = new Setup;
    static base::Result<runtime::Module> module = runtime::Module::Open(TOLVARIN_MODULE_PATH);
    FUZZ_CHECK(module.ok(), "cannot load the module: %s", module.ok() ? "" : module.error().message.c_str());
    s->module = &module.value();
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvarin-fuzz-import-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
    s->folder = pattern;
    s->script = (s->folder / "input.scr").string();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Once().folder, ignored);
    });
    s->userNumericLocale = std::setlocale(LC_NUMERIC, "");
    std::setlocale(LC_NUMERIC, "C");
    runtime::ui::SetMessageSink(&s->sink);
    return s;
  }();
  return *setup;
}

// What the import must answer, from the script library's own reader: -1 for a file it must
// refuse, else the number of data lines.
long ExpectedDataLines(const std::uint8_t* data, std::size_t size) {
  static char empty[1];
  std::FILE* stream = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : fmemopen(empty, 1, "rb");
  FUZZ_CHECK(stream != nullptr, "fmemopen failed");
  if (size == 0) std::fgetc(stream);
  long lines = -1;
  if (ReadScriptLine(stream) == 1 && std::string_view(lineBuffer).starts_with(kScriptHeaderText)) {
    lines = 0;
    char* fields[kScriptSplitCapacity];
    while (ReadScriptLine(stream) == 1) {
      if (SplitScriptFields(lineBuffer, fields, kScriptSplitCapacity) < kScriptDataFieldCount) {
        lines = -1;
        break;
      }
      ++lines;
    }
  }
  std::fclose(stream);
  return lines;
}

int KeyCount(Controller* controller) {
  KeyInterface* keys = controller == nullptr ? nullptr : controller->GetKeyInterface();
  return keys == nullptr ? -1 : keys->GetNumKeys();
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(out != nullptr, "cannot write %s", path.c_str());
  FUZZ_CHECK(std::fwrite(data, 1, size, out) == size && std::fclose(out) == 0, "cannot write %s", path.c_str());
}

}  // namespace

// Before the first input, so that the coverage counters of everything loaded are known from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Once();
  return 0;
}

namespace {

/// Imports the script on a fresh scene and checks what it leaves; gives the importer's records.
/// rangeBytes 0: the host lends no threads; else the parse's range size.
std::vector<CameraKeyRecord> ImportAndCheck(Setup& setup, long dataLines, std::size_t rangeBytes) {
  setup.sink = {};
  std::vector<CameraKeyRecord> records;
  runtime::Scene scene;
  scene.Faults().noConcurrentWork = rangeBytes == 0;
  runtime::SceneHost host(scene);
  const Interval rangeBefore = scene.AnimRange();
  int result = -1;
  {
    auto importer = setup.module->CreateSceneImporter();
    FUZZ_CHECK(importer.ok(), "no importer: %s", importer.ok() ? "" : importer.error().message.c_str());
    // The module's class is laid out as its header says; its fields are plain data.
    auto* scriptImporter = static_cast<ScriptImporter*>(importer->Get());
    if (rangeBytes != 0) scriptImporter->parseRangeBytes = rangeBytes;
    result = scriptImporter->DoImport(setup.script.c_str(), &host.Import(), &host, 1);
    for (int i = 0; i < scriptImporter->keys.Count(); ++i) records.push_back(scriptImporter->keys[i]);
  }
  const std::string locale = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "C");

  FUZZ_CHECK(locale == setup.userNumericLocale, "LC_NUMERIC left at \"%s\"", locale.c_str());
  FUZZ_CHECK(setup.sink.asserts.empty(), "assert1 at line %d of %s", setup.sink.asserts[0].line,
             setup.sink.asserts[0].file.c_str());
  FUZZ_CHECK(setup.sink.problems.empty(), "runtime problem: %s", setup.sink.problems[0].text.c_str());
  FUZZ_CHECK(scene.SuspendDepth() == 0 && !scene.IsAnimating(), "animate mode not restored");
  const auto nodes = scene.Nodes();
  if (dataLines < 0) {
    FUZZ_CHECK(result == 0, "a malformed script gave %d", result);
    FUZZ_CHECK(setup.sink.boxes.size() == 1 && setup.sink.boxes[0].text == "Invalid file format!",
               "a malformed script shows %zu boxes", setup.sink.boxes.size());
    FUZZ_CHECK(nodes.empty(), "a refused script left %zu nodes", nodes.size());
    return records;
  }
  FUZZ_CHECK(result == 1, "a script of %ld data lines gave %d", dataLines, result);
  FUZZ_CHECK(setup.sink.boxes.empty(), "a good script shows \"%s\"", setup.sink.boxes[0].text.c_str());
  if (dataLines == 0) {
    FUZZ_CHECK(nodes.empty(), "a script without data made %zu nodes", nodes.size());
    FUZZ_CHECK(scene.AnimRange().Start() == rangeBefore.Start() && scene.AnimRange().End() == rangeBefore.End(),
               "a script without data changed the animation range");
    return records;
  }
  FUZZ_CHECK(nodes.size() == 1, "%zu nodes after an import", nodes.size());
  runtime::Node& node = *nodes[0];
  auto* camera = dynamic_cast<runtime::Camera*>(node.Object());
  FUZZ_CHECK(camera != nullptr, "the new node holds no camera");
  Controller* transform = node.GetTransformController();
  FUZZ_CHECK(KeyCount(transform->GetPositionController()) == dataLines &&
                 KeyCount(transform->GetRotationController()) == dataLines,
             "%ld data lines gave %d position and %d rotation keys", dataLines,
             KeyCount(transform->GetPositionController()), KeyCount(transform->GetRotationController()));
  const int tpf = scene.TicksPerFrame();
  const Interval range = scene.AnimRange();
  FUZZ_CHECK(range.Start() <= 0 && range.End() >= (dataLines - 1) * tpf, "the animation range does not cover the keys");

  // Between, on and past the keys, where the controllers interpolate and extrapolate.
  const TimeValue last = static_cast<TimeValue>((dataLines - 1) * tpf);
  for (TimeValue t : {TimeValue{-tpf}, TimeValue{0}, TimeValue{tpf / 2}, last / 2, last, last + tpf}) {
    (void)node.GetWorldTransform(t);
    (void)camera->GetFov(t);
    (void)camera->GetTargetDistance(t);
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup& setup = Once();
  WriteInput(setup.script, data, size);
  const long dataLines = ExpectedDataLines(data, size);
  const std::vector<CameraKeyRecord> oneThread = ImportAndCheck(setup, dataLines, 0);
  // Range sizes from 1 to 64 bytes, so that the boundaries fall everywhere on some input.
  const std::vector<CameraKeyRecord> ranges = ImportAndCheck(setup, dataLines, 1 + size % 64);
  FUZZ_CHECK(ranges.size() == oneThread.size() &&
                 (ranges.empty() || std::memcmp(ranges.data(), oneThread.data(), ranges.size() * sizeof ranges[0]) == 0),
             "the parse in ranges gave %zu records, other than the %zu of one thread", ranges.size(), oneThread.size());
  return 0;
}
