#include "formats/assimp/SceneReader.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <exception>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/assimp/Channels.h"
#include "formats/assimp/ColladaTracks.h"
#include "formats/assimp/FbxLenses.h"
#include "formats/assimp/FileFacts.h"
#include "formats/assimp/FileWorld.h"
#include "formats/assimp/MeshReader.h"
#include "formats/assimp/NodeReader.h"
#include "formats/assimp/NodeTracks.h"
#include "formats/assimp/ReadContext.h"
#include "formats/assimp/ReleasedInput.h"
#include "scene/KeyTimes.h"

namespace assimp {
namespace {

using reader::Quoted;
using scene::SceneDescription;

std::string Plural(unsigned n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// Why a file read without a camera is refused: what it holds instead.
Error NoCamera(const aiScene& s, const std::string& name) {
  if (s.mNumCameras > 0) {
    return Error{Mention(name) + " holds " + Plural(s.mNumCameras, "camera", "cameras") +
                 ", none of them on a node of the scene"};
  }
  std::string holds;
  if (s.mNumMeshes > 0) holds += Plural(s.mNumMeshes, "mesh", "meshes");
  if (s.mNumLights > 0) holds += (holds.empty() ? "" : ", ") + Plural(s.mNumLights, "light", "lights");
  return Error{Mention(name) + " holds " + (holds.empty() ? std::string("no cameras") : holds + " and no cameras") +
               ": there is no camera to read"};
}

/// While a file is read, only the importer of its kind stays registered: a file of another format
/// under this extension is refused instead of read by whichever importer claims it. assimp does
/// not delete an importer it unregisters, so they are registered again afterwards and the
/// Importer deletes them as usual.
class OneImporter {
public:
  OneImporter(Assimp::Importer& importer, const char* extension) : imp(importer) {
    Assimp::BaseImporter* keep = imp.GetImporter(extension);
    for (std::size_t i = 0; i < imp.GetImporterCount(); ++i) {
      if (imp.GetImporter(i) != keep) others.push_back(imp.GetImporter(i));
    }
    for (Assimp::BaseImporter* other : others) imp.UnregisterLoader(other);
  }
  ~OneImporter() {
    for (Assimp::BaseImporter* other : others) imp.RegisterLoader(other);
  }
  OneImporter(const OneImporter&) = delete;
  OneImporter& operator=(const OneImporter&) = delete;

private:
  Assimp::Importer& imp;
  std::vector<Assimp::BaseImporter*> others;
};

/// An FBX file's TimeSpanStart and TimeSpanStop as the range of a scene without keys, rounded
/// out to frames. Where keys play they give the range: Blender writes a span of 0 to 1 s
/// whatever its scene's frames are.
Status ApplyTimeSpan(const FbxFacts* facts, SceneDescription& out) {
  if (!facts || !out.tracks.empty() || !facts->spanStart || !facts->spanStop || *facts->spanStop <= *facts->spanStart) {
    return {};
  }
  const auto first = scene::SecondsToTicks(static_cast<float>(*facts->spanStart / kFbxTimePerSecond), out.framesPerSecond);
  const auto last = scene::SecondsToTicks(static_cast<float>(*facts->spanStop / kFbxTimePerSecond), out.framesPerSecond);
  if (!first || !last) {
    return Error{"the file's time span (TimeSpanStart " + std::to_string(*facts->spanStart) + ", TimeSpanStop " +
                 std::to_string(*facts->spanStop) + ") lies beyond the host's time range"};
  }
  out.animationRange = scene::RoundOutToFrames(*first, *last, out.framesPerSecond.TicksPerFrame());
  return {};
}

/// The steps of one read, in the order each needs the last: the animations that play, the world,
/// the nodes and cameras, their tracks, the meshes, then the key times as ticks.
Result<SceneDescription> Read(reader::ReadContext& context) {
  const formats::ReadOptions& options = context.options;
  const FbxFacts* facts = context.facts;
  SceneDescription& out = context.out;
  if (Status st = scene::CheckRequestedRate(options.framesPerSecond); !st) return st.error();
  if (Status st = reader::FindChannels(context); !st) return st.error();
  reader::SayBlendersFirstFrame(context);
  if (Status st = reader::FindWorld(context); !st) return st.error();
  if (Status st = reader::ReadNodes(context); !st) return st.error();
  if (Status st = reader::ReadTracks(context); !st) return st.error();
  if (Status st = reader::ReadLensTracks(context); !st) return st.error();
  if (Status st = reader::ReadMeshes(context); !st) return st.error();
  reader::WarnOfStillAncestors(context);
  std::optional<scene::FrameRate> fileRate;
  if (facts && facts->rate) fileRate = *facts->rate;
  else if (context.kind == FileKind::Fbx && context.fbxRate) fileRate = *context.fbxRate;
  if (facts && !facts->rateNote.empty()) out.warnings.push_back("the file's " + facts->rateNote + "; the rate is chosen from its keys");
  if (Status st = scene::ApplyKeyTimes(out, context.seconds, options.framesPerSecond, fileRate); !st) return st.error();
  if (Status st = ApplyTimeSpan(facts, out); !st) return st.error();
  if (const ColladaFacts* collada = context.collada) {
    ConvertVerticalFovTracks(out, context.verticalFovTracks);
    if (collada->authoringTool.starts_with("Blender") && !collada->cameras.empty()) {
      out.warnings.push_back("the file was written by Blender, whose Collada export does not say how a camera's sensor "
                             "was fitted to the picture: each xfov is the sensor's width (a camera fitted vertically "
                             "renders wider)");
    }
  }
  return std::move(out);
}

} // namespace

std::string Mention(const std::string& name) {
  return name == formats::Source{"-", std::nullopt}.Name() ? name : Quoted(name);
}

namespace {

/// What one read holds until its outcome is handed on: assimp's scene and the file's facts.
struct Held {
  Assimp::Importer importer;
  std::optional<FbxFacts> facts;
  std::optional<ColladaFacts> collada;
  /// Free the file's bytes and the copy made of them while assimp reads on.
  std::vector<std::thread> freeing;

  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    for (std::thread& t : freeing) t.join();
  }
};

/// Hands what owns bytes to a thread of its own to be freed (returning their pages to the system
/// takes milliseconds for a file of megabytes); frees them here when no thread can be started.
template <class Owner>
void FreeAside(Owner&& owner, std::vector<std::thread>& freeing) {
  Owner gone = std::move(owner);
  try {
    freeing.emplace_back([gone = std::move(gone)]() mutable { Owner last = std::move(gone); });
  } catch (const std::system_error&) {
  }
}

/// assimp reads through input while this lives, and through its own default afterwards, also when
/// the read throws (the Importer would otherwise delete input, which it does not own).
class InputFor {
public:
  InputFor(Assimp::Importer& importer, ReleasedInput& input) : importer(importer) { importer.SetIOHandler(&input); }
  ~InputFor() { importer.SetIOHandler(nullptr); }
  InputFor(const InputFor&) = delete;
  InputFor& operator=(const InputFor&) = delete;

private:
  Assimp::Importer& importer;
};

/// owned, when given, holds file's bytes, freed once the copy made for assimp has replaced them.
Result<SceneDescription> ReadHeld(std::span<const std::uint8_t> file, std::vector<std::uint8_t>* owned, FileKind kind,
                                  const std::string& name, const formats::ReadOptions& options, Held& held) {
  const char* extension = kind == FileKind::Fbx ? "fbx" : "dae";
  Assimp::Importer& importer = held.importer;
  const OneImporter only(importer, extension);
  // Pivots stay as helper nodes: without them assimp leaves channels that name removed nodes and
  // a file's animation is silently lost.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_TEXTURES, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_MATERIALS, false);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_EMBEDDED_TEXTURES_LEGACY_NAMING, false);
  // assimp turns its own faults into an error string; what escapes it is caught here.
  try {
    // The file's own facts first: FBX's refuse arrays that lie about their size before assimp
    // allocates what they claim; Collada's animations are read from the file, not by assimp.
    std::span<const std::uint8_t> forAssimp = file;
    std::optional<FbxFacts>& facts = held.facts;
    if (kind == FileKind::Fbx) {
      auto read = ReadFbxFacts(file);
      if (!read) return Error{Mention(name) + " could not be read: " + read.error().message};
      facts = std::move(*read);
      if (!facts->forAssimp.empty()) forAssimp = facts->forAssimp;
    }
    std::optional<ColladaFacts>& collada = held.collada;
    if (kind == FileKind::Collada) {
      auto read = ReadColladaFacts(file, options.animations);
      if (!read) return Error{Mention(name) + " could not be read: " + read.error().message};
      collada = std::move(*read);
      if (!collada->forAssimp.empty()) forAssimp = collada->forAssimp;
    }
    // What the facts keep of the file they copied out of it.
    if (owned && forAssimp.data() != file.data()) FreeAside(std::move(*owned), held.freeing);
    const aiScene* s = nullptr;
    if (facts && !facts->forAssimp.empty()) {
      // The copy with the arrays inflated is let go of once assimp has taken it whole.
      ReleasedInput input(facts->forAssimp, [&] {
        facts->forAssimp = {};
        FreeAside(std::move(facts->forAssimpOwner), held.freeing);
      });
      const InputFor through(importer, input);
      s = importer.ReadFile(ReleasedInput::Name(extension), 0);
    } else {
      s = importer.ReadFileFromMemory(forAssimp.data(), forAssimp.size(), 0, extension);
    }
    if (!s || !s->mRootNode) {
      const std::string why = importer.GetErrorString();
      return Error{Mention(name) + " could not be read: " + (why.empty() ? std::string("assimp gives no scene") : why)};
    }
    reader::ReadContext context(*s, kind, options, facts ? &*facts : nullptr, collada ? &*collada : nullptr);
    auto description = Read(context);
    if (!description) return description.error().In(name);
    if (description->cameras.empty()) return NoCamera(*s, name);
    return description;
  } catch (const std::bad_alloc&) {
    return Error{Mention(name) + " could not be read: the reader ran out of memory"};
  } catch (const std::exception& e) {
    return Error{Mention(name) + " could not be read: " + e.what()};
  }
}

} // namespace

Result<SceneDescription> ReadScene(std::span<const std::uint8_t> file, FileKind kind, const std::string& name,
                                   const formats::ReadOptions& options, const ReadDone& done) {
  Held held;
  Result<SceneDescription> outcome = ReadHeld(file, nullptr, kind, name, options, held);
  if (done) done(outcome);
  return outcome;
}

Result<SceneDescription> ReadScene(std::vector<std::uint8_t>&& file, FileKind kind, const std::string& name,
                                   const formats::ReadOptions& options, const ReadDone& done) {
  Held held;
  std::vector<std::uint8_t> owned = std::move(file);
  Result<SceneDescription> outcome = ReadHeld(owned, &owned, kind, name, options, held);
  if (done) done(outcome);
  return outcome;
}

} // namespace assimp
