#include "scene/CameraLens.h"

#include <cmath>
#include <cstdio>

#include "base/Angles.h"
#include "scene/CameraFov.h"

namespace scene {
namespace {

/// The film a focal length is read against when the file names none: a full-frame still
/// camera's, the film most focal lengths are quoted for.
constexpr double kAssumedFilmWidth = 36.0;
constexpr double kAssumedFilmHeight = 24.0;

double Degrees(double radians) { return radians * base::kDegreesPerRadian; }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

/// Collects the reasons a lens is not exactly what the file states, joined as one line.
class Assumptions {
 public:
  void Add(const std::string& why) { text_ += (text_.empty() ? "" : "; ") + why; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

/// A stated angle the host can use: strictly between 0 and 180 degrees. Anything else is
/// reported and treated as unstated.
std::optional<double> UsableAngle(const std::optional<double>& angle, const char* what, Assumptions& notes) {
  if (!angle) return std::nullopt;
  if (std::isfinite(*angle) && *angle > 0.0 && *angle < base::kPi) return angle;
  notes.Add(std::string("the stated ") + what + " of " + Number(Degrees(*angle)) + " degrees is not a usable angle");
  return std::nullopt;
}

/// A stated length or ratio the host can use: finite and above zero.
std::optional<double> UsablePositive(const std::optional<double>& value, const char* what, Assumptions& notes) {
  if (!value) return std::nullopt;
  if (std::isfinite(*value) && *value > 0.0) return value;
  notes.Add(std::string("the stated ") + what + " of " + Number(*value) + " is not usable");
  return std::nullopt;
}

/// Whether the gate fit makes a film of filmAspect span the width of a picture of aspect (else
/// its height). Fill crops the film to the picture (the film's narrower side spans it); overscan
/// shows the whole film (its wider side spans it). With no fit, or stretched, the width spans it.
bool FilmSpansWidth(GateFit fit, double filmAspect, double aspect) {
  switch (fit) {
    case GateFit::Vertical: return false;
    case GateFit::Fill: return filmAspect <= aspect;
    case GateFit::Overscan: return filmAspect > aspect;
    case GateFit::None:
    case GateFit::Horizontal:
    case GateFit::Stretch: break;
  }
  return true;
}

/// The horizontal angle of a focal length on a film that the gate fit places in a picture of
/// the given aspect. The squeeze widens the film as the lens sees it.
double FovFromFilm(double focal, double filmWidth, double filmHeight, double squeeze, GateFit fit, double aspect) {
  const double width = filmWidth * squeeze;
  if (FilmSpansWidth(fit, width / filmHeight, aspect)) return 2.0 * std::atan(width / (2.0 * focal));
  return HorizontalFov(2.0 * std::atan(filmHeight / (2.0 * focal)), aspect);
}

}  // namespace

Lens LensFromStatement(const LensStatement& statement, double defaultAspect, double targetDistance) {
  Assumptions notes;
  Lens lens;
  lens.projection = statement.projection;
  const bool orthographic = statement.projection == Projection::Orthographic;

  const auto hfov = UsableAngle(statement.horizontalFov, "horizontal angle", notes);
  const auto vfov = UsableAngle(statement.verticalFov, "vertical angle", notes);
  const double focal = orthographic ? 0.0 : UsablePositive(statement.focalLength, "focal length", notes).value_or(0.0);
  auto filmWidth = UsablePositive(statement.filmWidth, "film width", notes);
  auto filmHeight = UsablePositive(statement.filmHeight, "film height", notes);
  const double squeeze = UsablePositive(statement.filmSqueeze, "film squeeze", notes).value_or(1.0);
  // Zero where not stated (or not orthographic).
  const double orthoWidth = orthographic ? UsablePositive(statement.orthoWidth, "view width", notes).value_or(0.0) : 0.0;
  const double orthoHeight = orthographic ? UsablePositive(statement.orthoHeight, "view height", notes).value_or(0.0) : 0.0;
  if (!(std::isfinite(targetDistance) && targetDistance > 0.0)) targetDistance = kDefaultTargetDistance;

  if (focal > 0.0 && !filmWidth && !filmHeight) {
    filmWidth = kAssumedFilmWidth;
    filmHeight = kAssumedFilmHeight;
    notes.Add("the file gives no film for the focal length; 36 x 24 mm assumed");
  } else if (focal > 0.0 && !filmHeight) {
    filmHeight = *filmWidth * kAssumedFilmHeight / kAssumedFilmWidth;
    notes.Add("the file gives no film height; a 3:2 film assumed");
  } else if (focal > 0.0 && !filmWidth) {
    filmWidth = *filmHeight * kAssumedFilmWidth / kAssumedFilmHeight;
    notes.Add("the file gives no film width; a 3:2 film assumed");
  }

  // The picture's aspect: as stated, else as the stated sizes imply, else the caller's default.
  if (auto aspect = UsablePositive(statement.aspect, "aspect ratio", notes)) {
    lens.aspect = *aspect;
  } else if (orthoWidth > 0.0 && orthoHeight > 0.0) {
    lens.aspect = orthoWidth / orthoHeight;
  } else if (!orthographic && hfov && vfov) {
    lens.aspect = std::tan(*hfov * 0.5) / std::tan(*vfov * 0.5);
  } else if (!orthographic && !hfov && !vfov && focal > 0.0) {
    lens.aspect = *filmWidth * squeeze / *filmHeight;
  } else {
    lens.aspect = defaultAspect;
    lens.aspectStated = false;
    notes.Add("the file gives no picture aspect; " + Number(defaultAspect) + " assumed");
  }

  lens.source = AngleSource::Stated;
  if (orthoWidth > 0.0 || orthoHeight > 0.0) {
    double width = orthoWidth > 0.0 ? orthoWidth : orthoHeight * lens.aspect;
    // A view stated along a film's width is placed in the picture as the film is.
    if (orthoWidth > 0.0 && filmWidth && filmHeight && statement.gateFit) {
      const double filmAspect = *filmWidth * squeeze / *filmHeight;
      if (!FilmSpansWidth(*statement.gateFit, filmAspect, lens.aspect)) width = orthoWidth / filmAspect * lens.aspect;
    }
    lens.horizontalFov = 2.0 * std::atan(width * 0.5 / targetDistance);
  } else if (!orthographic && hfov) {
    lens.horizontalFov = *hfov;
  } else if (!orthographic && vfov) {
    lens.horizontalFov = HorizontalFov(*vfov, lens.aspect);
  } else if (focal > 0.0) {
    if (!statement.gateFit)
      notes.Add("the file does not say how the film is fitted to the picture; its width taken across");
    lens.horizontalFov = FovFromFilm(focal, *filmWidth, *filmHeight, squeeze,
                                     statement.gateFit.value_or(GateFit::Horizontal), lens.aspect);
    lens.source = AngleSource::FromFocalLength;
  } else {
    lens.horizontalFov = runtime::Camera::kDefaultFov;
    lens.source = AngleSource::FormatDefault;
    // "no usable" where a value was stated and refused above: the file did state one.
    const bool refused = orthographic ? statement.orthoWidth || statement.orthoHeight
                                      : statement.horizontalFov || statement.verticalFov || statement.focalLength;
    notes.Add(std::string("the file states no ") + (refused ? "usable " : "") + (orthographic ? "view size" : "angle") + "; " +
              Number(Degrees(lens.horizontalFov)) + " degrees across assumed");
  }
  // A usable result can still come out of range (a very wide squeezed film); keep it an angle.
  if (!(lens.horizontalFov > 0.0 && lens.horizontalFov < base::kPi)) {
    notes.Add("the lens gives an angle of " + Number(Degrees(lens.horizontalFov)) + " degrees; " +
              Number(Degrees(runtime::Camera::kDefaultFov)) + " assumed");
    lens.horizontalFov = runtime::Camera::kDefaultFov;
    lens.source = AngleSource::FormatDefault;
  }
  if (statement.anglesFromFileDefault && lens.source != AngleSource::FormatDefault) lens.source = AngleSource::FileDefault;
  lens.assumption = notes.Take();
  return lens;
}

}  // namespace scene
