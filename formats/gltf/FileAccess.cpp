/*
 * Turns the URIs a scene holds into paths confined to its folder, and reads files whole, by prefix
 * or by range. A reference goes through the scheme test, percent-decoding, symbolic link
 * resolution and the containment test, in that order; the read functions take the resulting path
 * and make no containment test of their own. SparseFileBytes only reserves address space at first:
 * a range has to be filled, with success, before its bytes are read.
 */
#include "formats/gltf/FileAccess.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace gltf {
namespace fs = std::filesystem;

namespace {

/// Reads the file's first `length` bytes (all of them when length is empty, or the file is shorter).
Status ReadFileStart(const fs::path& file, std::optional<std::size_t> length, FileBytes& bytes) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) {
    return Error{"cannot open '" + file.string() + "': " + std::strerror(errno)};
  }
  struct stat st {};
  if (::fstat(::fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Error{"'" + file.string() + "' is not a regular file"};
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // The buffer is bounded by the file's real size, not by the length asked for: 100 bytes wanted
  // of a 40-byte file gives 40 and still succeeds, so a caller that needs them all compares the
  // lengths.
  bytes.assign(std::min(length.value_or(size), size), 0);
  const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f.get());
  // A short read without a stream error means that the file shrank after fstat gave its size.
  if (got != bytes.size()) {
    return Error{"cannot read '" + file.string() + "': " + (std::ferror(f.get()) ? std::strerror(errno) : "it became shorter")};
  }
  return {};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// realpath(3): resolves every symbolic link; fails for a path that does not exist.
bool RealPath(const fs::path& p, fs::path& out) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr), &std::free);
  if (!resolved) {
    return false;
  }
  out = resolved.get();
  return true;
}

// Compares text, so both paths must already be resolved. The byte after the prefix must be a
// slash: "/a/scene" does not hold "/a/scene2/x". The root itself does not count as inside, and "/"
// has its own case because it already ends in the slash.
bool IsInside(const fs::path& root, const fs::path& p) {
  const std::string& r = root.native();
  const std::string& s = p.native();
  if (r == "/") return s.size() > 1 && s[0] == '/';
  return s.size() > r.size() && s.compare(0, r.size(), r) == 0 && s[r.size()] == '/';
}

} // namespace

