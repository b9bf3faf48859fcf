#pragma once
// A file's bytes handed to assimp from memory, as Importer::ReadFileFromMemory hands them (under
// its name for memory input, so that assimp's messages stay its own), but let go of once assimp
// has taken them whole: its FBX reader copies the file into a buffer of its own before it parses
// it, and from then on the caller's copy (the file with its arrays inflated, as large as assimp's)
// only doubles the reader's peak. Reads of a first part (assimp looks at a file's first bytes to
// tell its format) keep the bytes; files below 64 KiB are never let go of, nor would it matter.
// Other files cannot be opened through it: a scene read from memory has no folder.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <assimp/IOSystem.hpp>

namespace assimp {

class ReleasedInput : public Assimp::IOSystem {
public:
  /// released is called once, on the read that takes the bytes whole (on assimp's thread).
  ReleasedInput(std::span<const std::uint8_t> bytes, std::function<void()> released);

  /// The name to hand Importer::ReadFile for the bytes, with the extension that picks the reader.
  static std::string Name(const char* extension);

  bool Exists(const char* file) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
  void Close(Assimp::IOStream* stream) override;

  /// Whether the bytes were let go of.
  bool Released() const { return bytes.empty(); }

private:
  friend class ReleasedStream;
  void TakenWhole();

  std::span<const std::uint8_t> bytes;
  std::function<void()> released;
};

} // namespace assimp
