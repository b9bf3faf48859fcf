/*
 * Loads a scene and prints its cameras as an aligned table or as JSON. RunCameras turns each entry
 * of ListCameras into a CameraRow through MakeRow, and both printers read only those rows, so the
 * two outputs show the same values. Results go to standard output, while errors and the remark
 * about a scene without cameras go through the console.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Angles.h"
#include "cli/CameraList.h"
#include "cli/Commands.h"
#include "cli/SceneSetup.h"
#include "cli/StandardStreams.h"
#include "cli/Text.h"
#include "runtime/scene/KeyRange.h"
#include "runtime/scene/Node.h"
#include "scene/CameraFov.h"

namespace cli {
namespace {

/// One camera as `cameras` shows it.
struct CameraRow {
  int number = 0;
  std::string name;
  std::string path;
  bool perspective = true;
  double horizontalFov = 0.0;  ///< degrees
  double verticalFov = 0.0;    ///< degrees
  double aspect = 0.0;
  bool keyed = false;
  // Meaningful only while `keyed` is true; otherwise both stay 0.
  int firstKey = 0, lastKey = 0;  ///< frames
  scene::AngleSource angleSource = scene::AngleSource::Stated;
};

/// Where the angle came from, as the table shows it and as JSON names it.
struct SourceNames {
  const char* table;
  const char* json;
};

// Stated shares the return after the switch, which also answers for a value outside the
// enumeration.
SourceNames NamesOf(scene::AngleSource source) {
  switch (source) {
    case scene::AngleSource::Stated: break;
    case scene::AngleSource::FromFocalLength: return {"focal length", "focalLength"};
    case scene::AngleSource::FileDefault: return {"template", "template"};
    case scene::AngleSource::FormatDefault: return {"default", "default"};
  }
  return {"stated", "stated"};
}

CameraRow MakeRow(const ListedCamera& entry, runtime::Scene& scene, double defaultAspect) {
  CameraRow row;
  row.number = entry.number;
  row.name = entry.node->Name();
  row.path = entry.path;
  // A camera the file did not describe counts as perspective, with its angle as stated.
  row.perspective = !entry.description || entry.description->perspective;
  if (entry.description) row.angleSource = entry.description->angleSource;
  // An aspect of zero or less means the file gave none, and the one from the options takes its
  // place.
  row.aspect = entry.description && entry.description->aspect > 0.0f ? entry.description->aspect : defaultAspect;
  // The cast is unchecked, so the node must evaluate to a camera; the entries come from
  // SceneCameras. The object and its angle are read at the same time, the scene's current one.
  auto* camera = static_cast<CameraObject*>(entry.node->EvaluateObject(scene.CurrentTime()));
  const double fov = camera->GetFov(scene.CurrentTime());
  // GetFov answers in radians: pi/2 becomes 90 degrees.
  row.horizontalFov = fov * 180.0 / base::kPi;
  row.verticalFov = scene::VerticalFov(fov, row.aspect) * 180.0 / base::kPi;
  const Interval keys = runtime::KeyRange(*entry.node);
  row.keyed = !keys.Empty();
  if (row.keyed) {
    const int tpf = scene.TicksPerFrame();
    // Key times are in ticks, and the division drops any part of a frame: at 160 ticks per frame,
    // a key at tick 400 is shown as frame 2.
    row.firstKey = keys.Start() / tpf;
    row.lastKey = keys.End() / tpf;
  }
  return row;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

/// The rows as a table with a header, each column as wide as its widest cell.
void PrintTable(const std::vector<CameraRow>& rows, const std::string& fps) {
  // The header is the first row, so it takes part in the column widths. Each row must have as many
  // cells as the header, and `right` an entry for each.
  std::vector<std::vector<std::string>> cells{
      {"#", "NAME", "PATH", "TYPE", "H FOV", "V FOV", "ASPECT", "KEYS", "FPS", "ANGLE FROM"}};
  for (const CameraRow& r : rows) {
    cells.push_back({std::to_string(r.number), Printable(r.name), Printable(r.path),
                     r.perspective ? "perspective" : "orthographic", Fixed(r.horizontalFov, 2), Fixed(r.verticalFov, 2),
                     Fixed(r.aspect, 4),
                     r.keyed ? std::to_string(r.firstKey) + " to " + std::to_string(r.lastKey) : std::string("none"), fps,
                     NamesOf(r.angleSource).table});
  }
  // Numbers are aligned to the right, text to the left.
  const bool right[] = {true, false, false, false, true, true, true, false, true, false};
  std::vector<std::size_t> width(cells[0].size(), 0);
  for (const auto& line : cells) {
    // Measured in display columns, not bytes, because a name in UTF-8 can take more bytes than
    // columns.
    for (std::size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], DisplayWidth(line[c]));
  }
  for (const auto& line : cells) {
    std::string text;
    for (std::size_t c = 0; c < line.size(); ++c) {
      const std::string pad(width[c] - DisplayWidth(line[c]), ' ');
      const bool last = c + 1 == line.size();
      // The last column is not padded, which keeps trailing spaces off the lines.
      text += right[c] ? pad + line[c] : line[c] + (last ? "" : pad);
      if (!last) text += "  ";
    }
    std::printf("%s\n", text.c_str());
  }
}

void PrintJson(const std::vector<CameraRow>& rows, const scene::FrameRate& rate) {
  // While the text is just this bracket, its size of 1 tells the loop that no object has been
  // written and no comma is needed.
  std::string text = "[";
  for (const CameraRow& r : rows) {
    nlohmann::ordered_json j;
    // The index must stay first and the output compact: the completion script recognises a
    // camera's line by its start, {"index":N, and then looks for "path" on the same line.
    // ordered_json keeps the keys in the order they are set.
    j["index"] = r.number;
    j["name"] = r.name;
    j["path"] = r.path;
    j["type"] = r.perspective ? "perspective" : "orthographic";
    j["horizontalFov"] = r.horizontalFov;
    j["verticalFov"] = r.verticalFov;
    j["aspect"] = r.aspect;
    // A default-constructed value is written as null, which marks a camera without keys.
    j["keys"] = r.keyed ? nlohmann::ordered_json{{"first", r.firstKey}, {"last", r.lastKey}} : nlohmann::ordered_json();
    j["fps"] = rate.PerSecond();
    j["angleFrom"] = NamesOf(r.angleSource).json;
    // One object a line; bytes that are not UTF-8 become U+FFFD rather than an exception.
    text += (text.size() == 1 ? "\n" : ",\n") + j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  // No rows give "[]" on a single line.
  text += rows.empty() ? "]\n" : "\n]\n";
  std::fputs(text.c_str(), stdout);
}

} // namespace

int RunCameras(const CamerasOptions& options, const GlobalOptions& global) {
  const Console console(global.quiet);
  auto source = SceneSource(options.scene);
  if (!source) {
    console.Error(source.error().What());
    return kFailure;
  }
  auto loaded = LoadScene(*source, options.sceneOptions, console);
  if (!loaded) {
    console.Error(loaded.error().What());
    return kFailure;
  }
  std::vector<CameraRow> rows;
  for (const ListedCamera& entry : ListCameras(*loaded)) {
    rows.push_back(MakeRow(entry, *loaded->scene, options.sceneOptions.aspect));
  }
  // An empty scene still prints a valid empty array as JSON, but no table, not even the header.
  if (options.json) {
    PrintJson(rows, loaded->rate);
  } else if (!rows.empty()) {
    PrintTable(rows, loaded->rate.Text());
  }
  // Having no cameras is a valid answer, so it is explained and the command still succeeds.
  if (rows.empty()) console.Explain(Quoted(*source) + " has no cameras" + NoCamerasHint(*loaded));
  return kSuccess;
}

} // namespace cli
