// The module frame: the loader's entry function, the five exports and the two class descriptors.
#include <new>

#include "host/sdk/CustomControls.h"
#include "host/sdk/Plugin.h"
#include "plugin/EntryPoints.h"
#include "plugin/Tolvarin.h"
#include "plugin/TolvarinIn.h"

#define TOLVARIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HINSTANCE moduleInstance = nullptr;
/// 1 once InitCustomControls has been called: the classes are registered once per module load.
int controlsInitialized = 0;

constexpr char kLibraryDescription[] = "VistaPro Script Import and Export (" TOLVARIN_WEB_ADDRESS ")";

class ExporterClassDesc : public ClassDescriptor {
public:
  int IsPublic() override { return 1; }
  void* Create(int) override { return NewScriptExporter(); }
  const char* ClassName() override { return "VistaPro Export"; }
  SClass_ID SuperClassId() override { return SCENE_EXPORT_CLASS_ID; }
  Class_ID ClassId() override { return Class_ID(0x7aef397c, 0x66ee00bd); }
  const char* Category() override { return kScriptDescription; }
};

class ImporterClassDesc : public ClassDescriptor {
public:
  int IsPublic() override { return 1; }
  void* Create(int) override { return NewScriptImporter(); }
  const char* ClassName() override { return "VistaPro Script Import"; }
  SClass_ID SuperClassId() override { return SCENE_IMPORT_CLASS_ID; }
  Class_ID ClassId() override { return Class_ID(0x26ee076a, 0x470f0388); }
  const char* Category() override { return kScriptDescription; }
};

ExporterClassDesc exporterClassDesc;
ImporterClassDesc importerClassDesc;

} // namespace

HINSTANCE ModuleInstance() { return moduleInstance; }

TOLVARIN_EXPORT BOOL DllMain(HINSTANCE instance, DWORD, LPVOID) {
  moduleInstance = instance;
  if (controlsInitialized == 0) {
    controlsInitialized = 1;
    try {
      InitCustomControls(instance);
    } catch (...) {
      // The loader must not see an exception; dialogs that need the controls will fail to open.
    }
  }
  return TRUE;
}

TOLVARIN_EXPORT const char* LibDescription() { return kLibraryDescription; }

TOLVARIN_EXPORT int LibNumberClasses() { return 2; }

TOLVARIN_EXPORT ClassDescriptor* LibClassDesc(int i) {
  switch (i) {
  case 0:
    return &exporterClassDesc;
  case 1:
    return &importerClassDesc;
  default:
    return nullptr;
  }
}

TOLVARIN_EXPORT ULONG LibVersion() { return HOST_PLUGIN_VERSION; }

TOLVARIN_EXPORT int CanAutoDefer() { return 1; }
