#pragma once
// Module-wide state of Tolvarin.dle, set by its entry points, and the answers that both of its
// plug-in classes give the host's file dialogs and plug-in lists.
#include "host/sdk/Plugin.h"
#include "host/win32/Windows.h"
#include "resources/resource.h"
#include "script/ScriptFormat.h"

/// The instance handle DllMain received: dialog templates are loaded through it. Null before the
/// first DllMain call.
HINSTANCE ModuleInstance();

/// Long and short description of the file type, and the category of both plug-in classes.
inline constexpr char kScriptDescription[] = "VistaPro Script";
/// The author credit line, the same one the export options dialog shows.
inline constexpr char kAuthorCredit[] = TOLVARIN_AUTHOR_CREDIT;
inline constexpr char kCopyrightLine[] = "Copyright (C) 1999-2025 the Tolvarin project";
/// Version of both plug-in classes.
inline constexpr unsigned int kPluginClassVersion = 201;

/// The informational operations shared by the exporter and the importer. Interface is
/// SceneExportPlugin or SceneImportPlugin: both declare these operations in the same order, so
/// one definition serves both; the main operation is left to the derived class.
template <class Interface>
class ScriptPluginInfo : public Interface {
public:
  int ExtCount() override { return 1; }
  /// The script extension, answered for every extension index.
  const char* Ext(int) override { return kScriptExtension; }
  const char* LongDesc() override { return kScriptDescription; }
  const char* ShortDesc() override { return kScriptDescription; }
  const char* AuthorName() override { return kAuthorCredit; }
  const char* CopyrightMessage() override { return kCopyrightLine; }
  const char* OtherMessage1() override { return ""; }
  const char* OtherMessage2() override { return ""; }
  unsigned int Version() override { return kPluginClassVersion; }
  void ShowAbout(HWND) override {}
};
