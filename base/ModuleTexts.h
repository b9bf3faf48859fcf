#pragma once
// What the module shows its user and the tool reads back from what it observed: the captions and
// texts of the module's message boxes, its default camera name and the longest name an import
// gives. Defined once here, included by the module and by the tool. The dialogs' template and
// control ids are the resource script's, in resources/resource.h.

namespace base {

/// Captions of the export's and the import's message boxes.
inline constexpr char kExportCaption[] = "VistaPro Script";
inline constexpr char kImportCaption[] = "VistaPro Script Import";

/// The export's messages: the scene has no camera, the output cannot be created or written.
inline constexpr char kNoCamerasText[] = "No cameras defined in scene!";
inline constexpr char kCreateErrorText[] = "Error creating output file!";
inline constexpr char kWriteErrorText[] = "Error writing to output file!";

/// The import's messages: the script cannot be opened, or is not a script.
inline constexpr char kOpenErrorText[] = "Error opening input file!";
inline constexpr char kFormatErrorText[] = "Invalid file format!";

/// The name an import proposes for its camera.
inline constexpr char kDefaultCameraName[] = "TolvarinCam";
/// The longest camera name an import gives, in bytes; a longer one is cut there.
inline constexpr int kCameraNameBytes = 15;

} // namespace base
