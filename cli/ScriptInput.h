#pragma once
// A script to import, opened once. The module opens the script itself, by name; the tool looks
// at the same bytes (its checks and its messages). A regular file is opened once and both read it
// through /proc/self/fd, so that both see one file whatever happens to its name meanwhile; a
// stream (standard input, a pipe, a device) is read once into memory, which both then read, and
// only as far as a script can go at the import's rate.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Result.h"
#include "scene/FrameRate.h"

namespace cli {

class ScriptInput {
public:
  /// Opens file ("-": standard input). A file that cannot be opened is no Error here: the module
  /// is given its name and says so itself, and Problem() says why. An Error when a stream cannot be
  /// kept in memory, has no header in its first 64 KiB, or goes past the data lines that 32-bit
  /// ticks hold at rate (or the bytes such lines can take).
  static base::Result<ScriptInput> Open(const std::filesystem::path& file, const scene::FrameRate& rate);

  ScriptInput(ScriptInput&& other) noexcept;
  ScriptInput& operator=(ScriptInput&&) = delete;
  ~ScriptInput();

  /// How messages name the script: its path, or "standard input".
  const std::string& Name() const { return name; }
  /// The path the module opens.
  const std::string& ModulePath() const { return modulePath; }
  /// Why the tool could not open the script ("No such file or directory", "it is a folder");
  /// empty when it could.
  const std::string& Problem() const { return problem; }
  /// A stream over the script from its start with a position of its own; null when the script
  /// could not be opened.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> Reader() const;

private:
  ScriptInput() = default;

  std::string name;
  std::string modulePath;
  std::string problem;
  int fd = -1;
};

} // namespace cli
