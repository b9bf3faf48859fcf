#pragma once
// The rotations that carry a camera from one key's view and up directions to the next key's.

#include "geometry/CameraKeyRecord.h"
#include "host/geometry/Matrix3.h"
#include "host/geometry/Point3.h"
#include "host/geometry/Quat.h"

/// The camera's view direction before any key.
inline constexpr Point3 kRestView{0.0f, 0.0f, -1.0f};
/// The camera's up direction before any key.
inline constexpr Point3 kRestUp{0.0f, 1.0f, 0.0f};

/// The fallback axis for a half turn of the view: (y, -x, z) unless x and y are both within 1e-6
/// of zero, then (-z, y, x). Same length as v; the first form is perpendicular to v only when z = 0.
Point3 SwingAxis(const Point3& v);

/// The rotation that turns previousView (unit length) onto the record's view direction and then
/// the rotated previousUp onto the record's up direction. A pure rotation. A turn whose cosine is
/// within 1e-6 of 1 is left undone (up to 0.081 degrees). A reversed view turns half about
/// SwingAxis(view), or about the horizontal perpendicular (y, -x, 0) when SwingAxis is not
/// perpendicular to the view, so that the view is reached in every case. The up step turns about
/// the record's view direction by the angle between the two up directions seen along it, so that
/// it leaves the view where the view step put it, near a half turn too.
Matrix3 OrientFromPrevious(const CameraKeyRecord& record, Point3 previousView, Point3 previousUp);

/// A view and an up direction: a record's, or the previous ones an orientation starts from.
struct KeyDirections {
  Point3 view;
  Point3 up;
};

/// The record's ViewDirection and UpDirection.
KeyDirections DirectionsOf(const CameraKeyRecord& record);

/// OrientFromPrevious from the record's directions computed once: a caller that walks records
/// needs each record's directions again as the previous ones of the next.
Matrix3 OrientFromPrevious(const KeyDirections& record, const KeyDirections& previous);

/// The relative rotation keys of a run of records, one per record in order, as a TCB rotation
/// track accumulates them (orientation = Normalize(orientation * Quat(key)), from the identity).
/// Each key turns the orientation that the keys before it reach onto the record's directions,
/// not the previous record's directions: a turn below OrientFromPrevious's tolerance is then
/// left for a later key instead of being lost, and rounding does not add up, so the accumulated
/// orientation stays within the tolerance of every record however long the run. A record whose
/// directions equal the previous record's gets the identity key.
class RelativeRotationKeys {
public:
  /// The key of the next record.
  AngAxis Next(const KeyDirections& record);

private:
  Quat reached;
  KeyDirections last{kRestView, kRestUp};
  bool started = false;
};

/// The camera node's transform at time 0 from the first record: the orientation from the rest
/// directions, a quarter turn about X before it, and the record's position as translation.
Matrix3 InitialNodeTransform(const CameraKeyRecord& record);
