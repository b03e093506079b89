/*
 * Builds, multiplies, transposes, inverts and projects the row-major matrices of Matrix.h, and
 * applies them to row vectors. Inversion first takes the determinant by cofactor expansion, using
 * Det3x3 on minors held in double. InverseFactor turns that determinant into a reciprocal, and the
 * matrix is then replaced by its adjugate scaled by that reciprocal. When no usable reciprocal
 * exists, the matrix becomes the identity instead. Rotations are built once as a 3x3 and copied
 * into a 4x4 identity, and both projection builders start from a fully reset matrix.
 */
#include "engine/math/Matrix.h"

#include <cmath>

#include "engine/math/Scalar.h"

TMat4 Mat4CreateScale(const TVec3& s) {
  TMat4 M = Mat4Identity;
  M.m[0][0] = s.x;
  M.m[1][1] = s.y;
  M.m[2][2] = s.z;
  return M;
}

TMat4 Mat4CreateTranslation(const TVec3& t) {
  TMat4 M = Mat4Identity;
  M.SetTranslation(t);
  return M;
}

// The products below are computed into a local and stored once, so a result that shares
// storage with an argument still comes out right; the copy costs nothing next to the product.

void Mat4Multiply(const TMat4& A, const TMat4& B, TMat4& C) {
  TMat4 t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      t.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j] + A.m[i][3] * B.m[3][j];
  C = t;
}

void Mat4MultiplySafe(const TMat4& A, const TMat4& B, TMat4& C) { Mat4Multiply(A, B, C); }

void Mat3Multiply(const TMat3& A, const TMat3& B, TMat3& C) {
  TMat3 t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j];
  C = t;
}

void Vec4Transform(const TVec4& v, const TMat4& M, TVec4& r) {
  TVec4 t;
  for (int j = 0; j < 4; ++j)
    t[j] = v.x * M.m[0][j] + v.y * M.m[1][j] + v.z * M.m[2][j] + v.w * M.m[3][j];
  r = t;
}

void Vec3MulMat3(const TVec3& v, const TMat3& M, TVec3& r) {
  TVec3 t;
  for (int j = 0; j < 3; ++j) t[j] = v.x * M.m[0][j] + v.y * M.m[1][j] + v.z * M.m[2][j];
  r = t;
}

void Vec3TransformNormal(const TVec3& v, const TMat4& M, TVec3& r) {
  TVec3 t;
  // Row 3 and column 3 of M are never read, so neither translation nor the w output plays any
  // part.
  for (int j = 0; j < 3; ++j) t[j] = v.x * M.m[0][j] + v.y * M.m[1][j] + v.z * M.m[2][j];
  r = t;
}

void Vec3TransformPoint(const TVec3& v, const TMat4& M, TVec3& r) {
  TVec3 t;
  // The implicit w of 1 adds row 3 once. Column 3, the output w, is not computed, so a projective
  // matrix gives an undivided result.
  for (int j = 0; j < 3; ++j) t[j] = v.x * M.m[0][j] + v.y * M.m[1][j] + v.z * M.m[2][j] + M.m[3][j];
  r = t;
}

void Mat3Transpose(TMat3& M) {
  // Starting j at i + 1 visits each off-diagonal pair once; looping over every j would swap each
  // pair twice and leave M unchanged.
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) std::swap(M.m[i][j], M.m[j][i]);
}

void Mat4Transpose(TMat4& M) {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) std::swap(M.m[i][j], M.m[j][i]);
}

void Mat3ScaleBy(TMat3& M, float s) {
  for (auto& row : M.m)
    for (float& e : row) e *= s;
}

void Mat4ScaleBy(TMat4& M, float s) {
  for (auto& row : M.m)
    for (float& e : row) e *= s;
}

// Expands along the first column: a1*(b2*c3 - b3*c2) - b1*(a2*c3 - a3*c2) + c1*(a2*b3 - a3*b2), so
// a1..a3 form the first row.
float Det3x3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3) {
  // Held in double, rounded once when stored.
  const double d = double(a1) * (double(b2) * c3 - double(b3) * c2) -
                   double(b1) * (double(a2) * c3 - double(a3) * c2) +
                   double(c1) * (double(a2) * b3 - double(a3) * b2);
  return float(d);
}

