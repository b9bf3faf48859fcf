#pragma once
// What the .chan tests share: scene files read through the format table and flown in the
// runtime, Blender's committed readings of a camera, and angles between directions.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/SceneFormat.h"
#include "host/geometry/Point3.h"
#include "tests/support/TestFiles.h"

namespace chantest {

namespace fs = std::filesystem;

/// tests/data/formats: the scene fixtures made in Blender.
fs::path FormatsData();
/// tests/data/formats/chan: this format's own fixtures.
fs::path ChanData();

/// A camera at one frame in the host's world: view and up are unit directions (up made
/// perpendicular to view), fov the horizontal field of view in radians.
struct Pose {
  double frame = 0;
  Point3 position;
  Point3 view;
  Point3 up;
  double fov = 0;
};

/// The file read through the format table; a failure is a test failure (and gives null).
std::unique_ptr<formats::LoadedFile> ReadScene(const fs::path& file, const formats::ReadOptions& options = {});

/// The description built into a runtime scene and the camera node `name` evaluated at each of
/// frames (the scene's frames); a failure is a test failure (and gives nothing).
std::vector<Pose> Fly(const scene::SceneDescription& description, const std::string& name, const std::vector<double>& frames);

/// Blender's readings of a camera (tests/data/formats/readings.json's "cameras" member when
/// camera is given, else a file whose "frames" are the camera's); fov is the rendered hfov.
struct Reading : Pose {
  double vfov = 0;
};
std::vector<Reading> BlenderReadings(const fs::path& file, const std::string& camera = {});

/// The frames of readings.
std::vector<double> FramesOf(const std::vector<Reading>& readings);

/// The angle between two unit directions in degrees, from their chord (well conditioned near 0).
double AngleDegrees(const Point3& a, const Point3& b);

std::string ReadText(const fs::path& file);
void WriteText(const fs::path& file, const std::string& text);

/// While it lives, numbers in the C library have a decimal comma (a German locale), when the
/// machine has one.
class CommaLocale {
public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool Active() const { return active; }

private:
  bool active = false;
};

} // namespace chantest
