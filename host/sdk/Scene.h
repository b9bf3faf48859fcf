#pragma once
// The scene as a plug-in sees it: nodes, the objects they show, and the contexts of an export
// or an import.
#include "host/geometry/Interval.h"
#include "host/geometry/Matrix3.h"
#include "host/sdk/Animatable.h"
#include "host/sdk/Controller.h"

/// What a node shows. GetSuperClassId() tells the kind: CAMERA_CLASS_ID for cameras.
class SceneObject : public Animatable {};

/// A camera. The field of view is horizontal, in radians.
class CameraObject : public SceneObject {
public:
  virtual float GetFov(TimeValue t) = 0;
  /// Sets the value at t: a key when animate mode is on and a track is attached, else the constant.
  virtual void SetFov(TimeValue t, float fov) = 0;
  virtual float GetTargetDistance(TimeValue t) = 0;
  virtual void SetTargetDistance(TimeValue t, float distance) = 0;
  /// Makes c (a float controller) the field-of-view track; the camera owns it from then on and
  /// discards the track it had. Returns 1, or 0 (caller keeps c) when c is not a float controller.
  virtual int SetFovController(Controller* c) = 0;
  /// As SetFovController, for the target-distance track.
  virtual int SetTargetDistanceController(Controller* c) = 0;
  /// Switches the camera on (1) or off (0) for the host's displays.
  virtual void EnableCamera(int enable) = 0;
};

/// A node of the scene: name, transform, the object it shows.
class SceneNode : public Animatable {
public:
  /// The object as it stands at t (hidden nodes too), or null for a node without one.
  virtual SceneObject* EvaluateObject(TimeValue t) = 0;
  virtual const char* GetName() = 0;
  /// Local transform times the parent's world transform, at t.
  virtual Matrix3 GetWorldTransform(TimeValue t) = 0;
  virtual Controller* GetTransformController() = 0;
};

/// Callback of ExportContext::EnumerateNodes.
class NodeEnumCallback {
public:
  virtual ~NodeEnumCallback() = default;
  /// Called once per node; 0 continues the enumeration, anything else ends it.
  virtual int VisitNode(SceneNode* node) = 0;
};

/// The scene handed to an export.
class ExportContext {
public:
  /// Presents every node of the scene in scene order (depth first, children in order). Returns 1
  /// when every node was visited, 0 when the callback ended it.
  virtual int EnumerateNodes(NodeEnumCallback* callback) = 0;

protected:
  ~ExportContext() = default;
};

/// A node made by an import, before and after it joins the scene.
class ImportNode {
public:
  /// Deleting a node that has not joined the scene discards it with its controllers and its
  /// attached object (unless that object was already discarded with DeleteThis). A node that
  /// joined the scene must not be deleted: the scene owns it.
  virtual ~ImportNode() = default;
  /// The node takes ownership of obj.
  virtual void AttachObject(SceneObject* obj) = 0;
  virtual void SetName(const char* name) = 0;
  /// Sets the local transform at t (through the transform controller: keys in animate mode,
  /// values otherwise).
  virtual void SetTransform(TimeValue t, const Matrix3& tm) = 0;
  virtual SceneNode* GetSceneNode() = 0;
};

/// The scene handed to an import.
class ImportContext {
public:
  /// A new node, owned by the caller until AddNodeToScene; null when none can be made.
  virtual ImportNode* CreateNode() = 0;
  /// A new camera object, owned by the caller until attached; null when none can be made.
  virtual CameraObject* CreateCameraObject(int type) = 0;
  /// The scene takes the node (a root node, last in scene order). Returns 1.
  virtual int AddNodeToScene(ImportNode* node) = 0;
  virtual Interval GetAnimRange() = 0;
  virtual void SetAnimRange(const Interval& range) = 0;
  virtual void RedrawViews() = 0;

protected:
  ~ImportContext() = default;
};
