/*
 * Turns the text of a .chan file into a scene of one camera node with linear position and rotation
 * tracks, and a field of view track when the lines carry an eighth field. One pass over the lines
 * parses, checks and converts each into host axes, appending to value arrays that run parallel to
 * ticks. The first faulty line ends the read with an error. After the pass the first key supplies
 * the node's and camera's resting values, and the tracks receive their times. A missing field of
 * view or an assumed aspect only adds a warning.
 */
#include "formats/chan/ChanReader.h"

#include <cfloat>
#include <cmath>

#include "base/Angles.h"
#include "base/Time.h"
#include "formats/chan/ChanEuler.h"
#include "formats/chan/ChanLine.h"
#include "runtime/scene/Camera.h"
#include "scene/CameraFov.h"
#include "scene/FovTrack.h"
#include "scene/FrameRate.h"
#include "scene/KeyTimes.h"

namespace chan {
namespace {

using base::Error;
using base::Result;
using scene::Track;
using scene::TrackTarget;


// The index is 0 in both cases because the description gets exactly one camera and one node. A
// field of view track points at the camera, the other two at the node.
Track NewTrack(TrackTarget target, const std::string& origin) {
  Track t;
  t.target = target;
  t.interpolation = scene::Interpolation::Linear;
  if (target == TrackTarget::Fov) {
    t.camera = 0;
  } else {
    t.node = 0;
  }
  t.origin = origin;
  return t;
}

} // namespace

Result<scene::SceneDescription> ReadChan(std::string_view text, const std::string& cameraName,
                                         const formats::ReadOptions& options) {
  if (base::Status s = scene::CheckRequestedRate(options.framesPerSecond); !s) return s.error();
  const scene::FrameRate fps = options.framesPerSecond.value_or(scene::FrameRate(base::kDefaultFramesPerSecond));
  // Written as a negated test so that NaN, which fails every comparison, is refused along with
  // zero and negative values.
  if (!(options.defaultAspect > 0.0 && std::isfinite(options.defaultAspect))) {
    return Error{"the aspect ratio " + ShortNumber(options.defaultAspect) + " is not a positive number"};
  }
  const int tpf = fps.TicksPerFrame();
  // A frame of room at both ends of the host's time range, as for every format.
  const double tickLimit = static_cast<double>(base::kLastTick - tpf);

  const std::string who = "camera '" + cameraName + "'";
  Track position = NewTrack(TrackTarget::Translation, who + " position");
  Track rotation = NewTrack(TrackTarget::Rotation, who + " rotation");
  Track fov = NewTrack(TrackTarget::Fov, who + " field of view");
  std::vector<TimeValue> ticks;
  // Stays 0 until the first data line, then holds 7 or 8 and from there on also decides whether
  // there is a field of view track.
  int fieldsPerLine = 0;
  long long firstDataLine = 0, previousLine = 0;
  double previousFrame = 0.0;
  // Starting from the identity, the first key's dot product is just its w, so a first key with
  // negative w is negated.
  Quaternion previousRotation{0, 0, 0, 1};

  // A UTF-8 byte order mark would otherwise stick to the first field, which would then read
  // neither as a number nor as a '#' comment.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  long long lineNumber = 0;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(begin, end - begin);
    // Steps past the newline. For a last line without one, begin ends up beyond text.size(), which
    // stops the loop.
    begin = end + 1;
    // Counted before blank and comment lines are skipped, so that messages give the line's real
    // place in the file.
    ++lineNumber;

    auto fields = ParseChanLine(line, lineNumber);
    if (!fields) return fields.error();
    if (fields->count == 0) continue;
    const auto& v = fields->value;
    if (fieldsPerLine == 0) {
      fieldsPerLine = fields->count;
      firstDataLine = lineNumber;
    } else if (fields->count != fieldsPerLine) {
      return Error{"line " + std::to_string(lineNumber) + ": " + std::to_string(fields->count) + " fields, but line " +
                   std::to_string(firstDataLine) + " has " + std::to_string(fieldsPerLine) +
                   "; either every line gives the vertical field of view or none does"};
    }

    // Frames may be fractional: at 200 ticks per frame, frame 1.5 becomes tick 300. The result
    // stays a double until the range check has passed, as converting a value that does not fit an
    // integer type is undefined.
    const double tick = std::round(v[kFrame] * tpf);
    if (!base::FitsTicks(tick, tpf)) {
      return Error{FieldPlace(lineNumber, kFrame) + ": frame " + ShortNumber(v[kFrame]) + " at " + fps.Text() +
                   " fps is beyond the host's time range (about " +
                   std::to_string(static_cast<long long>(tickLimit / base::kTicksPerSecond)) + " s)"};
    }
    // Order is checked on ticks, not on the frames as written. At 200 ticks per frame, frames 1
    // and 1.001 both round to tick 200, so the second is refused although its number is larger.
    // Tracks thus get strictly increasing times.
    if (!ticks.empty() && !(tick > ticks.back())) {
      return Error{FieldPlace(lineNumber, kFrame) + ": frame " + ShortNumber(v[kFrame]) + " does not come after frame " +
                   ShortNumber(previousFrame) + " of line " + std::to_string(previousLine) + "; frames must increase"};
    }
    ticks.push_back(static_cast<TimeValue>(tick));
    previousFrame = v[kFrame];
    previousLine = lineNumber;

    // Positions are narrowed to float below, and a double such as 1e39 has no finite float. The
    // angles need no such test, since they only enter through sines and cosines.
    for (int f = kTx; f <= kTz; ++f) {
      if (std::fabs(v[static_cast<std::size_t>(f)]) > FLT_MAX) {
        return Error{FieldPlace(lineNumber, f) + ": " + ShortNumber(v[static_cast<std::size_t>(f)]) +
                     " is beyond the range of single precision"};
      }
    }
    const Point3 p = scene::kYUp.PointToHost(static_cast<float>(v[kTx]), static_cast<float>(v[kTy]), static_cast<float>(v[kTz]));
    position.values.push_back(p.x);
    position.values.push_back(p.y);
    position.values.push_back(p.z);

    // Kept in the hemisphere of the key before, so that interpolation between keys takes the
    // short way round.
    Quaternion q = QuaternionFromEuler({v[kRx], v[kRy], v[kRz]});
    // q and -q are the same rotation; a negative dot product with the key before means that -q is
    // the nearer of the two.
    if (q[0] * previousRotation[0] + q[1] * previousRotation[1] + q[2] * previousRotation[2] + q[3] * previousRotation[3] < 0.0) {
      for (double& c : q) c = -c;
    }
    previousRotation = q;
    const Quat h = scene::kYUp.RotationToHost(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                                              static_cast<float>(q[3]));
    rotation.values.push_back(h.x);
    rotation.values.push_back(h.y);
    rotation.values.push_back(h.z);
    rotation.values.push_back(h.w);

    if (fieldsPerLine == 8) {
      const double degrees = v[kVerticalFov];
      if (!(degrees > 0.0 && degrees < 180.0)) {
        return Error{FieldPlace(lineNumber, kVerticalFov) + ": " + ShortNumber(degrees) +
                     " degrees is not between 0 and 180"};
      }
      // Still the vertical angle, now in radians (90 degrees is stored as about 1.5708); it
      // becomes horizontal only in ConvertFovTrack, after the loop.
      fov.values.push_back(static_cast<float>(degrees * base::kRadiansPerDegree));
    }
  }
  // Everything below relies on at least one key: the resting pose reads the first values, and the
  // range reads ticks.front() and ticks.back().
  if (ticks.empty()) {
    return Error{"no data lines: a .chan file has one line per frame, 'frame tx ty tz rx ry rz' and the vertical field of view in degrees"};
  }

