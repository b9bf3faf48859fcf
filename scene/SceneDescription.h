#pragma once
// A scene file's content as the host will hold it, whatever the file's format: nodes in host
// axes, cameras with horizontal fields of view, animation tracks in host ticks. Free of every file
// format and of the runtime's scene (it borrows only the key tables' allocator), so that reading
// and building the host scene can be tested apart.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Result.h"
#include "host/geometry/Interval.h"
#include "host/geometry/Point3.h"
#include "host/geometry/Quat.h"
#include "runtime/scene/LargeTable.h"
#include "scene/CameraFov.h"
#include "scene/CameraLens.h"
#include "scene/FrameRate.h"

namespace scene {

using base::Error;
using base::Result;
using base::Status;

/// What a node shows.
enum class NodeKind { Helper, Mesh, Light, Camera };

/// One node; root nodes' transforms are converted to host axes, other nodes' are local.
struct NodeDescription {
  std::string name;
  int sourceIndex = -1;     ///< the node's index in the file, for messages and writers
  int parent = -1;          ///< index in SceneDescription::nodes, -1 for a root
  NodeKind kind = NodeKind::Helper;
  int camera = -1;          ///< index in SceneDescription::cameras when kind is Camera
  Point3 translation;
  Quat rotation;
  Point3 scale{1.0f, 1.0f, 1.0f};
};

/// A camera as the host sees it.
struct CameraDescription {
  int sourceIndex = -1;      ///< the camera's index in the file
  bool perspective = true;
  float fov = 0.0f;          ///< horizontal, radians
  float aspect = 0.0f;       ///< width / height used to turn yfov into fov
  bool aspectStated = true;  ///< false where the file states none and the default (--aspect) stood in
  float targetDistance = kDefaultTargetDistance;
  AngleSource angleSource = AngleSource::Stated;  ///< where fov came from, for `cameras`
};

enum class Interpolation { Linear, Step, CubicSpline };

/// A track's key times or values as read from the file. A long flight's run to tens of megabytes
/// of fresh memory, so they are kept in key tables, which ask for huge pages.
using KeyFloats = runtime::LargeTable<float>;

/// What a track drives.
enum class TrackTarget { Translation, Rotation, Scale, Fov };

/// One animation channel converted for the host. Values per key: 3 floats (translation, scale),
/// 4 (rotation, a host Quat x, y, z, w) or 1 (fov: the horizontal field of view in radians, a
/// LINEAR or STEP track keyed as FovTrack.h says); CUBICSPLINE keys hold in-tangent, value and
/// out-tangent in that order, the tangents per second as in the file.
struct Track {
  TrackTarget target = TrackTarget::Translation;
  int node = -1;             ///< index in SceneDescription::nodes (Translation, Rotation, Scale)
  int camera = -1;           ///< index in SceneDescription::cameras (Fov)
  Interpolation interpolation = Interpolation::Linear;
  std::vector<TimeValue> ticks;
  KeyFloats values;
  std::string origin;        ///< "animation 'Flight' channel 2", for messages

  int Components() const {
    return target == TrackTarget::Rotation ? 4 : target == TrackTarget::Fov ? 1 : 3;
  }
};

/// Most triangles a scene's meshes may hold over all mesh nodes, for every format (vertices may
/// number three times as many): about 50 bytes a triangle while read, so a larger terrain is
/// refused with an Error rather than exhausting memory.
inline constexpr std::size_t kMaxMeshTriangles = 50'000'000;

/// The triangles of one mesh node, in the node's own frame: its transform is not applied, and its
/// axes are the file's, as its children's transforms are. Morph targets and skins are not applied.
struct MeshGeometry {
  int node = -1;                       ///< index in SceneDescription::nodes
  std::vector<Point3> positions;
  std::vector<std::uint32_t> indices;  ///< three per triangle, into positions
};

/// The whole scene.
struct SceneDescription {
  /// In scene order: depth first, children in file order, parents before their children.
  std::vector<NodeDescription> nodes;
  std::vector<CameraDescription> cameras;
  std::vector<Track> tracks;
  FrameRate framesPerSecond;
  /// The span of all keys rounded out to whole frames, or frames 0 to 100 without keys.
  Interval animationRange;
  /// The mesh nodes' triangles, read only when asked for (formats::ReadOptions::meshes), so that
  /// the commands that never draw the ground do not pay for it.
  std::vector<MeshGeometry> meshes;
  /// What the file says made it (a glTF's asset.generator); empty when it does not say.
  std::string generator;
  /// Things read but not applied ("animation 0 channel 3: pointer '/materials/0/...' is not
  /// applied"); the CLI shows them unless asked to be quiet.
  std::vector<std::string> warnings;
};

/// The scene an import without a base scene starts from: no nodes, frames 0 to 100 at fps
/// (a rate the host keeps).
inline SceneDescription EmptyScene(FrameRate fps) {
  SceneDescription d;
  d.framesPerSecond = fps;
  d.animationRange = Interval(base::kDefaultFirstFrame * fps.TicksPerFrame(), base::kDefaultLastFrame * fps.TicksPerFrame());
  return d;
}

/// A camera and its flight as sampled for a writer: seconds, and the world axes the writer asked
/// for (scene/Axes.h).
struct CameraAnimation {
  std::string name;
  double yfov = 0.0;          ///< vertical field of view, radians
  double aspectRatio = kDefaultAspect;
  float targetDistance = kDefaultTargetDistance;
  /// The rate of the scene the camera was sampled in, for writers that count frames: times * rate
  /// (PerSecond) are the frame numbers, for conformed rates (29.97) too.
  FrameRate framesPerSecond;
  std::vector<float> times;         ///< seconds, strictly increasing
  std::vector<float> translations;  ///< x, y, z per key
  std::vector<float> rotations;     ///< x, y, z, w per key (unit quaternions)
};

} // namespace scene
