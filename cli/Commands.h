#pragma once
// The tool's commands; each returns the exit status.
#include "cli/Arguments.h"
#include "cli/Options.h"
#include "cli/PlotOptions.h"

namespace cli {

/// Runs the parsed command.
int RunCommand(const ParsedCommand& parsed);

/// `tolvarin export SCENE OUT.scr ...`: the module's export of one camera of the scene.
int RunExport(const ExportOptions& options, const GlobalOptions& global);
/// `tolvarin import SCRIPT -o OUT ...`: the module's import into the base scene, written out.
int RunImport(const ImportOptions& options, const GlobalOptions& global);
/// `tolvarin cameras SCENE`: the scene's cameras with path, view, key range and rate.
int RunCameras(const CamerasOptions& options, const GlobalOptions& global);
/// `tolvarin plot INPUT -o OUT ...`: the flight of a scene camera or a script drawn over its terrain.
int RunPlot(const PlotOptions& options, const GlobalOptions& global);
/// `tolvarin --version`: the module's version from its version resource.
int RunVersion(const GlobalOptions& global);

} // namespace cli
