#pragma once

// The reader's rule for cutting a script into pieces, shared by the stream reader and by readers
// of a script held in memory, so that every way of reading gives the same pieces.

#include <cstddef>

#include "script/ScriptFormat.h"

/// The most characters of one piece: what fgets gives with a buffer of kScriptLineSize.
inline constexpr std::size_t kScriptPieceMaxLength = kScriptLineSize - 1;

/// How many of the available bytes at start belong to the piece being read, when room more
/// characters still fit into it: up to and with the first line feed (lineEnded is then true),
/// else min(available, room).
std::size_t TakeScriptPiece(const char* start, std::size_t available, std::size_t room, bool& lineEnded);

/// Whether the reader skips the piece of length bytes at piece: it begins with '#' or is shorter
/// than 3 characters, counted up to its first zero byte (an early zero byte makes a piece short).
bool IsSkippedScriptPiece(const char* piece, std::size_t length);

/// Whether the zero-terminated text begins with kScriptHeaderText.
bool IsScriptHeaderLine(const char* text);

/// The meaningful pieces of a script's bytes in memory, the same as ScriptReader::ReadLine gives
/// from a stream of those bytes. Pieces start at the given begin; a range that begins right after
/// a line feed (or at the file's start) gives the pieces the whole file gives there.
class ScriptTextPieces {
 public:
  ScriptTextPieces(const char* begin, const char* end) : next_(begin), end_(end) {}

  /// The next meaningful piece, not zero-terminated (it may hold zero bytes); false at the end.
  bool Next(const char*& piece, std::size_t& length);
  /// Where the piece after the last one returned begins.
  const char* Position() const { return next_; }

 private:
  const char* next_;
  const char* end_;
};

/// Copies a piece of ScriptTextPieces into text and terminates it, as lineBuffer holds it.
void CopyScriptPiece(const char* piece, std::size_t length, char (&text)[kScriptLineSize]);
