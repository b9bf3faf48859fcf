#include "formats/gltf/FileAccess.h"

#include "formats/gltf/TinyGltf.h"
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace gltf {
namespace fs = std::filesystem;

namespace {

/// Reads a whole regular file into bytes (tinygltf's vector for the files it asks for, a
/// FileBytes for the scene file).
template <class Bytes>
Status ReadWholeFile(const fs::path& file, Bytes& bytes) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) {
    return Error{"cannot open '" + file.string() + "': " + std::strerror(errno)};
  }
  struct stat st {};
  if (::fstat(::fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Error{"'" + file.string() + "' is not a regular file"};
  }
  bytes.assign(static_cast<std::size_t>(st.st_size), 0);
  const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f.get());
  if (got != bytes.size()) {
    return Error{"cannot read '" + file.string() + "': " + std::strerror(errno)};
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

bool IsInside(const fs::path& root, const fs::path& p) {
  const std::string& r = root.native();
  const std::string& s = p.native();
  if (r == "/") return s.size() > 1 && s[0] == '/';
  return s.size() > r.size() && s.compare(0, r.size(), r) == 0 && s[r.size()] == '/';
}

bool HasScheme(std::string_view uri) {
  // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"; a one-letter scheme would be a
  // drive letter, which is no more welcome.
  if (uri.empty() || !std::isalpha(static_cast<unsigned char>(uri[0]))) return false;
  for (char c : uri) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

bool CbFileExists(const std::string& path, void* user) {
  const auto* folder = static_cast<const SceneFolder*>(user);
  return folder->ResolveDecoded(path).ok();
}

std::string CbExpandFilePath(const std::string& path, void*) { return path; }

bool CbReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                     void* user) {
  const auto* folder = static_cast<const SceneFolder*>(user);
  auto resolved = folder->ResolveDecoded(path);
  if (!resolved) {
    if (err) *err += resolved.error().message;
    return false;
  }
  if (Status read = ReadWholeFile(*resolved, *out); !read) {
    if (err) *err += read.error().message;
    return false;
  }
  return true;
}

bool CbWriteWholeFile(std::string* err, const std::string& path, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing '" + path + "' while loading is refused";
  return false;
}

} // namespace

std::string PercentDecode(std::string_view uri) {
  std::string out;
  out.reserve(uri.size());
  for (std::size_t i = 0; i < uri.size(); ++i) {
    const char c = uri[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < uri.size()) {
      const int hi = HexValue(uri[i + 1]), lo = HexValue(uri[i + 2]);
      // tinygltf reads a bad hex digit as 0; so do we, so that the path checked is the one opened.
      out += static_cast<char>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool IsDataUri(std::string_view uri) { return uri.substr(0, 5) == "data:"; }

Result<SceneFolder> SceneFolder::Of(const fs::path& sceneFile) {
  fs::path dir = sceneFile.parent_path();
  if (dir.empty()) dir = ".";
  fs::path resolved;
  if (!RealPath(dir, resolved)) {
    return Error{"cannot find the folder of '" + sceneFile.string() + "': " + std::strerror(errno)};
  }
  return SceneFolder(resolved);
}

Result<fs::path> SceneFolder::Resolve(std::string_view uri) const {
  if (HasScheme(uri)) {
    return Error{"'" + std::string(uri) + "' is not a relative path; only files in the scene's folder are read"};
  }
  return ResolveDecoded(PercentDecode(uri));
}

Result<fs::path> SceneFolder::ResolveDecoded(const std::string& decoded) const {
  auto refuse = [&](const std::string& why) -> Result<fs::path> {
    lastRefusal = "'" + decoded + "' " + why;
    return Error{lastRefusal};
  };
  if (decoded.empty()) return refuse("is an empty path");
  if (decoded.find('\0') != std::string::npos) return refuse("holds a NUL character");
  if (decoded[0] == '/' || decoded[0] == '\\') return refuse("is an absolute path; only files in the scene's folder are read");
  // tinygltf is given an empty base folder, so it hands us the bare URI, or "./" and the URI for
  // its fallback to the current directory: both are taken below the scene's folder.
  const fs::path joined = root / fs::path(decoded);
  fs::path resolved;
  if (!RealPath(joined, resolved)) {
    return refuse(std::string("cannot be read: ") + std::strerror(errno));
  }
  if (!IsInside(root, resolved)) {
    return refuse("leads outside the scene's folder '" + root.string() + "' (to '" + resolved.string() + "')");
  }
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return refuse("is not a regular file");
  }
  return resolved;
}

tinygltf::FsCallbacks SceneFolder::Callbacks() const {
  tinygltf::FsCallbacks cb{};
  cb.FileExists = &CbFileExists;
  cb.ExpandFilePath = &CbExpandFilePath;
  cb.ReadWholeFile = &CbReadWholeFile;
  cb.WriteWholeFile = &CbWriteWholeFile;
  cb.user_data = const_cast<SceneFolder*>(this);
  return cb;
}

Result<FileBytes> ReadFileBytes(const fs::path& file) {
  FileBytes bytes;
  if (Status read = ReadWholeFile(file, bytes); !read) return read.error();
  return bytes;
}

} // namespace gltf
