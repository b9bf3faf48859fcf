#pragma once

// Fixed facts of the camera script format, shared by the reader and the writer.

#include <cstddef>

/// The first meaningful line of every script begins with this text.
inline constexpr char kScriptHeaderText[] = "Vista Script File";
/// File extension of camera scripts, without its dot: the module's file type, and the name the
/// tool knows scripts by.
inline constexpr char kScriptExtension[] = "scr";
/// Characters of kScriptHeaderText that the reader compares.
inline constexpr std::size_t kScriptHeaderLength = sizeof(kScriptHeaderText) - 1;
/// Size of lineBuffer: a line piece holds at most kScriptLineSize - 1 characters.
inline constexpr int kScriptLineSize = 512;
/// Numbers on one 4.0-dialect data line.
inline constexpr int kScriptDataFieldCount = 6;
/// Capacity the importer splits with, so that at most six fields come back.
inline constexpr int kScriptSplitCapacity = kScriptDataFieldCount + 1;

/// A space or a horizontal tab: the only blanks skipped before a field.
constexpr bool IsScriptBlank(char c) { return c == ' ' || c == '\t'; }

/// What the C library's isspace accepts in the "C" locale, independent of the process's locale.
constexpr bool IsScriptSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// End of the text, a line feed or a carriage return: the split stops there.
constexpr bool IsScriptEndMark(char c) { return c == '\0' || c == '\n' || c == '\r'; }
