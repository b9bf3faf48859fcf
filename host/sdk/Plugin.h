#pragma once
// What a plug-in module offers the host: class descriptors and the scene import/export plug-in
// interfaces. The virtual operations are in the host's order; plug-ins rely on it.
#include "host/sdk/HostInterface.h"
#include "host/sdk/Scene.h"
#include "host/sdk/Types.h"

/// Describes one plug-in class and creates its objects.
class ClassDescriptor {
public:
  virtual ~ClassDescriptor() = default;
  virtual int IsPublic() = 0;
  /// A new object, owned by the host (deleted through its virtual destructor); null when memory
  /// cannot be obtained. For scene exporters the pointer is a SceneExportPlugin*, for importers a
  /// SceneImportPlugin*, converted to void*.
  virtual void* Create(int loading = 0) = 0;
  virtual int BeginCreate(HostInterface* host) {
    (void)host;
    return 0;
  }
  virtual int EndCreate(HostInterface* host) {
    (void)host;
    return 0;
  }
  virtual const char* ClassName() = 0;
  virtual SClass_ID SuperClassId() = 0;
  virtual Class_ID ClassId() = 0;
  virtual const char* Category() = 0;
  virtual int OkToCreate(HostInterface* host) {
    (void)host;
    return 1;
  }
  virtual int HasClassParams() { return 0; }
  virtual const char* InternalName() { return nullptr; }
  virtual HINSTANCE HInstance() { return nullptr; }
};

/// A scene exporter.
class SceneExportPlugin {
public:
  virtual ~SceneExportPlugin() = default;
  virtual int ExtCount() = 0;
  virtual const char* Ext(int n) = 0;
  virtual const char* LongDesc() = 0;
  virtual const char* ShortDesc() = 0;
  virtual const char* AuthorName() = 0;
  virtual const char* CopyrightMessage() = 0;
  virtual const char* OtherMessage1() = 0;
  virtual const char* OtherMessage2() = 0;
  virtual unsigned int Version() = 0;
  virtual void ShowAbout(HWND parent) = 0;
  /// Exports the scene to fileName. Returns 1 on success, 0 on cancel or failure.
  virtual int DoExport(const char* fileName, ExportContext* exportContext, HostInterface* host,
                       int suppressPrompts = 0, DWORD options = 0) = 0;
  virtual int SupportsOptions(int ext, DWORD options) {
    (void)ext;
    (void)options;
    return 0;
  }
};

/// A scene importer.
class SceneImportPlugin {
public:
  virtual ~SceneImportPlugin() = default;
  virtual int ExtCount() = 0;
  virtual const char* Ext(int n) = 0;
  virtual const char* LongDesc() = 0;
  virtual const char* ShortDesc() = 0;
  virtual const char* AuthorName() = 0;
  virtual const char* CopyrightMessage() = 0;
  virtual const char* OtherMessage1() = 0;
  virtual const char* OtherMessage2() = 0;
  virtual unsigned int Version() = 0;
  virtual void ShowAbout(HWND parent) = 0;
  /// Imports fileName into the scene. Returns 1 on success, 0 on cancel or failure.
  virtual int DoImport(const char* fileName, ImportContext* importContext, HostInterface* host,
                       int suppressPrompts = 0) = 0;
  virtual int ZoomExtents() { return -1; }
};

/// The plug-in interface version the host accepts (LibVersion).
inline constexpr ULONG HOST_PLUGIN_VERSION = 0x0BB80700;

// The module's exports, with C linkage: the host looks them up by name.
extern "C" {
using LibDescriptionFn = const char* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDescriptor* (*)(int);
using LibVersionFn = ULONG (*)();
using CanAutoDeferFn = int (*)();
using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);
}
