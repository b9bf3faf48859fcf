// `tolvarin plot`: a camera's flight, from a scene or a script, drawn over the terrain of a scene.
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "cli/CameraList.h"
#include "cli/PlotOptions.h"
#include "cli/SceneSetup.h"
#include "plot/Assumptions.h"
#include "plot/FlightFromScene.h"
#include "plot/FlightFromScript.h"
#include "plot/FrameRanges.h"
#include "plot/PlotFile.h"
#include "plot/Sheet.h"
#include "plot/SheetText.h"
#include "plot/TerrainFromScene.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/Node.h"
#include "script/ScriptReader.h"

namespace cli {
namespace {

/// Frees the font caches when the command ends, after every cairo object it made: the process
/// then ends with nothing of the drawing's left for a leak checker to report.
struct FontCachesReleased {
  FontCachesReleased() = default;
  FontCachesReleased(const FontCachesReleased&) = delete;
  FontCachesReleased& operator=(const FontCachesReleased&) = delete;
  ~FontCachesReleased() { plot::text::ReleaseFontCaches(); }
};

/// The flight, the ground under it, how the messages name them and what the sheet must say was
/// assumed.
struct PlotInput {
  plot::Flight flight;
  plot::SceneTerrain ground;
  std::string flightName;  ///< "camera 'FlightCam'", "the flight of 'circuit.scr'"
  std::string caption;
  plot::InputFacts facts;
};

/// A script is told by its header; a file named .scr is read as one, so that it is refused with
/// the script reader's reason rather than as an unknown scene format.
bool IsScript(const formats::Source& input) {
  std::string extension = input.path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == std::string(".") + kScriptExtension || SourceIsScript(input);
}

std::string CameraNames(const std::vector<runtime::Node*>& cameras) {
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < cameras.size() && i < kListedCameras; ++i) shown.push_back("'" + cameras[i]->Name() + "'");
  return ListedWithCount(shown, cameras.size());
}

/// The ground: the meshes of a loaded scene, placed at the scene's start.
base::Result<plot::SceneTerrain> GroundOf(LoadedScene& loaded) {
  if (!loaded.file) return plot::SceneTerrain{};
  return plot::TerrainFromScene(std::move(loaded.file->description.meshes), loaded.scene->Nodes(),
                                loaded.scene->AnimRange().Start());
}

/// The width over height of the camera as its scene describes it; nullopt when it does not say.
/// What the file says of the camera on node camera; null where it says nothing.
const scene::CameraDescription* CameraOf(const LoadedScene& loaded, const runtime::Node* camera) {
  const std::vector<runtime::Node*> nodes = loaded.scene->Nodes();
  const scene::SceneDescription& description = loaded.file->description;
  for (std::size_t i = 0; i < nodes.size() && i < description.nodes.size(); ++i) {
    if (nodes[i] != camera || description.nodes[i].camera < 0) continue;
    return &description.cameras[static_cast<std::size_t>(description.nodes[i].camera)];
  }
  return nullptr;
}

std::optional<float> SceneAspect(const scene::CameraDescription* lens) {
  if (lens != nullptr && lens->aspectStated && lens->aspect > 0.0f) return lens->aspect;
  return std::nullopt;
}

/// The flight of the chosen camera of a scene file, and the file's own meshes when asked. An
/// exit status when it cannot be had, the reason printed.
std::optional<int> ReadScene(const formats::Source& input, const PlotOptions& options, const Console& console,
                             PlotInput& in) {
  SceneOptions sceneOptions = options.sceneOptions;
  sceneOptions.meshes = !options.terrain;
  auto loaded = LoadScene(input, sceneOptions, console);
  if (!loaded) {
    console.Error(loaded.error().What());
    return kFailure;
  }
  const std::vector<runtime::Node*> cameras = SceneCameras(*loaded->scene);
  if (cameras.empty()) {
    console.Error("'" + options.input.string() + "' has no cameras" + NoCamerasHint(*loaded) + "; nothing was written");
    return kFailure;
  }
  runtime::Node* camera = cameras.front();
  if (options.camera) {
    camera = nullptr;
    for (runtime::Node* node : cameras) {
      if (node->Name() == *options.camera) {
        camera = node;
        break;
      }
    }
    if (!camera) {
      console.Error("'" + options.input.string() + "' has no camera '" + *options.camera + "'; its cameras: " +
                    CameraNames(cameras));
      return kFailure;
    }
  }
  if (!options.frames && runtime::KeyRange(*camera).Empty()) {
    console.Error("camera '" + camera->Name() + "' has no animation keys; give --frames START:END");
    return kFailure;
  }
  // As for every command, --aspect stands for what the scene does not state.
  const scene::CameraDescription* lens = CameraOf(*loaded, camera);
  const std::optional<float> stated = SceneAspect(lens);
  in.facts.orthographic = lens != nullptr && !lens->perspective;
  const float aspect = stated ? *stated : static_cast<float>(options.sceneOptions.aspect);
  in.facts.aspectAssumed = !options.sceneOptions.aspectGiven && !stated;
  in.facts.frameRate = loaded->rate.Text();
  in.facts.frameRateGiven = options.sceneOptions.framesPerSecond.has_value();
  auto flight = plot::FlightFromCamera(*camera, options.frames, aspect);
  if (!flight) {
    console.Error(flight.error().In("'" + options.input.string() + "'").What());
    return kFailure;
  }
  in.flight = std::move(*flight);
  in.flightName = "camera '" + camera->Name() + "'";
  in.caption = options.input.string() + "  camera '" + camera->Name() + "'";
  if (!options.terrain) {
    auto ground = GroundOf(*loaded);
    if (!ground) {
      console.Error(ground.error().In("'" + options.input.string() + "'").What());
      return kFailure;
    }
    in.ground = std::move(*ground);
  }
  return std::nullopt;
}

std::string FramesText(const plot::Flight& flight) {
  const int first = flight.frames.front().frame, last = flight.frames.back().frame;
  const std::string count = " (" + std::to_string(flight.frames.size()) + ")";
  if (first == last) return "frame " + std::to_string(first) + count;
  return "frames " + std::to_string(first) + " to " + std::to_string(last) + count;
}

std::string GroundText(const plot::SceneTerrain& ground) {
  if (ground.meshes == 0) return "with no terrain";
  return "over " + std::to_string(ground.meshes) + (ground.meshes == 1 ? " mesh of " : " meshes of ") +
         std::to_string(ground.triangles) + (ground.triangles == 1 ? " triangle" : " triangles");
}

} // namespace

