#include "formats/chan/ChanFormat.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/AtomicWrite.h"
#include "formats/chan/ChanReader.h"
#include "formats/chan/ChanWriter.h"

namespace chan {
namespace {

using base::Error;
using base::Result;
using base::Status;

constexpr std::array<std::string_view, 1> kExtensions{".chan"};

/// A .chan file holds text for a few hundred bytes a frame at most; more than this is not one
/// (a device that never ends, a mistaken path).
constexpr std::size_t kMostBytes = std::size_t{1} << 32;

Result<std::string> ReadText(const formats::Source& opened) {
  if (opened.Size() > kMostBytes) {
    return Error{"it is larger than " + std::to_string(kMostBytes >> 30) + " GiB, too large for a .chan file"};
  }
  return formats::ReadWhole<std::string>(opened, kMostBytes, ".chan file");
}

Result<std::unique_ptr<formats::LoadedFile>> Read(const formats::Source& source, const formats::ReadOptions& options) {
  auto opened = formats::Opened(source);
  if (!opened) return opened.error();
  auto text = ReadText(*opened);
  if (!text) return text.error().In(source.Name());
  // The camera is named after the file, as the file names nothing itself.
  const std::string name = source.path == "-" ? std::string("Camera") : source.path.stem().string();
  auto description = ReadChan(*text, name, options);
  if (!description) return description.error().In(source.Name());
  auto file = std::make_unique<formats::LoadedFile>();
  file->path = source.path;
  file->description = std::move(*description);
  if (!source.InMemory()) file->files.push_back(source.path);
  return file;
}

Status Write(formats::LoadedFile* base, const scene::CameraAnimation* camera, const std::filesystem::path& out) {
  if (base) {
    return Error{"a .chan file holds one camera and no scene: '" + base->path.string() +
                 "' cannot be written into it (write the camera alone, or to a scene format)", out.string()};
  }
  if (!camera) return Error{"no camera to write: a .chan file holds one camera's keys, and there are none", out.string()};
  if (auto checked = CheckWritable(*camera); !checked.ok()) return checked.error().In(out.string());
  // The text goes to the file as it is made: a failed write still commits nothing, and the
  // camera's faults were all found before the file was opened.
  return base::WriteFileAtomically(out, [&](base::FileReplacement& file) {
    return WriteChanText(*camera, [&](std::string_view block) { return file.Write(block.data(), block.size()); });
  });
}

} // namespace

const formats::SceneFormat kChanFormat{
    .name = "Nuke .chan",
    .extensions = kExtensions,
    .recognises = nullptr,
    .read = &Read,
    .write = &Write,
    .writesAspect = false,
    .writeAxes = scene::kYUp,
};

} // namespace chan
