#pragma once
// Standard input and output as the files the module and the scene formats read and write: the
// module opens a path, so standard output reaches it as a named pipe that the tool relays, and a
// scene for standard output is written to a private file first and then copied.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/Result.h"
#include "cli/Interrupt.h"

namespace cli {

using base::Error;
using base::Result;
using base::Status;

/// Writes bytes to standard output. When its reader has gone, ends the process quietly
/// (EndOnClosedOutput); any other failure is an Error.
Status WriteStandardOutput(std::span<const std::uint8_t> bytes);

/// A private folder (mode 0700) in the system's temporary folder, removed with what it still
/// holds when the object goes, and on an interrupt.
class PrivateFolder {
public:
  static Result<std::unique_ptr<PrivateFolder>> Create();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& Path() const { return path; }
  /// A name in the folder whose file is removed on an interrupt while the folder lives.
  std::filesystem::path Guarded(const std::string& name);

private:
  explicit PrivateFolder(std::filesystem::path path) : path(std::move(path)), guard(this->path.string()) {}
  std::filesystem::path path;
  InterruptCleanup guard;
  std::vector<std::unique_ptr<InterruptCleanup>> files;
};

/// A named pipe whose bytes a thread copies to standard output: the path an export writes a
/// script to for "-". Whatever the writer does (never opens it, writes and closes it), Finish ends
/// the copy.
class OutputRelay {
public:
  static Result<std::unique_ptr<OutputRelay>> Start();
  ~OutputRelay();
  OutputRelay(const OutputRelay&) = delete;
  OutputRelay& operator=(const OutputRelay&) = delete;

  const std::filesystem::path& Path() const { return fifo; }
  /// Waits until every byte written to the pipe reached standard output; an Error when standard
  /// output refused one.
  Status Finish();

private:
  OutputRelay() = default;
  void Copy();

  std::unique_ptr<PrivateFolder> folder;
  std::filesystem::path fifo;
  int readEnd = -1;
  std::thread copier;
  std::string failure;
  bool finished = false;
};

} // namespace cli
