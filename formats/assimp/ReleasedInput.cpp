#include "formats/assimp/ReleasedInput.h"

#include <assimp/IOStream.hpp>
#include <assimp/MemoryIOWrapper.h>

#include <cstring>

namespace assimp {

namespace {
constexpr std::size_t kLeastReleased = 64 << 10;
} // namespace

/// A stream over the bytes that tells its input when it has been read whole from the start in one
/// read.
class ReleasedStream : public Assimp::MemoryIOStream {
public:
  explicit ReleasedStream(ReleasedInput& input) : MemoryIOStream(input.bytes.data(), input.bytes.size()), input(input) {}

  size_t Read(void* buffer, size_t size, size_t count) override {
    if (input.Released()) return 0;  // the bytes are gone: a read after them finds nothing
    const bool fromStart = Tell() == 0;
    const size_t read = MemoryIOStream::Read(buffer, size, count);
    if (fromStart && Tell() == FileSize() && FileSize() >= kLeastReleased) input.TakenWhole();
    return read;
  }

private:
  ReleasedInput& input;
};

ReleasedInput::ReleasedInput(std::span<const std::uint8_t> bytes, std::function<void()> released)
    : bytes(bytes), released(std::move(released)) {}

std::string ReleasedInput::Name(const char* extension) { return std::string(AI_MEMORYIO_MAGIC_FILENAME) + "." + extension; }

bool ReleasedInput::Exists(const char* file) const {
  return std::strncmp(file, AI_MEMORYIO_MAGIC_FILENAME, AI_MEMORYIO_MAGIC_FILENAME_LENGTH) == 0;
}

Assimp::IOStream* ReleasedInput::Open(const char* file, const char* /*mode*/) {
  if (!Exists(file) || Released()) return nullptr;
  return new ReleasedStream(*this);
}

void ReleasedInput::Close(Assimp::IOStream* stream) { delete stream; }

void ReleasedInput::TakenWhole() {
  if (Released()) return;
  bytes = {};
  if (released) released();
}

} // namespace assimp