int RunPlot(const PlotOptions& options, const GlobalOptions& global) {
  const FontCachesReleased fonts;
  const Console console(global.quiet);
  const std::optional<plot::PlotFormat> format = plot::PlotFormatFromPath(options.output);
  if (!format) {
    console.Usage("'" + options.output.string() + "' is not a picture tolvarin writes: " + plot::PlotExtensions(), "plot");
    return kUsage;
  }
  for (const auto& [input, what] : {std::pair{std::optional(options.input), "the input"}, std::pair{options.terrain, "the terrain's scene"}}) {
    if (input && SameFileAs(options.output, std::vector{*input})) {
      console.Usage("'" + options.output.string() + "' is " + what + "; the input is never overwritten", "plot");
      return kUsage;
    }
  }

  auto input = SceneSource(options.input);
  if (!input) {
    console.Error(input.error().What());
    return kFailure;
  }
  PlotInput in;
  if (IsScript(*input)) {
    if (options.camera) {
      console.Usage("--camera chooses a camera of a scene; '" + options.input.string() +
                    "' is a script, which holds one flight", "plot");
      return kUsage;
    }
    if (options.sceneOptions.framesPerSecond) {
      console.Usage("--fps sets the frame rate of a scene; '" + options.input.string() +
                    "' is a script, whose frames are its data lines", "plot");
      return kUsage;
    }
    if (!options.sceneOptions.animations.empty()) {
      console.Usage("--animation chooses an animation of a scene; '" + options.input.string() +
                    "' is a script, which holds one flight", "plot");
      return kUsage;
    }
    // A stream is read no further than a script of the most frames a plot draws can go.
    const std::uint64_t most = static_cast<std::uint64_t>(plot::kMaxPlotFrames + 2) * kScriptLineSize;
    auto reader = input->Reader(most);
    if (!reader) {
      console.Error("cannot read '" + options.input.string() + "'");
      return kFailure;
    }
    auto flight = plot::FlightFromScript(reader.get(), "'" + options.input.string() + "'", options.frames,
                                         static_cast<float>(options.sceneOptions.aspect));
    if (!flight && input->StoppedAtLimit()) {
      console.Error("'" + options.input.string() + "' goes on past " + std::to_string(most >> 20) +
                    " MiB, more than a script of " + std::to_string(plot::kMaxPlotFrames) +
                    " frames (the most a plot draws) can be");
      return kFailure;
    }
    if (!flight) {
      console.Error(flight.error().What());
      return kFailure;
    }
    in.flight = std::move(*flight);
    in.flightName = "the flight of '" + options.input.string() + "'";
    in.caption = options.input.string();
    in.facts.defaultFov = true;
    in.facts.aspectAssumed = !options.sceneOptions.aspectGiven;
  } else if (std::optional<int> status = ReadScene(*input, options, console, in)) {
    return *status;
  }

  if (options.terrain) {
    SceneOptions terrainOptions = options.sceneOptions;
    terrainOptions.meshes = true;
    auto loaded = LoadSceneFile(*options.terrain, terrainOptions, console);
    if (!loaded) {
      console.Error(loaded.error().What());
      return kFailure;
    }
    auto ground = GroundOf(*loaded);
    if (!ground) {
      console.Error(ground.error().In("'" + options.terrain->string() + "'").What());
      return kFailure;
    }
    in.ground = std::move(*ground);
    if (in.ground.meshes == 0) console.Warn("'" + options.terrain->string() + "' holds no mesh triangles: no ground is drawn");
    in.caption += "  over " + options.terrain->string();
    in.facts.terrainFile = options.terrain->string();
  }

  plot::SheetOptions sheetOptions;
  const plot::PageSize page = plot::DefaultPageSize(*format);
  sheetOptions.width = options.width.value_or(page.width);
  sheetOptions.height = options.height.value_or(page.height);
  sheetOptions.tickEvery = options.tickEvery;
  sheetOptions.views = options.views;
  sheetOptions.viewFrames = options.viewFrames;
  sheetOptions.notes = plot::AssumptionLines(in.flight, in.facts);
  sheetOptions.caption = in.caption + "  " + FramesText(in.flight);
  plot::Sheet sheet;
  if (base::Status s = sheet.Prepare(in.flight, in.ground.terrain, sheetOptions); !s) {
    console.Error(s.error().In("'" + options.input.string() + "'").What());
    return kFailure;
  }
  in.ground.terrain = {};  // the sheet holds its own grid of it
  const std::string pageSize = std::to_string(sheetOptions.width) + "x" + std::to_string(sheetOptions.height);
  if (sheet.NotesLeftOut()) console.Warn("the page " + pageSize + " is too small for the notes on what was assumed; they are left out");
  if (sheet.ViewsLeftOut() > 0) {
    console.Warn("the page " + pageSize + " is too small for the views from the camera; they are left out (--views 0 "
                 "leaves them out without this warning)");
  }
  if (!sheet.BelowGround().empty()) {
    const std::vector<plot::FrameRange>& below = sheet.BelowGround();
    const bool one = below.size() == 1 && below.front().first == below.front().last;
    console.Warn("camera is below the ground at " + std::string(one ? "frame " : "frames ") +
                 plot::FormatFrameRanges(below));
  }
  if (sheet.UnmarkedCuts() > 0) {
    console.Warn("the camera turns more than 90 degrees or jumps between frames at " + std::to_string(sheet.UnmarkedCuts()) +
                 " places, more than the " + std::to_string(plot::Sheet::kMostMarkedCuts) +
                 " the sheet marks: none is marked and the path is drawn unbroken");
  }
  if (base::Status s = plot::WritePlotFile(options.output, *format, sheet); !s) {
    console.Error(s.error().What());
    return kFailure;
  }
  console.Report("wrote '" + options.output.string() + "': " + in.flightName + ", " + FramesText(in.flight) + ", " +
                 GroundText(in.ground));
  // What the sheet's notes say, so that a terminal shows what was assumed without the picture.
  if (!sheet.NotesLeftOut()) {
    for (const std::string& note : sheetOptions.notes) console.Report("  " + note);
  }
  return kSuccess;
}

} // namespace cli
