#pragma once
// What the module shows the person, for the module that shows it and the host that must tell
// which of its message boxes came up: one definition, compiled into both.

/// The captions of the export's and the import's message boxes.
inline constexpr char kExportCaption[] = "VistaPro Script";
inline constexpr char kImportCaption[] = "VistaPro Script Import";

/// The export's message boxes. A scene without cameras is still a success for the module.
inline constexpr char kNoCamerasText[] = "No cameras defined in scene!";
inline constexpr char kCreateErrorText[] = "Error creating output file!";
inline constexpr char kWriteErrorText[] = "Error writing to output file!";

/// The import's message boxes.
inline constexpr char kOpenErrorText[] = "Error opening input file!";
inline constexpr char kFormatErrorText[] = "Invalid file format!";

/// Bytes of a camera name that the import keeps; what the name dialog gets is cut after them.
inline constexpr int kCameraNameBytes = 15;

/// The name the import proposes for its camera; the host makes it unique ("TolvarinCam01").
inline constexpr char kDefaultCameraName[] = "TolvarinCam";
