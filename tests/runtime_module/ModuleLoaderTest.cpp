/*
 * Opens the test modules through runtime::Module and compares what the loader reports with what
 * the modules record in the probe library. probe::Take hands over the events since the previous
 * call, so each expected list depends on where the last Take stood, and the fixture starts every
 * test with an empty list. The first tests follow a good module through loading, lookup, plug-in
 * creation and unloading. The parameterised ones check the error text and events of files that
 * Open refuses, one of which a global test environment writes beforehand.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/module/Module.h"
#include "runtime/module/ResourceFile.h"
#include "runtime/module/Resources.h"
#include "runtime/module/VersionInfo.h"
#include "tests/runtime_module/Probe.h"
#include "tests/runtime_module/TestFiles.h"

namespace {

using probe::Event;

constexpr std::uint16_t RcDataType = 10;

// std::span has no equality operator, so the contents are copied into vectors to be compared.
std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> span) { return {span.begin(), span.end()}; }

class ModuleLoader : public ::testing::Test {
protected:
  // Drops events left by an earlier test in the same process, such as the detach of a module that
  // was closed when that test's locals went away.
  void SetUp() override { probe::Take(); }

  // ASSERT_TRUE works only in functions returning void, so a failed open is reported with
  // EXPECT_TRUE here.
  static runtime::Module OpenGood() {
    auto module = runtime::Module::Open(TEST_MODULE_GOOD);
    EXPECT_TRUE(module) << module.error().message;
    return std::move(module).value();
  }
};

TEST_F(ModuleLoader, AttachesOnceWithTheInstanceItHandsOutAndAnswersTheExports) {
  auto module = runtime::Module::Open(TEST_MODULE_GOOD);
  ASSERT_TRUE(module) << module.error().message;
  ASSERT_NE(module->Instance(), nullptr);
  // The whole list is compared, so a second attach would fail too. The instance in the event is
  // the one DllMain received, which ties it to the one Instance() returns.
  EXPECT_EQ(probe::Take(), (std::vector<Event>{{"good", "attach", module->Instance()}}));
  EXPECT_EQ(module->Description(), "Test module good");
  EXPECT_EQ(module->InterfaceVersion(), HOST_PLUGIN_VERSION);
  EXPECT_TRUE(module->CanAutoDefer());
  EXPECT_EQ(module->ResourceProblem(), "");
}

TEST_F(ModuleLoader, UnloadDetachesAndForgetsTheInstance) {
  runtime::Module module = OpenGood();
  // Kept from before the unload, because the lookup afterwards needs the old handle to show that
  // it no longer leads to any resources.
  const HINSTANCE instance = module.Instance();
  ASSERT_FALSE(runtime::FindModuleResource(instance, runtime::RT_DIALOG_TYPE, 200).empty());
  probe::Take();

  module.Unload();
  EXPECT_FALSE(module.IsLoaded());
  EXPECT_EQ(probe::Take(), (std::vector<Event>{{"good", "detach", instance}}));
  EXPECT_TRUE(runtime::FindModuleResource(instance, runtime::RT_DIALOG_TYPE, 200).empty());
}

// Each temporary Module is destroyed at the end of its own statement, so the two loads do not
// overlap. The handles must differ all the same: an old handle may not come to mean a later load.
TEST_F(ModuleLoader, EachLoadGetsItsOwnInstance) {
  HINSTANCE first = OpenGood().Instance();
  HINSTANCE second = OpenGood().Instance();
  EXPECT_NE(first, second);
}

TEST_F(ModuleLoader, ListsTheClassesAsTheirDescriptorsAnswer) {
  runtime::Module module = OpenGood();
  const auto& classes = module.Classes();
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].index, 0);
  EXPECT_EQ(classes[0].name, "Test Import");
  EXPECT_EQ(classes[0].superClassId, SCENE_IMPORT_CLASS_ID);
  EXPECT_EQ(classes[0].classId, Class_ID(0x11, 0x22));
  EXPECT_EQ(classes[0].category, "Test Category");
  EXPECT_EQ(classes[1].index, 1);
  EXPECT_EQ(classes[1].name, "Test Export");
  EXPECT_EQ(classes[1].superClassId, SCENE_EXPORT_CLASS_ID);
  EXPECT_EQ(classes[1].classId, Class_ID(0x33, 0x44));
  // Both descriptors come from one class template in the test module, so this checks that each
  // index was asked for separately.
  EXPECT_NE(classes[0].descriptor, classes[1].descriptor);
}

TEST_F(ModuleLoader, CreatesPluginsBySuperclassAndDeletesThemThroughTheModule) {
  runtime::Module module = OpenGood();
  probe::Take();
  {
    // The inner scope ends the lives of both plug-ins while the module is still loaded. Locals are
    // destroyed in reverse order of declaration, so the importer's event comes before the
    // exporter's in the list below.
    auto exporter = module.CreateSceneExporter();
    ASSERT_TRUE(exporter) << exporter.error().message;
    EXPECT_STREQ((*exporter)->Ext(0), "tst");
    EXPECT_EQ((*exporter)->DoExport("x", nullptr, nullptr, 1, 0), 1);
    auto importer = module.CreateSceneImporter();
    ASSERT_TRUE(importer) << importer.error().message;
    EXPECT_EQ((*importer)->Version(), 7u);
    // The test importer does not override ZoomExtents, so -1 is the answer of the interface's own
    // default.
    EXPECT_EQ((*importer)->ZoomExtents(), -1);
  }
  const HINSTANCE instance = module.Instance();
  EXPECT_EQ(probe::Take(),
            (std::vector<Event>{{"good", "importer deleted", instance}, {"good", "exporter deleted", instance}}));
}

TEST_F(ModuleLoader, APluginObjectKeepsItsModuleLoaded) {
  runtime::Module module = OpenGood();
  const HINSTANCE instance = module.Instance();
  auto exporter = module.CreateSceneExporter();
  ASSERT_TRUE(exporter) << exporter.error().message;
  probe::Take();

  // With a plug-in still alive, Unload must not reach DllMain: no detach is recorded and the
  // resources can still be found by instance.
  module.Unload();
  EXPECT_TRUE(probe::Take().empty());
  EXPECT_FALSE(runtime::FindModuleResource(instance, runtime::RT_DIALOG_TYPE, 200).empty());

  // Releasing the last plug-in lets the postponed unload happen. The order matters, since the
  // plug-in's destructor is code inside the module and must finish before the detach.
  exporter->Reset();
  EXPECT_EQ(probe::Take(),
            (std::vector<Event>{{"good", "exporter deleted", instance}, {"good", "detach", instance}}));
}

TEST_F(ModuleLoader, OpeningTheSameFileAgainSharesTheLoadedModule) {
  runtime::Module first = OpenGood();
  runtime::Module second = OpenGood();
  const HINSTANCE instance = first.Instance();
  EXPECT_EQ(second.Instance(), instance);
  // The list taken next covers both opens and this first unload. A single attach shows that the
  // second open did not call DllMain again, and that the first unload did not detach while the
  // second Module remained.
  first.Unload();
  EXPECT_EQ(probe::Take(), (std::vector<Event>{{"good", "attach", instance}}));
  second.Unload();
  EXPECT_EQ(probe::Take(), (std::vector<Event>{{"good", "detach", instance}}));
}

TEST_F(ModuleLoader, FindsResourcesByInstanceAsTheResourceFileHoldsThem) {
  runtime::Module module = OpenGood();
  const auto resFile = testfiles::ReadBytes(TEST_MODULE_RES);
  ASSERT_FALSE(resFile.empty());
  const auto dialog = runtime::FindModuleResource(module.Instance(), runtime::RT_DIALOG_TYPE, 200);
  ASSERT_FALSE(dialog.empty());
  // The same dialog is read in two ways, from the loaded module and by parsing the resource file
  // directly, and must agree byte for byte.
  EXPECT_EQ(Bytes(dialog), Bytes(runtime::FindResourceData(resFile, runtime::RT_DIALOG_TYPE, 200)));
  // Type 10 id 300 comes after an entry of the text type CUSTOMTYPE with the same id.
  const auto data = runtime::FindModuleResource(module.Instance(), RcDataType, 300);
  EXPECT_EQ(std::string(data.begin(), data.end()), "data 300");
  EXPECT_TRUE(runtime::FindModuleResource(module.Instance(), runtime::RT_DIALOG_TYPE, 201).empty());
  EXPECT_TRUE(runtime::FindModuleResource(nullptr, runtime::RT_DIALOG_TYPE, 200).empty());
}

TEST_F(ModuleLoader, ReadsTheVersionResourceByInstance) {
  runtime::Module module = OpenGood();
  auto version = runtime::ReadModuleVersion(module.Instance());
  ASSERT_TRUE(version) << version.error().message;
  EXPECT_EQ(version->fileVersion, (runtime::VersionNumbers{1, 2, 3, 4}));
  EXPECT_EQ(version->productVersion, (runtime::VersionNumbers{5, 6, 7, 8}));
  EXPECT_EQ(version->fileType, 2u);
  ASSERT_NE(version->Find("InternalName"), nullptr);
  EXPECT_EQ(*version->Find("InternalName"), "TestModule");
  EXPECT_FALSE(runtime::ReadModuleVersion(nullptr));
}

// What a refused file must produce: message is the beginning of the error text, and events lists
// the DllMain calls recorded, in order.
struct Refusal {
  const char* label;
  std::string file;
  std::string message;
  std::vector<std::string> events;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.label; }

std::string Quoted(const std::string& file) { return "module '" + file + "'"; }

class ModuleRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ModuleRefusal, SaysWhyAndLeavesNothingAttached) {
  probe::Take();
  auto module = runtime::Module::Open(GetParam().file);
  ASSERT_FALSE(module);
  // Only the beginning is compared, so a case may leave the tail open. The one for NotAModule
  // stops after the colon and accepts any reason that follows.
  EXPECT_EQ(module.error().message.substr(0, GetParam().message.size()), GetParam().message) << module.error().message;
  std::vector<std::string> events;
  // Only the kind of event is kept, as a failed Open gives the test no instance to compare with.
  for (const Event& event : probe::Take()) {
    events.push_back(event.what);
  }
  EXPECT_EQ(events, GetParam().events);
}

// Named by process: ctest runs each case in a process of its own, in parallel, and each writes and
// removes this file.
const std::string NotAModule =
    std::filesystem::temp_directory_path() / ("tolvarin-not-a-module-" + std::to_string(::getpid()) + ".dle");

// A wrong version or a missing export must be noticed before DllMain runs, so those cases expect
// no events. When DllMain itself returns 0, it has already recorded the attach and must still get
// a matching detach.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ModuleRefusal,
    ::testing::Values(
        Refusal{"WrongInterfaceVersion", TEST_MODULE_OLD_VERSION,
                Quoted(TEST_MODULE_OLD_VERSION) +
                    " is built for plug-in interface version 0x0BB80600, this host accepts 0x0BB80700",
                {}},
        Refusal{"MissingExports", TEST_MODULE_PARTIAL,
                Quoted(TEST_MODULE_PARTIAL) + " lacks the exports LibClassDesc, CanAutoDefer", {}},
        Refusal{"AttachRefused", TEST_MODULE_REFUSING,
                Quoted(TEST_MODULE_REFUSING) + " refused to attach: DllMain returned 0", {"attach", "detach"}},
        Refusal{"LibraryWithoutTheExports", RUNTIME_LIBRARY_FILE,
                Quoted(RUNTIME_LIBRARY_FILE) +
                    " lacks the exports LibDescription, LibNumberClasses, LibClassDesc, LibVersion, CanAutoDefer, "
                    "DllMain",
                {}},
        Refusal{"MissingFile", "/nonexistent/Tolvarin.dle", "module file '/nonexistent/Tolvarin.dle' does not exist",
                {}},
        Refusal{"Folder", "/tmp", "module file '/tmp' is a folder", {}},
        Refusal{"NotAModule", NotAModule, "'" + NotAModule + "' is not a loadable module: ", {}}),
    [](const auto& info) { return std::string(info.param.label); });

// googletest runs SetUp before the first test and TearDown after the last, so the file is there
// whenever the NotAModule case runs.
class NotAModuleFile : public ::testing::Environment {
public:
  void SetUp() override { testfiles::WriteBytes(NotAModule, {'V', 'i', 's', 't', 'a', '\n'}); }
  void TearDown() override { std::filesystem::remove(NotAModule); }
};
// The initialiser registers the environment before main starts. googletest takes ownership of the
// object, so it must not be deleted here.
const auto* const notAModuleFile = ::testing::AddGlobalTestEnvironment(new NotAModuleFile);

TEST(DefaultModulePath, IsTolvarinDleBesideTheExecutable) {
  // /proc/self/exe is a link to the running executable; canonical resolves it, so the expected
  // path does not depend on the working directory.
  EXPECT_EQ(runtime::DefaultModulePath(),
            std::filesystem::canonical("/proc/self/exe").parent_path() / "Tolvarin.dle");
}

} // namespace
