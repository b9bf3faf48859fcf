// The key tracks of an imported camera: one position, rotation, field-of-view and target-distance
// key per record of ScriptImporter::keys.
#include "geometry/KeyOrientation.h"
#include "host/sdk/Globals.h"
#include "plugin/TolvarinIn.h"

namespace {


/// Where a transform controller keeps one kind of sub-controller, and the keyed class it needs.
struct SubControllerSlot {
  Controller* (Controller::*get)();
  int (Controller::*set)(Controller*);
  SClass_ID superClassId;
  Class_ID classId;
};

constexpr SubControllerSlot kPositionSlot{&Controller::GetPositionController, &Controller::SetPositionController,
                                          CTRL_POSITION_CLASS_ID, TCB_POSITION_CLASS_ID};
constexpr SubControllerSlot kRotationSlot{&Controller::GetRotationController, &Controller::SetRotationController,
                                          CTRL_ROTATION_CLASS_ID, TCB_ROTATION_CLASS_ID};

/// The key interface of transform's sub-controller in slot, after replacing a sub-controller of
/// another class by a new keyed one. A replacement that the transform refuses is discarded at
/// once; when the host makes none, the node's own sub-controller takes the keys. Null when there
/// is no sub-controller or it has no key interface.
KeyInterface* KeyedSubController(Controller* transform, HostInterface* host, const SubControllerSlot& slot) {
  if (transform == nullptr) return nullptr;
  Controller* current = (transform->*slot.get)();
  if (current == nullptr) return nullptr;
  if (!(current->GetClassId() == slot.classId)) {
    Controller* replacement = host->CreateInstance(slot.superClassId, slot.classId);
    if (replacement != nullptr && (transform->*slot.set)(replacement) == 0) replacement->DeleteThis();
    current = (transform->*slot.get)();
    if (current == nullptr) return nullptr;
  }
  return current->GetKeyInterface();
}

/// Replaces the keys of track by one key per record: time frame x ticks per frame, every TCB
/// parameter 0, the value from setValue(record, key). The times are in order already, so the one
/// sort at the end costs a pass.
template <class SetValue>
void FillTrack(KeyInterface& track, const Tab<CameraKeyRecord>& records, SetValue setValue) {
  const int ticksPerFrame = GetTicksPerFrame();
  const int count = records.Count();
  track.SetNumKeys(count);
  TcbKey key;
  for (int i = 0; i < count; ++i) {
    const CameraKeyRecord& record = records[i];
    key.time = record.frame * ticksPerFrame;
    setValue(record, key);
    track.SetKey(i, key);
  }
  track.SortKeys();
}

/// A new keyed float track with one key per record, value(record), handed to camera by attach.
/// 0 when the host makes no controller, it has no keys, or the camera refuses it; the controller
/// is discarded then.
template <class Value>
int BuildCameraFloatTrack(const Tab<CameraKeyRecord>& records, CameraObject* camera, HostInterface* host,
                          int (CameraObject::*attach)(Controller*), Value value) {
  Controller* track = host->CreateInstance(CTRL_FLOAT_CLASS_ID, TCB_FLOAT_CLASS_ID);
  if (track == nullptr) return 0;
  KeyInterface* keys = track->GetKeyInterface();
  if (keys == nullptr) {
    track->DeleteThis();
    return 0;
  }
  FillTrack(*keys, records, [&](const CameraKeyRecord& record, TcbKey& key) { key.value = value(record); });
  if ((camera->*attach)(track) == 0) {
    track->DeleteThis();
    return 0;
  }
  return 1;
}

} // namespace

int ScriptImporter::BuildPositionKeys(Controller* transformController, HostInterface* host) {
  KeyInterface* track = KeyedSubController(transformController, host, kPositionSlot);
  if (track == nullptr) return 0;
  FillTrack(*track, keys, [](const CameraKeyRecord& record, TcbKey& key) { key.point = record.position; });
  return 1;
}

int ScriptImporter::BuildRotationKeys(Controller* transformController, HostInterface* host) {
  KeyInterface* track = KeyedSubController(transformController, host, kRotationSlot);
  if (track == nullptr) return 0;
  RelativeRotationKeys rotations;
  FillTrack(*track, keys, [&](const CameraKeyRecord& record, TcbKey& key) {
    key.rotation = rotations.Next(DirectionsOf(record));
  });
  return 1;
}

int ScriptImporter::BuildFovKeys(CameraObject* camera, HostInterface* host) {
  return BuildCameraFloatTrack(keys, camera, host, &CameraObject::SetFovController,
                               FieldOfView);
}

int ScriptImporter::BuildTargetDistanceKeys(CameraObject* camera, HostInterface* host) {
  return BuildCameraFloatTrack(keys, camera, host, &CameraObject::SetTargetDistanceController, TargetDistance);
}