float Mat3Determinant(const TMat3& M) {
  const auto& m = M.m;
  return Det3x3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

namespace {

// The 3x3 minor of M without row r and column c.
float Minor4(const TMat4& M, int r, int c) {
  float v[9];
  int k = 0;
  // Exactly one row and one column are skipped, so k ends at 9 with the remaining elements in row
  // order.
  for (int i = 0; i < 4; ++i) {
    if (i == r) continue;
    for (int j = 0; j < 4; ++j) {
      if (j == c) continue;
      v[k++] = M.m[i][j];
    }
  }
  return Det3x3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

double Minor3(const TMat3& M, int r, int c) {
  double v[4];
  int k = 0;
  for (int i = 0; i < 3; ++i) {
    if (i == r) continue;
    for (int j = 0; j < 3; ++j) {
      if (j == c) continue;
      v[k++] = M.m[i][j];
    }
  }
  return v[0] * v[3] - v[1] * v[2];
}

// The reciprocal of a usable determinant, or 0 when the matrix must be treated as singular.
double InverseFactor(float det) {
  if (det == 0.0f || !std::isfinite(det)) return 0.0;
  // The reciprocal is formed in float, so a tiny nonzero determinant such as 1e-39 gives roughly
  // 1e39, which overflows to infinity; the function then returns 0.
  const float f = 1.0f / det;
  return std::isfinite(f) ? f : 0.0;
}

}  // namespace

float Mat4Determinant(const TMat4& M) {
  double d = 0.0;
  for (int c = 0; c < 4; ++c) {
    const double term = double(M.m[0][c]) * Minor4(M, 0, c);
    // Odd columns are negated, giving signs +, -, +, -. For the identity, only the column 0 term
    // is nonzero, so the result is 1 * 1.
    d += (c & 1) ? -term : term;
  }
  return float(d);
}

void Mat3Adjoint(TMat3& M) {
  // Storing cofactor (i, j) at [j][i] transposes while building. Writing into adj rather than M
  // keeps every minor reading the original elements.
  TMat3 adj;
  // adj[j][i] = cofactor(i, j)
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double cof = Minor3(M, i, j);
      adj.m[j][i] = float(((i + j) & 1) ? -cof : cof);
    }
  M = adj;
}

void Mat4Adjoint(TMat4& M) {
  TMat4 adj;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const float cof = Minor4(M, i, j);
      adj.m[j][i] = ((i + j) & 1) ? -cof : cof;
    }
  M = adj;
}

void Mat3Invert(TMat3& M) {
  const float f = float(InverseFactor(Mat3Determinant(M)));
  if (f == 0.0f) {
    M = Mat3Identity;
    return;
  }
  Mat3Adjoint(M);
  Mat3ScaleBy(M, f);
}

void Mat4Invert(TMat4& M) {
  const float f = float(InverseFactor(Mat4Determinant(M)));
  if (f == 0.0f) {
    M = Mat4Identity;
    return;
  }
  // The adjugate comes from the original elements before scaling. For example, diag(2, 4, 1, 1)
  // has det 8 and adjugate diag(4, 2, 8, 8); times 1/8 this gives diag(0.5, 0.25, 1, 1).
  Mat4Adjoint(M);
  Mat4ScaleBy(M, f);
}

void Mat3CreateRotation(const TVec3& axis, float angle, TMat3& M) {
  TVec3 n = axis;
  // Normalising a copy leaves the caller's axis untouched; a zero axis yields non-finite
  // components.
  Vec3Normalize(n);
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float t = 1.0f - c;
  const float x = n.x, y = n.y, z = n.z;
  M.m[0][0] = t * x * x + c;
  M.m[0][1] = t * x * y - z * s;
  M.m[0][2] = t * x * z + y * s;
  M.m[1][0] = t * x * y + z * s;
  M.m[1][1] = t * y * y + c;
  M.m[1][2] = t * y * z - x * s;
  M.m[2][0] = t * x * z - y * s;
  M.m[2][1] = t * y * z + x * s;
  M.m[2][2] = t * z * z + c;
}

void Mat4CreateRotation(const TVec3& axis, float angle, TMat4& M) {
  TMat3 r;
  Mat3CreateRotation(axis, angle, r);
  // Starting from the identity leaves the translation row zero and m[3][3] at 1.
  M = Mat4Identity;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M.m[i][j] = r.m[i][j];
}

void Mat3CreateRotation2D(float s, float c, TMat3& M) {
  // The row vector (1, 0, 0) times this matrix gives (c, s, 0).
  M = TMat3{{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

void Vec3RotateAround(TVec3& v, const TVec3& axis, float angle) {
  TMat3 r;
  Mat3CreateRotation(axis, angle, r);
  // Input and output are the same v, which Vec3MulMat3 allows because it forms the result in a
  // temporary.
  Vec3MulMat3(v, r, v);
}

void Mat4CreateOrtho(float left, float right, float bottom, float top, float zNear, float zFar, TMat4& M) {
  M = Mat4Identity;
  // With left -1 and right 3, m00 = 0.5 and m30 = -0.5, so x = -1 maps to -1 and x = 3 maps to 1.
  M.m[0][0] = 2.0f / (right - left);
  M.m[1][1] = 2.0f / (top - bottom);
  M.m[2][2] = 2.0f / (zFar - zNear);
  M.m[3][0] = -(right + left) / (right - left);
  M.m[3][1] = -(top + bottom) / (top - bottom);
  M.m[3][2] = -(zFar + zNear) / (zFar - zNear);
}

void Mat4CreatePerspective(float fovY, float aspect, float zNear, float zFar, TMat4& M) {
  // fovY is converted to radians and halved. For 90 degrees, cot(pi/4) = 1, so m00 = 1/aspect and
  // m11 = 1.
  const double f = CotanExt(DegToRadExt(fovY) / 2.0);
  // Zeroing first leaves m33 at 0. With m23 = -1, the output w is the negated input z.
  M = TMat4{};
  M.m[0][0] = float(f / aspect);
  M.m[1][1] = float(f);
  M.m[2][2] = (zNear + zFar) / (zNear - zFar);
  M.m[2][3] = -1.0f;
  M.m[3][2] = 2.0f * zFar * zNear / (zNear - zFar);
}
