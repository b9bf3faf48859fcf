// A small plug-in module for the loader's tests, built in several variants:
//   TEST_MODULE_NAME     the name it records its events under
//   TEST_LIB_VERSION     what LibVersion answers (default: the host's version)
//   TEST_OMIT_EXPORTS    leaves out LibClassDesc and CanAutoDefer
//   TEST_ATTACH_RESULT   what DllMain answers (default 1)
#include "host/sdk/Plugin.h"
#include "tests/runtime_module/Probe.h"

#ifndef TEST_LIB_VERSION
#define TEST_LIB_VERSION HOST_PLUGIN_VERSION
#endif
#ifndef TEST_ATTACH_RESULT
#define TEST_ATTACH_RESULT 1
#endif

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HINSTANCE moduleInstance = nullptr;

/// The informational answers both test plug-ins share.
template <class Interface>
class TestPlugin : public Interface {
public:
  using Base = Interface;

  int ExtCount() override { return 1; }
  const char* Ext(int) override { return "tst"; }
  const char* LongDesc() override { return "Test plug-in"; }
  const char* ShortDesc() override { return "Test"; }
  const char* AuthorName() override { return ""; }
  const char* CopyrightMessage() override { return ""; }
  const char* OtherMessage1() override { return ""; }
  const char* OtherMessage2() override { return ""; }
  unsigned int Version() override { return 7; }
  void ShowAbout(HWND) override {}
};

class TestExporter : public TestPlugin<SceneExportPlugin> {
public:
  ~TestExporter() override { probe::Record(TEST_MODULE_NAME, "exporter deleted", moduleInstance); }
  int DoExport(const char*, ExportContext*, HostInterface*, int, DWORD) override { return 1; }
};

class TestImporter : public TestPlugin<SceneImportPlugin> {
public:
  ~TestImporter() override { probe::Record(TEST_MODULE_NAME, "importer deleted", moduleInstance); }
  int DoImport(const char*, ImportContext*, HostInterface*, int) override { return 1; }
};

template <class Plugin>
class TestClassDesc : public ClassDescriptor {
public:
  TestClassDesc(const char* name, SClass_ID superClassId, Class_ID classId)
      : name(name), superClassId(superClassId), classId(classId) {}
  int IsPublic() override { return 1; }
  void* Create(int) override { return static_cast<typename Plugin::Base*>(new Plugin); }
  const char* ClassName() override { return name; }
  SClass_ID SuperClassId() override { return superClassId; }
  Class_ID ClassId() override { return classId; }
  const char* Category() override { return "Test Category"; }

private:
  const char* name;
  SClass_ID superClassId;
  Class_ID classId;
};

// The importer comes first, so that finding the exporter has to look past it.
TestClassDesc<TestImporter> importerDesc("Test Import", SCENE_IMPORT_CLASS_ID, Class_ID(0x11, 0x22));
TestClassDesc<TestExporter> exporterDesc("Test Export", SCENE_EXPORT_CLASS_ID, Class_ID(0x33, 0x44));

} // namespace

EXPORT const char* LibDescription() { return "Test module " TEST_MODULE_NAME; }
EXPORT int LibNumberClasses() { return 2; }
EXPORT ULONG LibVersion() { return TEST_LIB_VERSION; }
#ifndef TEST_OMIT_EXPORTS
EXPORT ClassDescriptor* LibClassDesc(int i) {
  return i == 0 ? static_cast<ClassDescriptor*>(&importerDesc) : i == 1 ? &exporterDesc : nullptr;
}
EXPORT int CanAutoDefer() { return 1; }
#endif

EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  moduleInstance = instance;
  probe::Record(TEST_MODULE_NAME, reason == DLL_PROCESS_ATTACH ? "attach" : "detach", instance);
  return TEST_ATTACH_RESULT;
}