  scene::SceneDescription d;
  d.framesPerSecond = fps;
  scene::NodeDescription node;
  node.name = cameraName;
  node.sourceIndex = 0;
  node.kind = scene::NodeKind::Camera;
  node.camera = 0;
  node.translation = Point3(position.values[0], position.values[1], position.values[2]);
  node.rotation = Quat(rotation.values[0], rotation.values[1], rotation.values[2], rotation.values[3]);
  d.nodes.push_back(node);

  scene::CameraDescription camera;
  camera.sourceIndex = 0;
  camera.aspect = static_cast<float>(options.defaultAspect);
  camera.aspectStated = false;  // a .chan holds no picture size; --aspect, else the default, stands in
  if (fieldsPerLine == 8) {
    // Has to come before ConvertFovTrack, while fov.values[0] is still the vertical angle of the
    // first line.
    camera.fov = static_cast<float>(scene::HorizontalFov(fov.values[0], options.defaultAspect));
    // The file holds no render size, so the angle across (and a classic script's FocalLength
    // from it) is only as right as the aspect.
    if (!options.aspectGiven) {
      const std::string assumed = options.defaultAspect == scene::kDefaultAspect ? "4:3" : ShortNumber(options.defaultAspect);
      d.warnings.push_back("the file gives the vertical field of view and no render aspect; the horizontal one assumes a " +
                           assumed + " picture: give the render's width and height with --aspect W:H (such as "
                           "--aspect 16:9 for 1920x1080)");
    }
  } else {
    // Without an eighth field the camera keeps this one angle for the whole flight, and no field
    // of view track is added.
    camera.fov = runtime::Camera::kDefaultFov;
    d.warnings.push_back("the file gives no field of view (an 8th field on each line); the camera keeps the default of " +
                         std::to_string(static_cast<int>(std::lround(camera.fov / base::kRadiansPerDegree))) + " degrees across");
  }
  d.cameras.push_back(camera);

  // Widened to whole frames, so that keys at fractional frames still lie inside the range.
  d.animationRange = scene::RoundOutToFrames(ticks.front(), ticks.back(), tpf);
  // Position and rotation take copies because ticks is needed again; the field of view track, its
  // last user, takes the vector itself.
  position.ticks = ticks;
  rotation.ticks = ticks;
  d.tracks.push_back(std::move(position));
  d.tracks.push_back(std::move(rotation));
  if (fieldsPerLine == 8) {
    fov.ticks = std::move(ticks);
    // A false return is not fatal: the track is still added, with a warning that it is exact only
    // at the file's own keys.
    if (!scene::ConvertFovTrack(fov, options.defaultAspect, tpf)) {
      d.warnings.push_back(fov.origin + ": the field of view spans more than " + std::to_string(scene::kMaxFovFrames) +
                           " frames and is keyed at the file's lines only; between them it is approximate");
    }
    d.tracks.push_back(std::move(fov));
  }
  return d;
}

} // namespace chan
