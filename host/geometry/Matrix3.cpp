#include "host/geometry/Matrix3.h"

#include <cmath>

namespace {

// The elementary rotations act on one row vector at a time; each returns r * R(angle) for the
// rotation given by its cosine c and sine s.
Point3 TurnX(const Point3& r, float c, float s) { return {r.x, r.y * c - r.z * s, r.y * s + r.z * c}; }
Point3 TurnY(const Point3& r, float c, float s) { return {r.x * c + r.z * s, r.y, r.z * c - r.x * s}; }
Point3 TurnZ(const Point3& r, float c, float s) { return {r.x * c - r.y * s, r.x * s + r.y * c, r.z}; }

// Pre-rotation mixes two axis rows: (a, b) becomes (c a + s b, c b - s a).
void Mix(Point3& a, Point3& b, float c, float s) {
  const Point3 na = a * c + b * s;
  b = b * c - a * s;
  a = na;
}

} // namespace

void Matrix3::IdentityMatrix() { *this = Matrix3(); }

void Matrix3::RotateX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (Point3& r : rows) {
    r = TurnX(r, c, s);
  }
  flags &= ~ROT_IDENT;
}

void Matrix3::RotateY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (Point3& r : rows) {
    r = TurnY(r, c, s);
  }
  flags &= ~ROT_IDENT;
}

void Matrix3::RotateZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (Point3& r : rows) {
    r = TurnZ(r, c, s);
  }
  flags &= ~ROT_IDENT;
}

// R * M with R's rows for X (1,0,0), (0,c,s), (0,-s,c): row 1 becomes c row1 + s row2, row 2
// becomes -s row1 + c row2. Y and Z follow from their rows the same way. The translation stays.
void Matrix3::PreRotateX(float angle) {
  Mix(rows[1], rows[2], std::cos(angle), std::sin(angle));
  flags &= ~ROT_IDENT;
}

void Matrix3::PreRotateY(float angle) {
  Mix(rows[2], rows[0], std::cos(angle), std::sin(angle));
  flags &= ~ROT_IDENT;
}

void Matrix3::PreRotateZ(float angle) {
  Mix(rows[0], rows[1], std::cos(angle), std::sin(angle));
  flags &= ~ROT_IDENT;
}

void Matrix3::Scale(const Point3& s) {
  for (Point3& r : rows) {
    r = {r.x * s.x, r.y * s.y, r.z * s.z};
  }
  flags &= ~SCL_IDENT;
}

// Affine inverse: the upper 3x3 by cofactors, then the translation as -t * inverse(3x3).
Matrix3 Matrix3::Inverse() const {
  const Point3& a = rows[0];
  const Point3& b = rows[1];
  const Point3& c = rows[2];
  const Point3 bc = CrossProd(b, c);
  const float det = DotProd(a, bc);
  if (det == 0.0f || !std::isfinite(det)) {
    return Matrix3();
  }
  const Point3 ca = CrossProd(c, a);
  const Point3 ab = CrossProd(a, b);
  // The inverse's columns are bc, ca, ab over det, so its rows are their components.
  Matrix3 inv({bc.x / det, ca.x / det, ab.x / det}, {bc.y / det, ca.y / det, ab.y / det},
              {bc.z / det, ca.z / det, ab.z / det}, {});
  inv.rows[3] = -VectorTransform(inv, rows[3]);
  // The inverse of a diagonal 3x3 is diagonal, of an orthonormal one orthonormal, of a zero
  // translation zero: every flag carries over.
  inv.flags = flags;
  return inv;
}

bool Matrix3::operator==(const Matrix3& m) const {
  for (int i = 0; i < 4; ++i) {
    if (!(rows[i] == m.rows[i])) {
      return false;
    }
  }
  return true;
}

Matrix3 RotateXMatrix(float angle) {
  Matrix3 m;
  m.RotateX(angle);
  return m;
}

Matrix3 RotateYMatrix(float angle) {
  Matrix3 m;
  m.RotateY(angle);
  return m;
}

Matrix3 RotateZMatrix(float angle) {
  Matrix3 m;
  m.RotateZ(angle);
  return m;
}

Matrix3 TransMatrix(const Point3& p) {
  Matrix3 m;
  m.SetTrans(p);
  return m;
}

Matrix3 ScaleMatrix(const Point3& s) {
  Matrix3 m;
  m.Scale(s);
  return m;
}

Matrix3 RotateYPRMatrix(float yaw, float pitch, float roll) {
  Matrix3 m;
  m.RotateY(yaw);
  m.RotateX(-roll);
  m.RotateZ(pitch);
  return m;
}
