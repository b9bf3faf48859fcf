#pragma once
// The rotation columns of a .chan line: Euler angles in degrees about the file's fixed X axis
// first, then Y, then Z (for column vectors R = Rz(rz) * Ry(ry) * Rx(rx)), the order the
// interchange add-on of the reference 3D tool writes and reads by default. The file does not
// record its order: a file written in another order reads as a different rotation.
#include <array>
#include <cstddef>

namespace chan {

/// rx, ry, rz in degrees.
struct EulerDegrees {
  double x = 0.0, y = 0.0, z = 0.0;
};

/// A rotation as a Hamilton quaternion (x, y, z, w).
using Quaternion = std::array<double, 4>;

/// The unit quaternion of the angles.
Quaternion QuaternionFromEuler(const EulerDegrees& angles);

/// Angles of the unit quaternion q, chosen among the equivalent ones (the two solutions and
/// whole turns of each angle) to lie closest to previous, so that a flight's angles run on
/// without jumps of a turn that would spin an interpolating reader. At gimbal lock (ry = +-90
/// degrees) rz is taken as 0 before that choice.
EulerDegrees EulerFromQuaternion(const Quaternion& q, const EulerDegrees& previous);

/// EulerFromQuaternion in two steps: the angles of q alone (both solutions, or the one at gimbal
/// lock), which need no previous angles and so can be taken for many keys at once; then the
/// choice among them, which needs the angles chosen for the key before.
struct EulerCandidates {
  EulerDegrees first;
  EulerDegrees second;
  bool locked = false; ///< only first holds angles
};
EulerCandidates EulerCandidatesOf(const Quaternion& q);
/// What EulerFromQuaternion(q, previous) gives, from EulerCandidatesOf(q).
EulerDegrees NearestCandidate(const EulerCandidates& candidates, const EulerDegrees& previous);
/// NearestCandidate for keys in order, each after the one before (the first after previous):
/// each key's first becomes its choice. Returns the last choice (previous when count is 0).
EulerDegrees ChooseInOrder(EulerCandidates* keys, std::size_t count, EulerDegrees previous);

} // namespace chan
