/*
 * Cuts script text into pieces at line feeds or the length limit, and drops comments and very
 * short pieces as it walks a memory range.
 */
#include "script/ScriptPieces.h"

#include <algorithm>
#include <cstring>

std::size_t TakeScriptPiece(const char* start, std::size_t available, std::size_t room, bool& lineEnded) {
  const std::size_t take = std::min(room, available);
  if (const void* feed = std::memchr(start, '\n', take)) {
    lineEnded = true;
    return static_cast<std::size_t>(static_cast<const char*>(feed) - start) + 1;
  }
  lineEnded = false;
  return take;
}

bool IsSkippedScriptPiece(const char* piece, std::size_t length) {
  // The length test comes first, so the three byte reads stay inside the piece; "ab" plus its line
  // feed just passes.
  return length < 3 || piece[0] == '#' || piece[0] == '\0' || piece[1] == '\0' || piece[2] == '\0';
}

bool IsScriptHeaderLine(const char* text) { return std::strncmp(text, kScriptHeaderText, kScriptHeaderLength) == 0; }

bool ScriptTextPieces::Next(const char*& piece, std::size_t& length) {
  while (next_ != end_) {
    bool lineEnded = false;
    const std::size_t take =
        TakeScriptPiece(next_, static_cast<std::size_t>(end_ - next_), kScriptPieceMaxLength, lineEnded);
    piece = next_;
    length = take;
    // Advances before the skip test, so a skipped piece cannot stall the loop.
    next_ += take;
    if (!IsSkippedScriptPiece(piece, length)) return true;
  }
  return false;
}

void CopyScriptPiece(const char* piece, std::size_t length, char (&text)[kScriptLineSize]) {
  // Length must not exceed kScriptPieceMaxLength, which leaves room for the terminator.
  std::memcpy(text, piece, length);
  text[length] = '\0';
}
