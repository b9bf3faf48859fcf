#pragma once
#include <cmath>
#include <cstdint>

#include "host/geometry/Point3.h"

/// Flags word bits: which parts of a Matrix3 are known to be identity. Kept conservatively: an
/// operation that may change a part clears its bit; only IdentityMatrix() sets them.
inline constexpr std::uint32_t POS_IDENT = 1u;
inline constexpr std::uint32_t ROT_IDENT = 2u;
inline constexpr std::uint32_t SCL_IDENT = 4u;
inline constexpr std::uint32_t MAT_IDENT = POS_IDENT | ROT_IDENT | SCL_IDENT;

/// An affine transform of four rows: rows 0-2 the X, Y, Z axes, row 3 the translation.
/// Points are row vectors: p * M. A * B applies A first. Rotate* multiply on the right
/// (after the matrix), PreRotate* on the left (before it).
class Matrix3 {
public:
  /// The identity.
  Matrix3();
  Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3);

  /// Writable row access; clears the flags the row may change, since the write is not seen.
  Point3& operator[](int i) { flags &= ~RowFlags(i); return rows[i]; }
  const Point3& operator[](int i) const { return rows[i]; }
  Point3 GetRow(int i) const { return rows[i]; }
  void SetRow(int i, const Point3& p);
  Point3 GetTrans() const { return rows[3]; }
  void SetTrans(const Point3& p);
  std::uint32_t GetFlags() const { return flags; }

  /// Resets to the identity and sets every identity flag.
  void IdentityMatrix();
  /// M = M * R(angle), the elementary rotation about X (rows (1,0,0), (0,c,s), (0,-s,c)).
  void RotateX(float angle);
  /// M = M * R(angle) about Y (rows (c,0,-s), (0,1,0), (s,0,c)).
  void RotateY(float angle);
  /// M = M * R(angle) about Z (rows (c,s,0), (-s,c,0), (0,0,1)).
  void RotateZ(float angle);
  /// M = R(angle) * M, rotation about X applied before the matrix.
  void PreRotateX(float angle);
  void PreRotateY(float angle);
  void PreRotateZ(float angle);
  /// Adds p to the translation row.
  void Translate(const Point3& p);
  /// M = M * Scale(s): scales every row, translation included.
  void Scale(const Point3& s);

  /// The inverse of an invertible affine transform; a singular one gives the identity.
  Matrix3 Inverse() const;

  /// Composition: the left matrix acts first on a row vector.
  Matrix3 operator*(const Matrix3& m) const;
  Matrix3& operator*=(const Matrix3& m) { return *this = *this * m; }
  bool operator==(const Matrix3& m) const;

private:
  /// The flags a change of row i invalidates.
  static constexpr std::uint32_t RowFlags(int i) { return i == 3 ? POS_IDENT : ROT_IDENT | SCL_IDENT; }

  Point3 rows[4];
  std::uint32_t flags = MAT_IDENT;
};

// Flag meanings, kept by every operation: POS_IDENT, the translation is zero; ROT_IDENT, the
// upper 3x3 is diagonal (no rotation); SCL_IDENT, the upper 3x3 is orthonormal (no scale). All
// three together mean the identity. A cleared bit says nothing.

inline Matrix3::Matrix3()
    : rows{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}} {}

inline Matrix3::Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3)
    : rows{row0, row1, row2, row3}, flags(0) {}

inline void Matrix3::SetRow(int i, const Point3& p) {
  rows[i] = p;
  flags &= ~RowFlags(i);
}

inline void Matrix3::SetTrans(const Point3& p) { SetRow(3, p); }

inline void Matrix3::Translate(const Point3& p) {
  rows[3] += p;
  flags &= ~POS_IDENT;
}

/// p * M: rotation and scale rows, then the translation.
inline Point3 operator*(const Point3& p, const Matrix3& m) {
  return {p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + m[3].x,
          p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + m[3].y,
          p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + m[3].z};
}
/// The rotation part only (no translation): for directions.
inline Point3 VectorTransform(const Matrix3& m, const Point3& v) {
  return {v.x * m[0].x + v.y * m[1].x + v.z * m[2].x,
          v.x * m[0].y + v.y * m[1].y + v.z * m[2].y,
          v.x * m[0].z + v.y * m[1].z + v.z * m[2].z};
}

/// Identity, then RotateY(yaw), RotateX(-roll), RotateZ(pitch): Ry(yaw) * Rx(-roll) * Rz(pitch).
Matrix3 RotateYPRMatrix(float yaw, float pitch, float roll);
/// Right-handed rotation by angle about a unit axis: for axis Z it equals RotateZ(angle) of the identity.
Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle);
/// Elementary rotations and transforms as new matrices.
Matrix3 RotateXMatrix(float angle);
Matrix3 RotateYMatrix(float angle);
Matrix3 RotateZMatrix(float angle);
Matrix3 TransMatrix(const Point3& p);
Matrix3 ScaleMatrix(const Point3& s);

// Inline for the chain of an import's rotation keys, which calls them once or twice a key.

inline Matrix3 Matrix3::operator*(const Matrix3& m) const {
  Matrix3 r({}, {}, {}, {});
  for (int i = 0; i < 3; ++i) {
    r.rows[i] = VectorTransform(m, rows[i]);
  }
  r.rows[3] = rows[3] * m;
  // Diagonal times diagonal, orthonormal times orthonormal and zero translations stay so.
  r.flags = flags & m.flags;
  return r;
}

// Row-vector form of the right-handed rotation: c I - s [u]x + (1 - c) u u^T, the transpose of the
// column-vector rotation matrix. A constant angle has its sine and cosine computed by the compiler,
// correctly rounded; for the half turns the key orientation makes (angle kPiSingle) the C
// library's sinf and cosf give those very floats.
inline Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle) {
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  const float x = axis.x, y = axis.y, z = axis.z;
  Matrix3 m;
  m.SetRow(0, {t * x * x + c, t * x * y + s * z, t * x * z - s * y});
  m.SetRow(1, {t * x * y - s * z, t * y * y + c, t * y * z + s * x});
  m.SetRow(2, {t * x * z + s * y, t * y * z - s * x, t * z * z + c});
  return m;
}
