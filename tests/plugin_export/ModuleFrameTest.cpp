// The module frame as the host meets it: exports, class descriptors, informational answers and
// the entry function.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/sdk/CustomControls.h"
#include "host/sdk/Plugin.h"
#include "runtime/scene/Camera.h"
#include "runtime/ui/ControlClasses.h"
#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

// Null can mean a refused index or a missing LibClassDesc symbol, so a test that expects null
// should also see a valid index succeed.
ClassDescriptor* ClassDesc(int index) {
  auto libClassDesc = reinterpret_cast<LibClassDescFn>(ModuleSymbol("LibClassDesc"));
  return libClassDesc != nullptr ? libClassDesc(index) : nullptr;
}

TEST(ModuleFrame, ExportsAnswerAsTheHostExpects) {
  runtime::Module* module = LoadedModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->Description(), "VistaPro Script Import and Export (tolvarin.example)");
  EXPECT_EQ(module->InterfaceVersion(), 0x0BB80700u);
  EXPECT_TRUE(module->CanAutoDefer());
  auto numberClasses = reinterpret_cast<LibNumberClassesFn>(ModuleSymbol("LibNumberClasses"));
  ASSERT_NE(numberClasses, nullptr);
  // The count is asked from the export directly and then compared with the list the loader built,
  // so the two have to agree.
  EXPECT_EQ(numberClasses(), 2);
  EXPECT_EQ(module->Classes().size(), 2u);
}

TEST(ModuleFrame, ClassDescriptorsExistOnlyForIndicesZeroAndOne) {
  ASSERT_NE(LoadedModule(), nullptr);
  EXPECT_NE(ClassDesc(0), nullptr);
  EXPECT_NE(ClassDesc(1), nullptr);
  EXPECT_NE(ClassDesc(0), ClassDesc(1));
  // 2 is the first index past the end, and the negative values catch a check that tests only the
  // upper bound.
  for (int index : {2, -1, 3, 1000, INT32_MIN}) EXPECT_EQ(ClassDesc(index), nullptr) << index;
}

struct DescriptorCase {
  int index;
  const char* name;
  SClass_ID superClassId;
  Class_ID classId;
};

TEST(ModuleFrame, DescriptorsNameAndIdentifyTheirClasses) {
  ASSERT_NE(LoadedModule(), nullptr);
  const DescriptorCase cases[] = {
      {0, "VistaPro Export", 0xA20, Class_ID(0x7aef397c, 0x66ee00bd)},
      {1, "VistaPro Script Import", 0xA10, Class_ID(0x26ee076a, 0x470f0388)},
  };
  for (const auto& c : cases) {
    ClassDescriptor* desc = ClassDesc(c.index);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->IsPublic(), 1);
    EXPECT_STREQ(desc->ClassName(), c.name);
    EXPECT_EQ(desc->SuperClassId(), c.superClassId);
    // The name, superclass and class id are compared as literals, so a change to any of them in
    // the module fails here.
    EXPECT_EQ(desc->ClassId(), c.classId);
    EXPECT_STREQ(desc->Category(), "VistaPro Script");
    // The further operations keep the host interface's answers.
    EXPECT_EQ(desc->OkToCreate(nullptr), 1);
    EXPECT_EQ(desc->HasClassParams(), 0);
  }
}

TEST(ModuleFrame, CreateGivesADistinctNewObjectEveryCall) {
  ASSERT_NE(LoadedModule(), nullptr);
  // Both objects of a kind are alive when they are compared, so equal addresses could not come
  // from memory being reused. The arguments 0 and 1 must both give a new object.
  auto* exporterA = static_cast<SceneExportPlugin*>(ClassDesc(0)->Create(0));
  auto* exporterB = static_cast<SceneExportPlugin*>(ClassDesc(0)->Create(1));
  auto* importerA = static_cast<SceneImportPlugin*>(ClassDesc(1)->Create(0));
  auto* importerB = static_cast<SceneImportPlugin*>(ClassDesc(1)->Create(0));
  ASSERT_TRUE(exporterA && exporterB && importerA && importerB);
  EXPECT_NE(exporterA, exporterB);
  EXPECT_NE(importerA, importerB);
  EXPECT_NE(static_cast<void*>(exporterA), static_cast<void*>(importerA));
  // The caller owns what Create returns and deletes it through the plug-in interface.
  delete exporterA;
  delete exporterB;
  delete importerA;
  delete importerB;
}

