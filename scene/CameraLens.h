#pragma once
// What a scene file states about a camera's lens, whatever the format, and the one rule that turns
// it into what the host's camera holds: a horizontal field of view and an aspect ratio. FBX states
// angles under an aperture mode, or a focal length on a film fitted to the render by a gate fit;
// Collada states xfov and/or yfov and an aspect ratio, or xmag/ymag for an orthographic view.
#include <optional>
#include <string>

namespace scene {

enum class Projection { Perspective, Orthographic };

/// How a film (sensor) is fitted to the rendered picture when their aspects differ.
enum class GateFit { None, Vertical, Horizontal, Fill, Overscan, Stretch };

/// Where the host's angle came from, for `cameras` and for warnings.
enum class AngleSource {
  Stated,           ///< the file states the angle itself
  FromFocalLength,  ///< derived from a focal length on a film
  FileDefault,      ///< the file's own default (an FBX property template), not the camera's
  FormatDefault,    ///< the format's default: the file says nothing
};

/// A camera's lens as the file states it. Every field the file leaves out stays empty; a reader
/// fills in the file's own defaults (and marks anglesFromFileDefault) before the format's.
struct LensStatement {
  Projection projection = Projection::Perspective;
  std::optional<double> horizontalFov;  ///< radians, across the picture
  std::optional<double> verticalFov;    ///< radians, up and down
  std::optional<double> focalLength;    ///< millimetres
  std::optional<double> filmWidth;      ///< millimetres
  std::optional<double> filmHeight;     ///< millimetres
  double filmSqueeze = 1.0;             ///< the film's horizontal squeeze (anamorphic lenses)
  std::optional<GateFit> gateFit;
  std::optional<double> aspect;         ///< the rendered picture's width / height
  /// Orthographic: the view's full width in scene units; with a film and a gate fit stated, the
  /// width of the film, which the fit places in the picture as it places a lens's film.
  std::optional<double> orthoWidth;
  std::optional<double> orthoHeight;    ///< orthographic: the view's full height in scene units
  bool anglesFromFileDefault = false;   ///< the angle or lens values are a template's defaults
};

/// What the host's camera gets.
struct Lens {
  Projection projection = Projection::Perspective;
  double horizontalFov = 0.0;  ///< radians
  double aspect = 0.0;         ///< width / height
  bool aspectStated = true;    ///< false where the file implies none and defaultAspect stood in
  AngleSource source = AngleSource::FormatDefault;
  /// Empty, or why the result is not what the file states exactly ("the file gives no render
  /// aspect; 4:3 assumed"): the reader passes it on as a warning.
  std::string assumption;
};

/// The host's lens for what a file states: the angle across from the stated angles, or from the
/// focal length on the film as the gate fit places the film in a picture of the stated aspect
/// (defaultAspect where the file states none, said in assumption); an orthographic view gets the
/// angle that is as wide at targetDistance as the view.
Lens LensFromStatement(const LensStatement& statement, double defaultAspect, double targetDistance);

}  // namespace scene
