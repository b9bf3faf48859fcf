#include "script/ScriptReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "script/ScriptPieces.h"

char lineBuffer[kScriptLineSize];

namespace {

bool IsSkippedPiece() { return IsSkippedScriptPiece(lineBuffer, std::strlen(lineBuffer)); }

}  // namespace

int ReadScriptLine(std::FILE* file) {
  do {
    if (std::fgets(lineBuffer, kScriptLineSize, file) == nullptr) {
      return 0;
    }
  } while (IsSkippedPiece());
  return 1;
}

ScriptReader::ScriptReader(std::FILE* file, std::size_t chunkSize)
    : file_(file), chunkSize_(std::max<std::size_t>(chunkSize, 1)), chunk_(new (std::nothrow) char[chunkSize_]) {}

bool ScriptReader::Refill() {
  begin_ = 0;
  end_ = 0;
  if (ended_) {
    return false;
  }
  end_ = std::fread(chunk_.get(), 1, chunkSize_, file_);
  if (end_ < chunkSize_) {
    // fread comes back short only at the end of the file or on an error; like glibc's
    // stdio, treat the end as sticky and read no further.
    ended_ = true;
    failed_ = std::ferror(file_) != 0;
  }
  return end_ > 0;
}

int ScriptReader::ReadLine() {
  if (!chunk_) {
    return ReadScriptLine(file_);
  }
  std::size_t length = 0;
  do {
    length = 0;
    bool lineEnded = false;
    bool starved = false;
    while (length < kScriptPieceMaxLength && !lineEnded) {
      if (begin_ == end_ && !Refill()) {
        starved = true;
        break;
      }
      const char* start = chunk_.get() + begin_;
      const std::size_t take = TakeScriptPiece(start, end_ - begin_, kScriptPieceMaxLength - length, lineEnded);
      std::memcpy(lineBuffer + length, start, take);
      length += take;
      begin_ += take;
    }
    // Like fgets: nothing at the end, and nothing for a piece whose reading failed.
    if (length == 0 || (starved && failed_)) {
      return 0;
    }
    lineBuffer[length] = '\0';
  } while (IsSkippedScriptPiece(lineBuffer, length));
  return 1;
}

bool ReadScriptHeader(ScriptReader& reader) {
  return reader.ReadLine() != 0 && IsScriptHeaderLine(lineBuffer);
}

namespace {
/// Whether file (closed here; null: false) starts with the script header, as the reader takes it.
bool StreamStartsAScript(std::FILE* file) {
  if (file == nullptr) return false;
  bool script = false;
  {
    ScriptReader reader(file, kScriptLineSize);
    script = ReadScriptHeader(reader);
  }
  std::fclose(file);
  return script;
}
} // namespace

bool LooksLikeScript(const void* bytes, std::size_t size) {
  if (size == 0) return false;
  // A read-only stream over the bytes, so that the test is the reader's own, piece for piece.
  return StreamStartsAScript(::fmemopen(const_cast<void*>(bytes), size, "rb"));
}

bool FileLooksLikeScript(const char* path) { return StreamStartsAScript(std::fopen(path, "rb")); }
