/*
 * Drives one import end to end and gathers what it left behind. SetUp installs the message sink
 * and fixes the locale environment; Import then makes an importer, hooks in a scripted operator,
 * runs DoImport against the wrapped host and context, and copies results out before undoing its
 * hooks. The wrappers forward to the runtime and step in only where a test has set a field.
 * Expected records come from a separate, simpler reader, so both readers must agree.
 */
#include "tests/plugin_import/ImportHarness.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "plugin/TolvarinIn.h"
#include "tests/support/ModuleOnce.h"
#include "tests/support/TestFiles.h"

namespace importtest {

runtime::Module* LoadedModule() { return testsupport::LoadModuleOnce(TOLVARIN_MODULE_PATH); }

std::string Fixture(const char* name) { return std::string(TOLVARIN_IMPORT_DATA) + "/" + name; }

std::vector<CameraKeyRecord> ExpectedRecords(const std::string& path) {
  // Read apart from the module's reader: commas become blanks and the six numbers are streamed.
  std::ifstream in(path, std::ios::binary);
  std::vector<CameraKeyRecord> records;
  std::string line;
  bool headerSeen = false;
  while (std::getline(in, line)) {
    // The added 1 counts the feed that getline removed: a lone "\r" gives 2 and is skipped, while
    // "ab" gives 3 and is kept.
    if (line.empty() || line[0] == '#' || line.size() + 1 < 3) continue;
    if (!headerSeen) {
      // The first line kept is dropped as the header whatever it says.
      headerSeen = true;
      continue;
    }
    for (char& c : line) c = c == ',' ? ' ' : c;
    std::istringstream fields(line);
    // Fields that cannot be read stay 0, so "1, 2" gives 1, 2, 0, 0, 0, 0.
    double values[6] = {};
    for (double& v : values) fields >> v;
    records.push_back(MakeCameraKeyRecord(static_cast<int>(records.size()) + 1, values));
  }
  return records;
}

void* NamingHost::GetInterface(ULONG id) {
  // The fault wins over a lent work and gives null, without falling back to the runtime's own.
  if (id == I_CONCURRENTWORK && work != nullptr) return inner.GetScene().Faults().noConcurrentWork ? nullptr : work;
  return inner.GetInterface(id);
}

void NamingHost::MakeNameUnique(CStr& name) {
  inner.MakeNameUnique(name);
  if (!forcedName.empty()) name = forcedName.c_str();
}

ImportNode* PreparingImport::CreateNode() {
  ImportNode* node = inner.CreateNode();
  if (node != nullptr && prepare) prepare(*static_cast<runtime::Node*>(node));
  return node;
}

void ImportTest::SetUp() {
  ASSERT_NE(LoadedModule(), nullptr);
  folder = testsupport::MakeTempFolder("import");
  ASSERT_FALSE(folder.empty());
  previousSink = runtime::ui::SetMessageSink(&sink);
  // LC_ALL outranks LC_NUMERIC when setlocale is given "", so it would hide the value set next.
  unsetenv("LC_ALL");
  setenv("LC_NUMERIC", kUserNumericLocale, 1);
}

void ImportTest::TearDown() {
  runtime::ui::SetMessageSink(previousSink);
  testsupport::RemoveFolder(folder);
}

ImportOutcome ImportTest::Import(const std::string& file, bool suppressPrompts, std::vector<runtime::ui::Step> steps) {
  auto importer = LoadedModule()->CreateSceneImporter();
  EXPECT_TRUE(importer.ok()) << (importer.ok() ? "" : importer.error().message);
  // The result stays -1 here, apart from the 0 and 1 that the tests expect of an import.
  if (!importer) return {};
  runtime::ui::ScriptedOperator user(std::move(steps));
  runtime::ui::Operator* previous = runtime::ui::SetOperator(&user);
  sink.boxes.clear();
  EXPECT_NE(std::setlocale(LC_NUMERIC, kOtherNumericLocale), nullptr);

  // The module's class is laid out as its header says; its fields are plain data.
  auto* scriptImporter = static_cast<ScriptImporter*>(importer->Get());
  if (parseRangeBytes != 0) scriptImporter->parseRangeBytes = parseRangeBytes;
  ImportOutcome outcome;
  outcome.result = importer->Get()->DoImport(file.c_str(), &importContext, &host, suppressPrompts ? 1 : 0);
  // A null locale only queries; the name is copied before the next setlocale call can overwrite
  // it.
  outcome.numericLocale = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "C");
  // The operator is a local, so the hook must let go of it before this function returns.
  runtime::ui::SetOperator(previous);
  outcome.stepsPlayed = user.StepsPlayed();
  outcome.boxes = sink.boxes;
  outcome.cameraName = scriptImporter->cameraName;
  const Tab<CameraKeyRecord>& keys = scriptImporter->keys;
  for (int i = 0; i < keys.Count(); ++i) outcome.keys.push_back(keys[i]);
  for (const auto& failure : user.Failures()) {
    ADD_FAILURE() << "step " << failure.step << " (" << failure.description << ") refused: " << failure.error.message;
  }
  return outcome;
}

runtime::Camera* ImportTest::CameraOf(runtime::Node* node) {
  return node == nullptr ? nullptr : dynamic_cast<runtime::Camera*>(node->Object());
}

std::string ImportTest::WriteScript(const std::string& name, int count, const std::string& line) {
  const std::string path = folder + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out << "Vista Script File\n\n";
  for (int i = 0; i < count; ++i) out << line << '\n';
  return path;
}

} // namespace importtest
