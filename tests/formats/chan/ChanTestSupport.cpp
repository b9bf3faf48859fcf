/*
 * Turns both sides of a comparison into poses. One side is a scene description built into a
 * runtime scene and evaluated frame by frame, the other is a JSON file of recorded readings. Both
 * give unit view and up directions, with up squared against view the same way, so callers can
 * compare them directly by angle. Failures are recorded without stopping the test, so callers must
 * check for a null or empty result.
 */
#include "ChanTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "formats/SceneFormats.h"
#include "runtime/scene/ActiveScene.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/SceneGraph.h"
#include "scene/SceneBuilder.h"

namespace chantest {

fs::path FormatsData() { return fs::path(TOLVARIN_TEST_DATA) / "formats"; }
fs::path ChanData() { return FormatsData() / "chan"; }

std::unique_ptr<formats::LoadedFile> ReadScene(const fs::path& file, const formats::ReadOptions& options) {
  const formats::Source source{file, std::nullopt};
  auto format = formats::FormatForReading(source);
  if (!format) {
    ADD_FAILURE() << format.error().What();
    return nullptr;
  }
  auto loaded = (*format)->read(source, options);
  if (!loaded) {
    ADD_FAILURE() << loaded.error().What();
    return nullptr;
  }
  return std::move(*loaded);
}

std::vector<Pose> Fly(const scene::SceneDescription& description, const std::string& name, const std::vector<double>& frames) {
  runtime::Scene host;
  if (base::Status s = scene::BuildScene(description, host); !s) {
    ADD_FAILURE() << s.error().What();
    return {};
  }
  // Declared after host, so it ends before the scene it refers to is destroyed.
  runtime::ActiveSceneScope active(host);
  runtime::Node* node = host.FindNode(name);
  if (!node) {
    ADD_FAILURE() << "no node '" << name << "'";
    return {};
  }
  std::vector<Pose> poses;
  for (double frame : frames) {
    // Fractional frames round to the nearest tick: at 30 fps a frame is 160 ticks, so frame 1.5 is
    // tick 240.
    const auto t = static_cast<TimeValue>(std::lround(frame * host.TicksPerFrame()));
    const Matrix3 m = node->GetWorldTransform(t);
    // The host's cameras look along their local -Z, with local +Y up.
    const Point3 view = Normalize(-m.GetRow(2));
    const Point3 up = Normalize(m.GetRow(1) - view * DotProd(m.GetRow(1), view));
    SceneObject* object = node->EvaluateObject(t);
    // The cast is unchecked, so name must be a camera's node; a node without an object gives 0.
    const double fov = object ? static_cast<CameraObject*>(object)->GetFov(t) : 0.0;
    poses.push_back({frame, m.GetRow(3), view, up, fov});
  }
  return poses;
}

namespace {

Point3 PointOf(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

} // namespace

std::vector<Reading> BlenderReadings(const fs::path& file, const std::string& camera) {
  std::ifstream in(file);
  // With exceptions off, bad JSON gives a discarded value, and so does a file that cannot be
  // opened, since it reads as empty.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    ADD_FAILURE() << file << " is not JSON";
    return {};
  }
  const nlohmann::json& frames = camera.empty() ? doc["frames"] : doc["cameras"][camera]["frames"];
  std::vector<Reading> out;
  for (const auto& f : frames) {
    Reading r;
    r.frame = f["frame"].get<double>();
    r.position = PointOf(f["position"]);
    r.view = Normalize(PointOf(f["view"]));
    const Point3 up = PointOf(f["up"]);
    r.up = Normalize(up - r.view * DotProd(up, r.view));
    r.fov = f["hfov"].get<double>();
    r.vfov = f["vfov"].get<double>();
    out.push_back(r);
  }
  return out;
}

std::vector<double> FramesOf(const std::vector<Reading>& readings) {
  std::vector<double> frames;
  for (const Reading& r : readings) frames.push_back(r.frame);
  return frames;
}

double AngleDegrees(const Point3& a, const Point3& b) {
  // The chord is 2 sin(angle / 2): perpendicular directions give 1.414, half of that has an
  // arcsine of 45 degrees, doubled to 90. The clamp keeps rounding on opposite directions from
  // making asin return NaN.
  const double chord = std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) + double(a.z - b.z) * (a.z - b.z));
  return 2.0 * std::asin(std::min(1.0, chord / 2.0)) * 180.0 / M_PI;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text can be read back on
  // return.
  std::ofstream(file, std::ios::binary) << text;
}

CommaLocale::CommaLocale() {
  // An unknown name returns null and leaves the locale unchanged, so the next spelling can be
  // tried.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name)) {
      active = true;
      return;
    }
  }
}

// The locale is process-wide, so later tests need the decimal point back.
CommaLocale::~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }

} // namespace chantest
