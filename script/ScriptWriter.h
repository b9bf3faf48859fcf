#pragma once

// Writing camera scripts: one call per line kind, the bytes exactly those of the printf
// templates ("%.6f", "%10.2lf", "%d"), independent of the process's locale.

#include <cstddef>
#include <cstdio>
#include <memory>

/// Receives the writer's bytes in large blocks; returns false when not all could be written.
using ScriptSink = bool (*)(void* context, const char* data, std::size_t size);

/// Buffers script lines (1 MiB unless told otherwise) and hands them to a C stream or a sink. A write returns false
/// once the underlying output has failed; the failure is sticky, so every later call returns
/// false too. Because of the buffering a failure may surface only at a later write, at Flush
/// or at Close: the caller must check those as well. Not copyable.
class ScriptWriter {
 public:
  /// Bytes buffered before they go to the output.
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  /// Writes to `file` (opened "wb"); the writer closes it only in Close.
  explicit ScriptWriter(std::FILE* file);
  /// Writes through `sink`, for example a sink over a raw file descriptor, in blocks of up to
  /// bufferSize bytes (at least a line's worth; a smaller size is raised to that).
  ScriptWriter(ScriptSink sink, void* context, std::size_t bufferSize = kBufferSize);
  /// Hands buffered bytes to the output without reporting failure; call Flush or Close instead.
  ~ScriptWriter();
  ScriptWriter(const ScriptWriter&) = delete;
  ScriptWriter& operator=(const ScriptWriter&) = delete;

  /// "Vista Script File\n\n"
  bool WriteHeader();
  /// "; Frame %d\n"
  bool WriteFrameLabel(int frame);
  /// "CameraXYZ %.6f, %.6f, %.6f\n"
  bool WriteCameraXYZ(double x, double y, double z);
  /// "TargetXYZ %.6f, %.6f, %.6f\n"
  bool WriteTargetXYZ(double x, double y, double z);
  /// "Bank %.6f\n", the bank in degrees.
  bool WriteBank(double bankDegrees);
  /// "FocalLength %.6f\n"
  bool WriteFocalLength(double focalLength);
  /// "Render\n\n"
  bool WriteRender();
  /// "%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf,%10.2lf" and "\n": a 4.0-dialect line.
  bool WriteVersion4Line(double x, double y, double z, double bank, double heading, double pitch);

  /// Bytes formatted elsewhere (by another writer into memory), after the ones written so far. A
  /// block of the buffer's size or more goes to the output as it is, without a copy.
  bool WriteBlock(const char* data, std::size_t size);

  /// Hands the buffered bytes to the output and flushes a stream.
  bool Flush();
  /// Flush, then close a stream (also after a failure); later writes return false.
  bool Close();
  /// Whether the output has failed.
  bool Failed() const { return failed_; }

 private:
  char* Reserve();
  bool Commit(const char* end);
  bool Drain();
  bool WriteText(const char* text, std::size_t length);
  // Labels as arrays, so that copying one is a fixed-size store rather than a library call.
  template <std::size_t N>
  bool WriteTriple(const char (&label)[N], double x, double y, double z);
  template <std::size_t N>
  bool WriteSingle(const char (&label)[N], double value);

  std::FILE* file_ = nullptr;
  ScriptSink sink_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<char[]> storage_;
  char* buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool failed_ = false;
  bool closed_ = false;
  char fallback_[4096];
};
