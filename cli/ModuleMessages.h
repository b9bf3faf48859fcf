#pragma once
// The module's fixed message texts that say what failed but not why; the tool adds the cause
// after them. The module is a separate binary: these are the texts it shows, matched as shown.

namespace cli {

inline constexpr const char* kNoCamerasText = "No cameras defined in scene!";
inline constexpr const char* kCreateErrorText = "Error creating output file!";
inline constexpr const char* kWriteErrorText = "Error writing to output file!";
inline constexpr const char* kOpenErrorText = "Error opening input file!";
inline constexpr const char* kFormatErrorText = "Invalid file format!";

} // namespace cli
