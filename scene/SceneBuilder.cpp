/*
 * Builds the runtime's nodes, cameras and animation controllers from a scene description. Nodes
 * come first, each with its resting transform and object; then each track becomes a controller,
 * through MakeController and Give, and is installed on the node or camera its index names. The
 * animation range is set last. The first failure ends the build, and what was already made is not
 * undone here.
 */
#include "scene/SceneBuilder.h"

#include <memory>
#include <vector>

#include "runtime/scene/Camera.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/PlainObject.h"
#include "runtime/scene/Ranges.h"
#include "runtime/scene/SampledControllers.h"
#include "runtime/scene/SceneGraph.h"

namespace scene {
namespace {

runtime::Interpolation ToRuntime(Interpolation i) {
  switch (i) {
  case Interpolation::Step: return runtime::Interpolation::Step;
  case Interpolation::CubicSpline: return runtime::Interpolation::CubicSpline;
  default: return runtime::Interpolation::Linear;
  }
}

// Reads one T from consecutive floats; the caller must have 1, 3 or 4 of them there, a Quat's in
// the order x, y, z, w.
template <class T>
T ValueAt(const float* v);
template <>
float ValueAt<float>(const float* v) { return v[0]; }
template <>
Point3 ValueAt<Point3>(const float* v) { return {v[0], v[1], v[2]}; }
template <>
Quat ValueAt<Quat>(const float* v) { return {v[0], v[1], v[2], v[3]}; }

/// A sampled controller holding the track's keys, or an Error naming the track.
template <class Controller>
Result<std::unique_ptr<Controller>> MakeController(const Track& track, const typename Controller::ValueType& constant) {
  using T = typename Controller::ValueType;
  // The constant passed in is the description's unanimated value for the same property.
  auto c = std::make_unique<Controller>(ToRuntime(track.interpolation), constant);
  const std::size_t n = track.ticks.size();
  const std::size_t comps = static_cast<std::size_t>(track.Components());
  base::Status s;
  if (track.interpolation == Interpolation::CubicSpline) {
    std::vector<T> in(n), value(n), out(n);
    for (std::size_t k = 0; k < n; ++k) {
      // A cubic key takes three groups of comps floats: in-tangent, value, out-tangent. For a
      // rotation (4 components) key 2 starts at float 24, its value at 28 and its out-tangent at
      // 32.
      const float* v = track.values.data() + 3 * k * comps;
      in[k] = ValueAt<T>(v);
      value[k] = ValueAt<T>(v + comps);
      out[k] = ValueAt<T>(v + 2 * comps);
    }
    s = c->SetCubicKeys(track.ticks, in, value, out);
  } else {
    // Filled in place and handed over: a million-key track is written once, not copied.
    runtime::LargeTable<T> value;
    // Reserving all n first means the pushes below never reallocate, so they fill the very memory
    // that was prefaulted.
    value.reserve(n);
    runtime::PrefaultInRanges(value.data(), value.capacity() * sizeof(T));
    for (std::size_t k = 0; k < n; ++k) value.push_back(ValueAt<T>(track.values.data() + k * comps));
    s = c->SetKeys(track.ticks, std::move(value));
  }
  if (!s) return Error{track.origin + ": " + s.error().message};
  return c;
}

/// Gives c to its place (the setter's answer, 1 on success) or reports the refusal.
template <class Controller, class Install>
Status Give(Result<std::unique_ptr<Controller>> made, const Track& track, Install install) {
  // A failed MakeController passes through here, so callers check a single Status for both making
  // and installing.
  if (!made) return made.error();
  std::unique_ptr<Controller> c = std::move(*made);
  // On a refusal c still owns the controller and deletes it on return; ownership is let go only
  // after the setter has answered 1.
  if (install(c.get()) != 1) return Error{track.origin + ": the host refused the track"};
  c.release(); // owned by its holder now
  return {};
}

// Cameras are handled apart in BuildScene; a kind that is neither mesh nor light becomes a helper.
SClass_ID PlainClass(NodeKind kind) {
  switch (kind) {
  case NodeKind::Mesh: return GEOMOBJECT_CLASS_ID;
  case NodeKind::Light: return LIGHT_CLASS_ID;
  default: return HELPER_CLASS_ID;
  }
}

} // namespace

Status BuildScene(const SceneDescription& d, runtime::Scene& scene) {
  // The scene runs at the whole host rate, 30 for 30000/1001; the ticks in the tracks are already
  // conformed to it.
  if (base::Status s = scene.SetFrameRate(d.framesPerSecond.HostRate()); !s) return Error{s.error().message};
  std::vector<runtime::Node*> nodes;
  // Indexed like d.cameras and filled as camera nodes are met, so a Fov track's camera must belong
  // to some node.
  std::vector<runtime::Camera*> cameras(d.cameras.size(), nullptr);
  nodes.reserve(d.nodes.size());
  for (const NodeDescription& nd : d.nodes) {
    // A parent must come before its children in d.nodes, since its pointer is looked up among the
    // nodes made so far; a negative index means no parent.
    runtime::Node* parent = nd.parent >= 0 ? nodes[static_cast<std::size_t>(nd.parent)] : nullptr;
    runtime::Node* node = scene.CreateNode(parent, nd.name);
    node->Transform()->SetValue(0, nd.translation, nd.rotation, nd.scale, false);
    if (nd.kind == NodeKind::Camera) {
      const CameraDescription& cd = d.cameras[static_cast<std::size_t>(nd.camera)];
      auto* camera = new runtime::Camera(&scene, 0);
      camera->SetFov(0, cd.fov);
      camera->SetTargetDistance(0, cd.targetDistance);
      node->AttachObject(camera);
      cameras[static_cast<std::size_t>(nd.camera)] = camera;
    } else {
      node->AttachObject(new runtime::PlainObject(PlainClass(nd.kind)));
    }
    // Pushed once per description, in order, so that nodes[i] matches d.nodes[i] for parent and
    // track indices alike.
    nodes.push_back(node);
  }
  for (const Track& t : d.tracks) {
    Status s;
    if (t.target == TrackTarget::Fov) {
      runtime::Camera* camera = cameras[static_cast<std::size_t>(t.camera)];
      s = Give(MakeController<runtime::SampledFloatController>(t, d.cameras[static_cast<std::size_t>(t.camera)].fov), t,
               [&](Controller* c) { return camera->SetFovController(c); });
    } else {
      const NodeDescription& nd = d.nodes[static_cast<std::size_t>(t.node)];
      runtime::TransformController* tm = nodes[static_cast<std::size_t>(t.node)]->Transform();
      switch (t.target) {
      case TrackTarget::Translation:
        s = Give(MakeController<runtime::SampledPositionController>(t, nd.translation), t,
                 [&](Controller* c) { return tm->SetPositionController(c); });
        break;
      case TrackTarget::Rotation:
        s = Give(MakeController<runtime::SampledRotationController>(t, nd.rotation), t,
                 [&](Controller* c) { return tm->SetRotationController(c); });
        break;
      // Any target other than Fov, Translation and Rotation is taken as scale.
      default:
        s = Give(MakeController<runtime::SampledScaleController>(t, nd.scale), t,
                 [&](Controller* c) { return tm->SetScaleController(c); });
        break;
      }
    }
    if (!s) return s;
  }
  if (base::Status s = scene.SetAnimRange(d.animationRange); !s) return Error{s.error().message};
  return {};
}

} // namespace scene
