/*
 * Formats script lines straight into a memory buffer and passes the bytes on in large blocks, to a
 * C stream if there is one and otherwise to a sink callback. A line method asks Reserve for room,
 * appends its text and numbers at the returned pointer, then has Commit record the new end. Output
 * normally happens only in Drain, which Reserve calls when space runs short. The failed_ and
 * closed_ flags are shared by all writes: once either is set, they return false.
 */
#include "script/ScriptWriter.h"

#include <charconv>
#include <cstring>
#include <new>

#include "script/FixedFormat.h"

namespace {

// The longest line: six fields of kMaxFixedLength, their commas and the line feed.
constexpr std::size_t kMaxLineLength = 6 * kMaxFixedLength + 16;
static_assert(kMaxLineLength <= 4096, "the fallback buffer must hold the longest line");

template <std::size_t N>
char* Append(char* out, const char (&text)[N]) {
  // N counts the literal's terminator, so "Bank " has N = 6 and five characters are copied.
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

}  // namespace

ScriptWriter::ScriptWriter(std::FILE* file) : ScriptWriter(nullptr, nullptr) { file_ = file; }

ScriptWriter::ScriptWriter(ScriptSink sink, void* context, std::size_t bufferSize)
    : sink_(sink), context_(context) {
  // Sizes up to 4096 use the built-in buffer, as does a failed allocation, so capacity_ is at
  // least 4096 and an empty buffer can hold any line.
  if (bufferSize > sizeof fallback_) storage_.reset(new (std::nothrow) char[bufferSize]);
  // Without the large buffer the writer still works, flushing every few lines.
  buffer_ = storage_ ? storage_.get() : fallback_;
  capacity_ = storage_ ? bufferSize : sizeof fallback_;
}

ScriptWriter::~ScriptWriter() {
  if (!closed_ && !failed_) {
    Drain();
  }
}

bool ScriptWriter::Drain() {
  if (used_ == 0) {
    return true;
  }
  const bool written = file_ != nullptr ? std::fwrite(buffer_, 1, used_, file_) == used_
                                        : sink_ != nullptr && sink_(context_, buffer_, used_);
  // Emptied even after a failure: part of the block may already be out, and sending it again would
  // duplicate those bytes.
  used_ = 0;
  failed_ = failed_ || !written;
  return written;
}

char* ScriptWriter::Reserve() {
  if (failed_ || closed_) {
    return nullptr;
  }
  // Draining before a line starts means that formatting needs no bounds checks: the returned
  // pointer has at least kMaxLineLength bytes behind it.
  if (capacity_ - used_ < kMaxLineLength && !Drain()) {
    return nullptr;
  }
  return buffer_ + used_;
}

// `end` must derive from the pointer of the latest Reserve; until this call the formatted bytes
// don't count as buffered.
bool ScriptWriter::Commit(const char* end) {
  used_ = static_cast<std::size_t>(end - buffer_);
  return true;
}

bool ScriptWriter::WriteText(const char* text, std::size_t length) {
  char* out = Reserve();
  if (out == nullptr) {
    return false;
  }
  std::memcpy(out, text, length);
  return Commit(out + length);
}

template <std::size_t N>
bool ScriptWriter::WriteTriple(const char (&label)[N], double x, double y, double z) {
  char* out = Reserve();
  if (out == nullptr) {
    return false;
  }
  out = FormatFixed<6, 0>(Append(out, label), x);
  out = FormatFixed<6, 0>(Append(out, ", "), y);
  out = FormatFixed<6, 0>(Append(out, ", "), z);
  *out++ = '\n';
  return Commit(out);
}

template <std::size_t N>
bool ScriptWriter::WriteSingle(const char (&label)[N], double value) {
  char* out = Reserve();
  if (out == nullptr) {
    return false;
  }
  out = FormatFixed<6, 0>(Append(out, label), value);
  *out++ = '\n';
  return Commit(out);
}

bool ScriptWriter::WriteHeader() {
  static constexpr char kHeader[] = "Vista Script File\n\n";
  return WriteText(kHeader, sizeof kHeader - 1);
}

bool ScriptWriter::WriteFrameLabel(int frame) {
  char* out = Reserve();
  if (out == nullptr) {
    return false;
  }
  out = Append(out, "; Frame ");
  // Sixteen characters hold any 32-bit int; the longest, -2147483648, takes 11.
  out = std::to_chars(out, out + 16, frame).ptr;
  *out++ = '\n';
  return Commit(out);
}

bool ScriptWriter::WriteCameraXYZ(double x, double y, double z) {
  static constexpr char kLabel[] = "CameraXYZ ";
  return WriteTriple(kLabel, x, y, z);
}

bool ScriptWriter::WriteTargetXYZ(double x, double y, double z) {
  static constexpr char kLabel[] = "TargetXYZ ";
  return WriteTriple(kLabel, x, y, z);
}

bool ScriptWriter::WriteBank(double bankDegrees) {
  static constexpr char kLabel[] = "Bank ";
  return WriteSingle(kLabel, bankDegrees);
}

bool ScriptWriter::WriteFocalLength(double focalLength) {
  static constexpr char kLabel[] = "FocalLength ";
  return WriteSingle(kLabel, focalLength);
}

bool ScriptWriter::WriteRender() {
  static constexpr char kRender[] = "Render\n\n";
  return WriteText(kRender, sizeof kRender - 1);
}

bool ScriptWriter::WriteVersion4Line(double x, double y, double z, double bank, double heading, double pitch) {
  char* out = Reserve();
  if (out == nullptr) {
    return false;
  }
  // Two decimals, padded to at least ten characters: 1.5 becomes six spaces and "1.50".
  out = FormatFixed<2, 10>(out, x);
  *out++ = ',';
  out = FormatFixed<2, 10>(out, y);
  *out++ = ',';
  out = FormatFixed<2, 10>(out, z);
  *out++ = ',';
  out = FormatFixed<2, 10>(out, bank);
  *out++ = ',';
  out = FormatFixed<2, 10>(out, heading);
  *out++ = ',';
  out = FormatFixed<2, 10>(out, pitch);
  *out++ = '\n';
  return Commit(out);
}

bool ScriptWriter::WriteBlock(const char* data, std::size_t size) {
  if (failed_ || closed_) {
    return false;
  }
  if (size > capacity_ - used_ && !Drain()) {
    return false;
  }
  // A block of capacity_ bytes or more finds the buffer empty here, since any buffered byte would
  // have forced the drain above. Writing it directly therefore keeps the byte order.
  if (size < capacity_) {
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
    return true;
  }
  const bool written = file_ != nullptr ? std::fwrite(data, 1, size, file_) == size
                                        : sink_ != nullptr && sink_(context_, data, size);
  failed_ = !written;
  return written;
}

bool ScriptWriter::Flush() {
  if (failed_ || closed_) {
    return false;
  }
  if (!Drain()) {
    return false;
  }
  // Drain only moves bytes into the stream's own buffer, so an error may first show here.
  if (file_ != nullptr && std::fflush(file_) != 0) {
    failed_ = true;
  }
  return !failed_;
}

bool ScriptWriter::Close() {
  if (closed_) {
    return false;
  }
  // Must run before closed_ is set, because Flush refuses a closed writer. Its failure doesn't
  // stop the fclose below, so the stream is released either way.
  bool succeeded = Flush();
  if (file_ != nullptr && std::fclose(file_) != 0) {
    succeeded = false;
    failed_ = true;
  }
  file_ = nullptr;
  closed_ = true;
  return succeeded;
}