std::string PercentDecode(std::string_view uri) {
  std::string out;
  out.reserve(uri.size());
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // Both digits must lie within the string: "%41" gives 4 << 4 | 1 = 65, 'A', while a trailing
    // "%4" is kept. Output is not decoded again, so "%2541" becomes "%41".
    const int hi = uri[i] == '%' && i + 2 < uri.size() ? HexValue(uri[i + 1]) : -1;
    const int lo = hi >= 0 ? HexValue(uri[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi << 4 | lo);
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

std::string PercentEncode(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    // strchr also matches the string's terminating NUL, so a NUL byte has to be excluded first or
    // it would pass unescaped.
    if (std::isalnum(b) || (c != '\0' && std::strchr("-._~/!$&'()*,;=@", c) != nullptr)) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

bool HasScheme(std::string_view uri) {
  // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"; a one-letter scheme would be a
  // drive letter, which is no more welcome.
  if (uri.empty() || !std::isalpha(static_cast<unsigned char>(uri[0]))) return false;
  // The first character that no scheme may hold ends the search, so the colon in "a/b:c" does not
  // count.
  for (char c : uri) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

bool IsDataUri(std::string_view uri) { return uri.substr(0, 5) == "data:"; }

Result<SceneFolder> SceneFolder::Of(const fs::path& sceneFile) {
  fs::path dir = sceneFile.parent_path();
  // A bare file name has an empty parent path, which realpath would refuse.
  if (dir.empty()) dir = ".";
  fs::path resolved;
  if (!RealPath(dir, resolved)) {
    return Error{"cannot find the folder of '" + sceneFile.string() + "': " + std::strerror(errno)};
  }
  return SceneFolder(resolved);
}

Result<fs::path> SceneFolder::Resolve(std::string_view uri) const {
  // Tested before decoding, so "a%3Ab.bin" has no scheme and names the file "a:b.bin".
  if (HasScheme(uri)) {
    return Error{"'" + std::string(uri) + "' is not a relative path; only files in the scene's folder are read"};
  }
  return ResolveDecoded(PercentDecode(uri));
}

Result<fs::path> SceneFolder::ResolveDecoded(const std::string& decoded) const {
  auto refuse = [&](const std::string& why) -> Result<fs::path> { return Error{"'" + decoded + "' " + why}; };
  if (decoded.empty()) return refuse("is an empty path");
  // realpath takes a C string and would stop at the NUL, checking a shorter path than the one
  // given.
  if (decoded.find('\0') != std::string::npos) return refuse("holds a NUL character");
  // Joining an absolute path with operator/ would discard root altogether.
  if (decoded[0] == '/' || decoded[0] == '\\') return refuse("is an absolute path; only files in the scene's folder are read");
  const fs::path joined = root / fs::path(decoded);
  fs::path resolved;
  if (!RealPath(joined, resolved)) {
    return refuse(std::string("cannot be read: ") + std::strerror(errno));
  }
  // ".." is not searched for in the text; the resolved path decides. "a/../b.bin" is accepted when
  // it ends inside the folder, and a link that leads out is refused.
  if (!IsInside(root, resolved)) {
    return refuse("leads outside the scene's folder '" + root.string() + "' (to '" + resolved.string() + "')");
  }
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return refuse("is not a regular file");
  }
  // The resolved path is returned rather than the joined one, so the caller opens what was tested
  // and not the link.
  return resolved;
}

Result<FileBytes> ReadFileBytes(const fs::path& file) {
  FileBytes bytes;
  if (Status read = ReadFileStart(file, std::nullopt, bytes); !read) return read.error();
  return bytes;
}

Result<FileBytes> ReadFilePrefix(const fs::path& file, std::size_t length) {
  FileBytes bytes;
  if (Status read = ReadFileStart(file, length, bytes); !read) return read.error();
  return bytes;
}

Result<std::shared_ptr<SparseFileBytes>> SparseFileBytes::Reserve(const formats::Source& source, std::size_t size) {
  // mmap refuses a length of zero, so an empty file gets a null pointer, which Fill never reaches
  // and the destructor does not unmap.
  if (size == 0) return std::shared_ptr<SparseFileBytes>(new SparseFileBytes(source, nullptr, 0, false));
  if (const int fd = source.RegularDescriptor(); fd >= 0) {
    void* file = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // A failed mapping is not an error yet: control falls through to the anonymous mapping, which
    // Fill then loads through ReadAt.
    if (file != MAP_FAILED) {
      return std::shared_ptr<SparseFileBytes>(new SparseFileBytes(source, static_cast<std::uint8_t*>(file), size, true));
    }
  }
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (data == MAP_FAILED) return Error{"there is not enough memory to read it: " + std::string(std::strerror(errno))};
  // As for the key tables: the pages read are faulted in as few huge pages as the kernel gives.
  if (size >= runtime::LargeTableAllocator<std::uint8_t>::kAdvisedBytes) (void)::madvise(data, size, MADV_HUGEPAGE);
  return std::shared_ptr<SparseFileBytes>(new SparseFileBytes(source, static_cast<std::uint8_t*>(data), size, false));
}

SparseFileBytes::SparseFileBytes(formats::Source source, std::uint8_t* data, std::size_t size, bool mapped)
    : source(std::move(source)), data(data), size(size), mapped(mapped) {
  // The parameter of the same name has been moved from, so the name has to come from the member.
  if (mapped) faultReport.emplace(data, size, this->source.Name());
}

SparseFileBytes::~SparseFileBytes() {
  // Members are destroyed after this body, so without the explicit reset the registration would
  // outlive the mapping and cover addresses that may be reused.
  faultReport.reset();
  if (data != nullptr) ::munmap(data, size);
}

Status SparseFileBytes::Fill(std::size_t offset, std::size_t length) {
  if (offset >= size) return {};
  // The subtraction cannot wrap, as offset is below size here. With size 100, offset 90 and length
  // 50, 10 bytes are filled and the call succeeds.
  length = std::min(length, size - offset);
  if (length == 0) return {};
  return mapped ? FillMapped(offset, length) : source.ReadAt(offset, std::span(data + offset, length));
}

void SparseFileBytes::ReleasePages() const {
  // The pages were never written, so dropping them loses nothing: they are the file's.
  if (mapped) (void)::madvise(data, size, MADV_DONTNEED);
}

Status SparseFileBytes::FillMapped(std::size_t offset, std::size_t length) {
  // The range's pages are mapped now, in one call, which reports bytes the file no longer holds
  // (it was shortened since it was opened) rather than faulting on them later.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // madvise needs a page-aligned start. With 4096-byte pages, offset 5000 and length 8, begin is
  // 4096 and the call covers 912 bytes.
  const std::size_t begin = offset / page * page;
  if (::madvise(data + begin, offset + length - begin, MADV_POPULATE_READ) == 0) return {};
  // Saved at once, since the calls below may overwrite errno.
  const int populateError = errno;
  struct stat st {};
  const int fd = source.RegularDescriptor();
  if (fd < 0 || ::fstat(fd, &st) != 0) return Error{std::string("cannot read it: ") + std::strerror(errno)};
  const auto held = static_cast<std::uint64_t>(st.st_size);
  // Checked before populateError is looked at, so a shortened file is reported even where the
  // kernel lacks the call: 200 bytes at offset 2900 need 3100, and a file of 3000 is refused.
  if (held < offset + length) {
    return Error{"cannot read " + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
                 ": the file holds " + std::to_string(held)};
  }
  // A kernel without the call maps the pages as they are read; any other failure is a read error.
  if (populateError == EINVAL) return {};
  return Error{std::string("cannot read it: ") + std::strerror(populateError)};
}

} // namespace gltf
