#pragma once
// 3x3 and 4x4 matrices, stored row by row.
//
// A vector is a row and multiplies from the left: out[j] = sum_i v[i] * M[i][j]. A point p is
// transformed as (p, 1) * M, a direction with the upper-left 3x3 only. In a TMat4 rows 0..2 are
// the X, Y and Z axes and row 3 the translation, which is exactly the memory order
// glLoadMatrixf / glMultMatrixf take (pass Data()).
// Mat4Multiply(A, B) = A * B applies A first, then B; a node's world matrix is its local matrix
// times its parent's world matrix.
#include "engine/math/Vector.h"

struct TMat3 {
  float m[3][3] = {};

  float* Data() { return &m[0][0]; }
  const float* Data() const { return &m[0][0]; }
  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }
  friend bool operator==(const TMat3&, const TMat3&) = default;
};

struct TMat4 {
  float m[4][4] = {};

  float* Data() { return &m[0][0]; }
  const float* Data() const { return &m[0][0]; }
  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }
  // Row 3: the translation.
  TVec3 Translation() const { return {m[3][0], m[3][1], m[3][2]}; }
  void SetTranslation(const TVec3& t) { m[3][0] = t.x; m[3][1] = t.y; m[3][2] = t.z; }
  // Rows 0..2: the X, Y and Z axes.
  TVec3 Row(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
  void SetRow(int i, const TVec3& v) { m[i][0] = v.x; m[i][1] = v.y; m[i][2] = v.z; }
  friend bool operator==(const TMat4&, const TMat4&) = default;
};

inline constexpr TMat3 Mat3Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline constexpr TMat3 Mat3Zero{};
inline constexpr TMat4 Mat4Identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Identity with the diagonal (s.x, s.y, s.z, 1).
TMat4 Mat4CreateScale(const TVec3& s);
// Identity with t in the translation row.
TMat4 Mat4CreateTranslation(const TVec3& t);

// C := A * B. C may be A or B (the product is formed in a temporary).
void Mat4Multiply(const TMat4& A, const TMat4& B, TMat4& C);
// The same; kept for callers that update a matrix in place by name.
void Mat4MultiplySafe(const TMat4& A, const TMat4& B, TMat4& C);
inline TMat4 Mat4Multiply(const TMat4& A, const TMat4& B) { TMat4 C; Mat4Multiply(A, B, C); return C; }
// C := A * B for 3x3. C may be A or B.
void Mat3Multiply(const TMat3& A, const TMat3& B, TMat3& C);
inline TMat3 Mat3Multiply(const TMat3& A, const TMat3& B) { TMat3 C; Mat3Multiply(A, B, C); return C; }

// r := v * M (4 components). Results below may share storage with v.
void Vec4Transform(const TVec4& v, const TMat4& M, TVec4& r);
// r := v * M.
void Vec3MulMat3(const TVec3& v, const TMat3& M, TVec3& r);
inline TVec3 Vec3MulMat3(const TVec3& v, const TMat3& M) { TVec3 r; Vec3MulMat3(v, M, r); return r; }
// r := v * upper-left 3x3 of M (a direction: no translation).
void Vec3TransformNormal(const TVec3& v, const TMat4& M, TVec3& r);
// r := ((v, 1) * M).xyz (a point: the translation applies, w ignored).
void Vec3TransformPoint(const TVec3& v, const TMat4& M, TVec3& r);
inline TVec3 Vec3TransformPoint(const TVec3& v, const TMat4& M) { TVec3 r; Vec3TransformPoint(v, M, r); return r; }
inline TVec3 Vec3TransformNormal(const TVec3& v, const TMat4& M) { TVec3 r; Vec3TransformNormal(v, M, r); return r; }

void Mat3Transpose(TMat3& M);
void Mat4Transpose(TMat4& M);
void Mat3ScaleBy(TMat3& M, float s);
void Mat4ScaleBy(TMat4& M, float s);

// Determinant of the 3x3 matrix given row by row, rounded to single.
float Det3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3);
float Mat3Determinant(const TMat3& M);
// Cofactor expansion along row 0 with Det3x3 of the minors, rounded to single.
float Mat4Determinant(const TMat4& M);
// M := its classical adjugate (transpose of the cofactor matrix): M * adj(M) = det(M) * I.
void Mat3Adjoint(TMat3& M);
void Mat4Adjoint(TMat4& M);
// M := inverse of M. A singular matrix (determinant 0 or not finite, or a determinant so small
// that its reciprocal overflows) becomes the identity.
void Mat3Invert(TMat3& M);
void Mat4Invert(TMat4& M);

// Rotation about axis (normalised first, on a copy) by angle in radians. With row vectors the
// matrix turns a vector by -angle about the axis in the right-handed sense: for axis Z and a
// positive angle, (1, 0, 0) becomes (cos, -sin, 0). Rows:
//   (t*x*x + c, t*x*y - z*s, t*x*z + y*s), (t*x*y + z*s, t*y*y + c, t*y*z - x*s),
//   (t*x*z - y*s, t*y*z + x*s, t*z*z + c)    with c = cos, s = sin, t = 1 - c.
void Mat4CreateRotation(const TVec3& axis, float angle, TMat4& M);
void Mat3CreateRotation(const TVec3& axis, float angle, TMat3& M);
inline TMat4 Mat4CreateRotation(const TVec3& axis, float angle) { TMat4 M; Mat4CreateRotation(axis, angle, M); return M; }
inline TMat3 Mat3CreateRotation(const TVec3& axis, float angle) { TMat3 M; Mat3CreateRotation(axis, angle, M); return M; }
// Rows (c, s, 0), (-s, c, 0), (0, 0, 1) from a sine s and a cosine c.
void Mat3CreateRotation2D(float s, float c, TMat3& M);

// Orthographic projection. Unlike glOrtho the Z scale is +2 / (zFar - zNear); the water grid and
// shadow ranges rely on that sign.
void Mat4CreateOrtho(float left, float right, float bottom, float top, float zNear, float zFar, TMat4& M);
// The OpenGL perspective matrix in the row-vector layout; fovY in degrees.
void Mat4CreatePerspective(float fovY, float aspect, float zNear, float zFar, TMat4& M);

static_assert(sizeof(TMat3) == 9 * sizeof(float) && sizeof(TMat4) == 16 * sizeof(float));
