#pragma once
// The export's output file. A regular file (or a new name) is written as a fresh temporary file in
// the target's folder and renamed over the target only once it is complete, so that a failed
// export leaves the old file as it was. A target that exists and is not a regular file (a device
// such as /dev/null, a pipe) is written in place and never removed.
#include <cstddef>
#include <string>

class OutputFile {
public:
  OutputFile() = default;
  /// Discards whatever was not committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Prepares writing to target. False when the target is a folder, exists but may not be written,
  /// or no file can be created beside it.
  bool Open(const char* target);
  /// Closes the file and moves it onto the target. False when the close or the rename fails; the
  /// temporary file is then removed.
  bool Commit();
  /// Closes the file and removes the temporary one; the target stays as it was.
  void Discard();

  /// A ScriptWriter sink: writes every byte to the OutputFile passed as context.
  static bool Sink(void* context, const char* data, std::size_t size);

private:
  bool OpenInPlace(const char* target);
  bool CreateTemporary(const std::string& folder, unsigned int mode);

  int fd = -1;
  /// Empty when writing in place.
  std::string temporaryPath;
  std::string targetPath;
};
