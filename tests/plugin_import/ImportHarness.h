#pragma once
// Runs the module's import the way the host does: the module loaded by the runtime's loader, a
// runtime scene, the name dialog answered by a scripted operator, messages recorded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/CameraKeyRecord.h"
#include "host/sdk/ConcurrentWork.h"
#include "host/sdk/HostInterface.h"
#include "host/sdk/Scene.h"
#include "runtime/module/Module.h"
#include "runtime/scene/Camera.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "runtime/scene/SceneHost.h"
#include "runtime/ui/MessageSink.h"
#include "runtime/ui/ScriptedOperator.h"

namespace importtest {

/// The built Tolvarin.dle, loaded once for the whole test program; null (with the loader's
/// message printed) when it cannot be loaded.
runtime::Module* LoadedModule();

/// Path of a fixture script in tests/data/import.
std::string Fixture(const char* name);

/// The records the import should make of a script: its data lines in file order, through the
/// geometry library.
std::vector<CameraKeyRecord> ExpectedRecords(const std::string& path);

/// A HostInterface over a runtime host whose MakeNameUnique answer can be replaced.
class NamingHost final : public HostInterface {
public:
  explicit NamingHost(runtime::SceneHost& inner) : inner(inner) {}
  HWND GetAppWindow() override { return inner.GetAppWindow(); }
  TimeValue GetCurrentTime() override { return inner.GetCurrentTime(); }
  Controller* CreateInstance(SClass_ID superClassId, Class_ID classId) override {
    return inner.CreateInstance(superClassId, classId);
  }
  void MakeNameUnique(CStr& name) override;
  /// The runtime's answer, or work for I_CONCURRENTWORK when set and the scene's faults allow.
  void* GetInterface(ULONG id) override;

  /// When not empty, the name every MakeNameUnique gives.
  std::string forcedName;
  /// When not null, the ConcurrentWork lent in place of the runtime's.
  ConcurrentWork* work = nullptr;

private:
  runtime::SceneHost& inner;
};

/// An ImportContext over a runtime scene's that lets a test prepare each node the import makes,
/// as a host whose nodes start with other controllers would hand it out.
class PreparingImport final : public ImportContext {
public:
  explicit PreparingImport(ImportContext& inner) : inner(inner) {}
  ImportNode* CreateNode() override;
  CameraObject* CreateCameraObject(int type) override { return inner.CreateCameraObject(type); }
  int AddNodeToScene(ImportNode* node) override { return inner.AddNodeToScene(node); }
  Interval GetAnimRange() override { return inner.GetAnimRange(); }
  void SetAnimRange(const Interval& range) override { inner.SetAnimRange(range); }
  void RedrawViews() override { inner.RedrawViews(); }

  /// Called with every node made, before the import sees it.
  std::function<void(runtime::Node&)> prepare;

private:
  ImportContext& inner;
};

/// One finished import.
struct ImportOutcome {
  int result = -1;
  /// Steps of the operator that were played; 0 when no dialog opened.
  std::size_t stepsPlayed = 0;
  std::vector<runtime::ui::MessageBoxRecord> boxes;
  /// LC_NUMERIC right after the import.
  std::string numericLocale;
  /// The importer's name field after the import.
  std::string cameraName;
  /// The importer's records after the import.
  std::vector<CameraKeyRecord> keys;
};

/// A fresh scene, the runtime's sink and operator hooks, and LC_NUMERIC set apart from the user
/// default so that the import's reset to "" can be seen.
class ImportTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  /// Imports file through a new importer of the module; steps answer the name dialog.
  ImportOutcome Import(const std::string& file, bool suppressPrompts = true,
                       std::vector<runtime::ui::Step> steps = {});

  /// The nodes of the scene, in scene order.
  std::vector<runtime::Node*> Nodes() { return scene.Nodes(); }
  /// The camera of node, or null.
  static runtime::Camera* CameraOf(runtime::Node* node);
  /// A script of count copies of line after the header, in this test's folder.
  std::string WriteScript(const std::string& name, int count, const std::string& line);

  /// What setlocale(LC_NUMERIC, "") gives here.
  static constexpr const char* kUserNumericLocale = "C.UTF-8";
  /// What LC_NUMERIC is set to before each import.
  static constexpr const char* kOtherNumericLocale = "POSIX";

  runtime::Scene scene;
  runtime::SceneHost sceneHost{scene};
  NamingHost host{sceneHost};
  PreparingImport importContext{sceneHost.Import()};
  runtime::ui::RecordingSink sink;
  std::string folder;
  /// When not 0, the importer's range size of the parse on the host's threads.
  std::size_t parseRangeBytes = 0;

private:
  runtime::ui::MessageSink* previousSink = nullptr;
};

} // namespace importtest