// Both plug-in classes answer every informational operation alike.
template <class Plugin>
void ExpectInformationalAnswers(Plugin& plugin) {
  EXPECT_EQ(plugin.ExtCount(), 1);
  // There is a single extension, and the index is not checked: -1 and 7 give "scr" just as 0 does.
  for (int n : {0, 1, -1, 7}) EXPECT_STREQ(plugin.Ext(n), "scr") << n;
  EXPECT_STREQ(plugin.LongDesc(), "VistaPro Script");
  EXPECT_STREQ(plugin.ShortDesc(), "VistaPro Script");
  EXPECT_GT(std::strlen(plugin.AuthorName()), 0u);
  EXPECT_GT(std::strlen(plugin.CopyrightMessage()), 0u);
  EXPECT_STREQ(plugin.OtherMessage1(), "");
  EXPECT_STREQ(plugin.OtherMessage2(), "");
  EXPECT_EQ(plugin.Version(), 201u);
  // Nothing is returned to compare; the call only has to come back when given no parent window.
  plugin.ShowAbout(nullptr);
}

TEST(ModuleFrame, PluginClassesGiveTheSameInformationalAnswers) {
  runtime::Module* module = LoadedModule();
  ASSERT_NE(module, nullptr);
  auto exporter = module->CreateSceneExporter();
  auto importer = module->CreateSceneImporter();
  ASSERT_TRUE(exporter.ok() && importer.ok());
  // The first star opens the result and the second the plug-in object it holds, which is why both
  // had to be ok above.
  ExpectInformationalAnswers(**exporter);
  ExpectInformationalAnswers(**importer);
  EXPECT_STREQ((*exporter)->AuthorName(), (*importer)->AuthorName());
  EXPECT_STREQ((*exporter)->CopyrightMessage(), (*importer)->CopyrightMessage());
  // The answer is 0 for each pairing tried, including an extension index of -1 and all option bits
  // set.
  for (int ext : {0, 1, -1})
    for (DWORD options : {0u, 1u, 0xFFFFFFFFu}) EXPECT_EQ((*exporter)->SupportsOptions(ext, options), 0);
  EXPECT_EQ((*importer)->ZoomExtents(), -1);
}

// A second DllMain stores the handle it is given (dialogs are then looked for there) but leaves
// the custom controls alone.
TEST_F(ExportTest, LaterDllMainStoresTheHandleAgainWithoutRegisteringControls) {
  auto dllMain = reinterpret_cast<DllMainFn>(ModuleSymbol("DllMain"));
  ASSERT_NE(dllMain, nullptr);
  const HINSTANCE instance = LoadedModule()->Instance();
  AddCamera("Camera01");

  // The controls are taken away first, so that a registration made by DllMain would show in the
  // check after it.
  runtime::ui::UnregisterCustomControls();
  EXPECT_EQ(dllMain(nullptr, DLL_THREAD_ATTACH, nullptr), TRUE);
  EXPECT_FALSE(runtime::ui::CustomControlsRegistered());
  // Registers the controls with the real instance again. Without them the dialog would fail for
  // lack of its spinners, and the export below would prove nothing about the stored handle.
  InitCustomControls(instance);

  // With the null handle stored the dialog template cannot be found: no dialog, no message.
  const ExportOutcome lost = Export(PathOf("lost.scr"), {runtime::ui::Step::PressEnter()});
  EXPECT_EQ(lost.result, 0);
  EXPECT_EQ(lost.stepsPlayed, 0u);
  EXPECT_TRUE(lost.boxes.empty());
  EXPECT_FALSE(Exists(PathOf("lost.scr")));

  // Stores the real handle again, which later tests need because they share this module. The
  // reason differs from the first call, so storing does not depend on DLL_THREAD_ATTACH.
  EXPECT_EQ(dllMain(instance, DLL_THREAD_DETACH, nullptr), TRUE);
  // A result of 1 shows that the dialog is found again. Key mode is off because the camera has no
  // keys to export.
  EXPECT_EQ(Export(PathOf("found.scr"), DialogChoices{.useCameraKeys = false}).result, 1);
  EXPECT_TRUE(Exists(PathOf("found.scr")));
}

} // namespace
} // namespace exporttest
