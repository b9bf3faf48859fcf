#pragma once

// Reading camera scripts: the module-wide line buffer, the line filter and the field splitter.

#include <cstddef>
#include <cstdio>
#include <memory>

#include "script/ScriptFormat.h"

/// The line most recently read by ReadScriptLine or ScriptReader::ReadLine: at most 511
/// characters and a terminator. SplitScriptFields cuts it in place.
extern char lineBuffer[kScriptLineSize];

/// Reads the next meaningful line of `file` into lineBuffer: pieces as fgets gives them with a
/// size of 512, skipping pieces that begin with '#' or are shorter than 3 characters.
/// Returns 1 when a line is there, 0 at the end of the file or on a read error.
/// Keeps no state of its own, so any stream, repositioned or reopened, can be read.
int ReadScriptLine(std::FILE* file);

/// Cuts the zero-terminated `text` in place into at most `capacity` - 1 fields separated by
/// a comma or one whitespace character, with blanks before a field skipped. fields[result]
/// is an empty text (it points at a terminator inside `text`). `fields` needs `capacity`
/// entries; a capacity below 1 leaves both arrays untouched and returns 0.
int SplitScriptFields(char* text, char** fields, int capacity);

class ScriptReader;

/// Whether the script's first meaningful line, read through reader, begins with
/// kScriptHeaderText: the one test of "is this a camera script" that the import, the plot and
/// the tool's sniffing share. Leaves that line in lineBuffer.
bool ReadScriptHeader(ScriptReader& reader);

/// The same test on bytes in memory (a file's content or its start); false for no bytes.
bool LooksLikeScript(const void* bytes, std::size_t size);
/// The same test on the file at path, read from its start; false when it cannot be read.
bool FileLooksLikeScript(const char* path);

/// The faster line source: the same lines as ReadScriptLine, read from the stream in large
/// chunks. It reads ahead, so while it is in use nothing else may read or reposition the
/// stream, and afterwards the stream's position is past the last line returned. Does not
/// own the stream. Falls back to ReadScriptLine when its buffer cannot be allocated.
class ScriptReader {
 public:
  /// Default chunk size of one read from the stream.
  static constexpr std::size_t kDefaultChunkSize = std::size_t{1} << 20;

  /// Reads `file` in chunks of `chunkSize` bytes (at least 1).
  explicit ScriptReader(std::FILE* file, std::size_t chunkSize = kDefaultChunkSize);

  /// Same result and lineBuffer contents as ReadScriptLine(file) would give at this point.
  int ReadLine();

 private:
  bool Refill();

  std::FILE* file_;
  std::size_t chunkSize_;
  std::unique_ptr<char[]> chunk_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};
