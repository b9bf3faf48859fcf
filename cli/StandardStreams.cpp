#include "cli/StandardStreams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/StandardOutput.h"

namespace cli {
namespace fs = std::filesystem;

Status WriteStandardOutput(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) EndOnClosedOutput();
      return Error{StandardOutputFailure(errno)};
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Result<std::unique_ptr<PrivateFolder>> PrivateFolder::Create() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "tolvarin-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Error{"cannot create a private folder in '" + fs::path(pattern).parent_path().string() + "': " + std::strerror(errno)};
  }
  return std::unique_ptr<PrivateFolder>(new PrivateFolder(pattern));
}

PrivateFolder::~PrivateFolder() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

fs::path PrivateFolder::Guarded(const std::string& name) {
  fs::path file = path / name;
  files.push_back(std::make_unique<InterruptCleanup>(file.string()));
  return file;
}

Result<std::unique_ptr<OutputRelay>> OutputRelay::Start() {
  auto folder = PrivateFolder::Create();
  if (!folder) return folder.error();
  std::unique_ptr<OutputRelay> relay(new OutputRelay());
  relay->folder = std::move(*folder);
  relay->fifo = relay->folder->Guarded("standard-output");
  if (::mkfifo(relay->fifo.c_str(), 0600) != 0) {
    return Error{"cannot make a pipe for standard output in '" + relay->folder->Path().string() + "': " + std::strerror(errno)};
  }
  // Opened for reading at once (without waiting for a writer), so that the writer's open never
  // blocks and Finish can always end the copy by opening and closing the other end.
  relay->readEnd = ::open(relay->fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (relay->readEnd < 0) return Error{std::string("cannot open the pipe for standard output: ") + std::strerror(errno)};
  relay->copier = std::thread([r = relay.get()] {
    // Nothing may leave the thread: an exception there would end the process.
    try {
      r->Copy();
    } catch (const std::exception& e) {
      r->failure = std::string("cannot pass the script on to standard output: ") + e.what();
      // With no reader left, the writer's next write fails instead of waiting for one.
      ::close(r->readEnd);
      r->readEnd = -1;
    }
  });
  return relay;
}

void OutputRelay::Copy() {
  std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
  for (;;) {
    pollfd wait{readEnd, POLLIN, 0};
    if (::poll(&wait, 1, -1) < 0) {
      if (errno == EINTR) continue;
      failure = std::string("cannot wait for the script: ") + std::strerror(errno);
      return;
    }
    const ssize_t n = ::read(readEnd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      failure = std::string("cannot read the script: ") + std::strerror(errno);
      return;
    }
    // Linux reports the end of a pipe only once a writer has come and gone.
    if (n == 0) return;
    if (Status s = WriteStandardOutput(std::span(buffer.data(), static_cast<std::size_t>(n))); !s) {
      failure = s.error().message;
      // Reading on keeps the writer from blocking on a full pipe; it finishes, then hears of this.
      while (::read(readEnd, buffer.data(), buffer.size()) != 0) {
        pollfd more{readEnd, POLLIN, 0};
        (void)::poll(&more, 1, -1);
      }
      return;
    }
  }
}

Status OutputRelay::Finish() {
  if (!finished) {
    finished = true;
    // A writer that never came, or one that is done: either way the pipe must now say "end".
    const int writeEnd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writeEnd >= 0) ::close(writeEnd);
    if (copier.joinable()) copier.join();
  }
  if (!failure.empty()) return Error{failure};
  return {};
}

OutputRelay::~OutputRelay() {
  (void)Finish();
  if (readEnd >= 0) ::close(readEnd);
}

} // namespace cli
