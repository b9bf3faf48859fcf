#pragma once
// The tool's commands; each returns the exit status.
#include "cli/Options.h"

namespace cli {

/// `tolvarin export SCENE OUT.scr ...`: the module's export of one camera of the scene.
int RunExport(const ExportOptions& options, const GlobalOptions& global);
/// `tolvarin import SCRIPT -o OUT ...`: the module's import into the base scene, written out.
int RunImport(const ImportOptions& options, const GlobalOptions& global);
/// `tolvarin cameras SCENE`: the scene's cameras with path, field of view and key range.
int RunCameras(const CamerasOptions& options, const GlobalOptions& global);
/// `tolvarin --version`: the module's version from its version resource.
int RunVersion(const GlobalOptions& global);

} // namespace cli
