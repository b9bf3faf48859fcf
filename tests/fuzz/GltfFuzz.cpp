// The scene-file loader on arbitrary bytes, saved once as scene.gltf and once as scene.glb in a
// folder of their own, and given as standard input's bytes: load, read the scene, build the
// runtime scene, sample every camera and write the first one back beside the input. Checks
// besides the sanitizers:
// - nothing is read from outside the scene's folder: a file next to the folder holds a marker
//   that no loaded buffer may contain;
// - a scene file the writer accepted loads and reads again;
// - the writer leaves no temporary file behind.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/SceneSetup.h"
#include "formats/gltf/Document.h"
#include "formats/gltf/SceneReader.h"
#include "formats/gltf/SceneWriter.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/CameraSampler.h"
#include "scene/SceneBuilder.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Outside the scene's folder; seeds refer to it as "../outside.bin" and "../outside/secret.bin".
constexpr std::string_view kOutsideMarker = "TOLVARIN-FUZZ-OUTSIDE-THE-SCENE-FOLDER";

struct Setup {
  std::filesystem::path root;
  std::filesystem::path folder;
};

void WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(out != nullptr, "cannot write %s", path.c_str());
  FUZZ_CHECK(std::fwrite(data, 1, size, out) == size && std::fclose(out) == 0, "cannot write %s", path.c_str());
}

Setup& Once() {
  static Setup* setup = [] {
    auto* s = new Setup;
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvarin-fuzz-gltf-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
    s->root = pattern;
    s->folder = s->root / "scene";
    std::filesystem::create_directories(s->folder);
    std::filesystem::create_directories(s->root / "outside");
    // Large enough for any buffer a seed asks of it, the marker over and over.
    std::string outside;
    while (outside.size() < 4096) outside += kOutsideMarker;
    WriteFile(s->root / "outside.bin", outside.data(), outside.size());
    WriteFile(s->root / "outside" / "secret.bin", outside.data(), outside.size());
    std::error_code ignored;
    std::filesystem::create_symlink(s->root / "outside.bin", s->folder / "link.bin", ignored);
    std::atexit([] {
      std::error_code ignoredAtExit;
      std::filesystem::remove_all(Once().root, ignoredAtExit);
    });
    return s;
  }();
  return *setup;
}

void CheckConfined(const gltf::Document& doc) {
  for (std::size_t i = 0; i < doc.model.buffers.size(); ++i) {
    const auto& data = doc.model.buffers[i].data;
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    FUZZ_CHECK(bytes.find(kOutsideMarker.substr(0, 16)) == std::string_view::npos,
               "buffer %zu ('%s') holds bytes from outside the scene's folder", i,
               doc.model.buffers[i].file.c_str());
  }
}

void Exercise(gltf::Result<gltf::Document> doc, const std::filesystem::path& output) {
  if (!doc) return;
  CheckConfined(*doc);
  auto description = gltf::ReadScene(*doc, gltf::ReadOptions{});
  if (!description) return;
  runtime::Scene scene;
  if (gltf::Status built = gltf::BuildScene(*description, scene); !built) return;

  std::vector<gltf::CameraAnimation> flights;
  for (runtime::Node* node : cli::SceneCameras(scene)) {
    auto flight = scene::SampleCamera(*node, 4.0 / 3.0, scene::kYUp);
    if (flight && gltf::FirstNonFiniteKey(*flight) < 0) flights.push_back(std::move(*flight));
  }
  const gltf::CameraAnimation* camera = flights.empty() ? nullptr : &flights.front();
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  if (gltf::Status written = gltf::WriteScene(*doc, camera, output); !written) return;

  auto again = gltf::LoadDocument(output);
  FUZZ_CHECK(again.ok(), "the written scene does not load: %s", again.ok() ? "" : again.error().message.c_str());
  auto reread = gltf::ReadScene(*again, gltf::ReadOptions{});
  FUZZ_CHECK(reread.ok(), "the written scene does not read: %s", reread.ok() ? "" : reread.error().message.c_str());
  FUZZ_CHECK(reread->nodes.size() == description->nodes.size() + (camera != nullptr ? 1 : 0),
             "the written scene has %zu nodes, %zu read and %d written", reread->nodes.size(),
             description->nodes.size(), camera != nullptr ? 1 : 0);
}

}  // namespace

// Before the first input, so that the coverage counters of everything loaded are known from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Once();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup& setup = Once();
  for (const char* name : {"scene.gltf", "scene.glb"}) {
    const std::filesystem::path input = setup.folder / name;
    WriteFile(input, data, size);
    const bool binary = std::string_view(name).ends_with(".glb");
    Exercise(gltf::LoadDocument(input), setup.folder / (binary ? "written.gltf" : "written.glb"));
  }
  // As standard input: no folder, so a scene that loads refers to no file.
  auto piped = gltf::LoadDocumentFromBytes(gltf::FileBytes(data, data + size), "standard input");
  if (piped) {
    FUZZ_CHECK(piped->files.empty(), "a scene from standard input read %zu files", piped->files.size());
  }
  Exercise(std::move(piped), setup.folder / "written.glb");
  for (const auto& entry : std::filesystem::directory_iterator(setup.folder)) {
    const std::string name = entry.path().filename().string();
    FUZZ_CHECK(name == "scene.gltf" || name == "scene.glb" || name == "written.gltf" || name == "written.glb" ||
                   name == "link.bin",
               "'%s' left behind in the scene's folder", name.c_str());
  }
  return 0;
}
