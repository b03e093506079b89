/*
 * Checks the matrix conventions. Vectors are rows multiplied on the left, with translation in row
 * 3. A positive rotation angle turns by minus that angle right-handed. A product applies its left
 * factor first, and outputs may share storage with inputs. Inversion gives identity for singular
 * or non-finite input. The projections map depth to -1..1.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "MathExpect.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// One rotation check: the axis, which need not be unit length, the angle in radians, a row vector
// and where it should land.
struct RotationCase {
  const char* name;
  TVec3 axis;
  float angle;
  TVec3 in;
  TVec3 expected;
};

// A positive angle turns a row vector clockwise about the axis (i.e. by -angle right-handed).
const RotationCase kRotationCases[] = {
    {"Z quarter", {0, 0, 1}, kPi / 2, {1, 0, 0}, {0, -1, 0}},
    {"Z 30 deg", {0, 0, 1}, kPi / 6, {1, 0, 0}, {std::cos(kPi / 6), -std::sin(kPi / 6), 0}},
    {"X quarter", {1, 0, 0}, kPi / 2, {0, 1, 0}, {0, 0, -1}},
    {"Y quarter", {0, 1, 0}, kPi / 2, {0, 0, 1}, {-1, 0, 0}},
    {"non-unit Z", {0, 0, 2}, kPi / 2, {1, 0, 0}, {0, -1, 0}},
    // -120 degrees about the diagonal maps x to z.
    {"non-unit diagonal", {3, 3, 3}, 2 * kPi / 3, {1, 0, 0}, {0, 0, 1}},
    {"negative angle", {0, 0, 1}, -kPi / 2, {1, 0, 0}, {0, 1, 0}},
};

TEST(Matrix, RotationTurnsRowVectorsByMinusAngle) {
  for (const auto& c : kRotationCases) {
    SCOPED_TRACE(c.name);
    TMat4 m4;
    Mat4CreateRotation(c.axis, c.angle, m4);
    // Three routes are checked against one expectation: the 4x4, the 3x3 and rotating the vector
    // in place.
    ExpectVec3Near(Vec3TransformPoint(c.in, m4), c.expected);
    TMat3 m3;
    Mat3CreateRotation(c.axis, c.angle, m3);
    TVec3 r;
    Vec3MulMat3(c.in, m3, r);
    ExpectVec3Near(r, c.expected);
    TVec3 v = c.in;
    Vec3RotateAround(v, c.axis, c.angle);
    ExpectVec3Near(v, c.expected);
    // The 4x4 has a plain last row and column.
    EXPECT_EQ(m4.m[3][3], 1.0f);
    EXPECT_EQ(m4.m[0][3], 0.0f);
    EXPECT_EQ(m4.m[3][0], 0.0f);
  }
}

TEST(Matrix, RotationAxisIsNormalised) {
  // Exact equality: scaling the axis by 2 must give bit-for-bit the same matrix.
  EXPECT_EQ(Mat4CreateRotation({0, 0, 2}, 0.7f), Mat4CreateRotation({0, 0, 1}, 0.7f));
}

TEST(Matrix, Rotation2DRows) {
  TMat3 m;
  Mat3CreateRotation2D(0.6f, 0.8f, m);
  // With zero tolerance, the first argument must sit at [0][1] and negated at [1][0], and the
  // second on the diagonal.
  ExpectMat3Near(m, TMat3{{{0.8f, 0.6f, 0}, {-0.6f, 0.8f, 0}, {0, 0, 1}}}, 0.0f);
}

TEST(Matrix, ProductAppliesLeftFactorFirst) {
  const TMat4 A = GeneralMat4();
  TMat4 B;
  Mat4CreateRotation({1, -2, 0.5f}, 0.9f, B);
  B.SetTranslation({-1, 2, 3});
  const TVec4 p{0.3f, -1.2f, 2.5f, 1.0f};

  TVec4 pa, pab, pAB;
  Vec4Transform(p, A, pa);
  Vec4Transform(pa, B, pab);
  Vec4Transform(p, Mat4Multiply(A, B), pAB);
  // Transforming by A and then by B must match one transform by A*B.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(pab[i], pAB[i], 1e-4f) << i;

  // Translation is in row 3: a point moves, a direction does not.
  const TMat4 T = Mat4CreateTranslation({5, 6, 7});
  ExpectVec3Near(Vec3TransformPoint({1, 1, 1}, T), {6, 7, 8}, 0.0f);
  // The normal transform ignores row 3, so (1,1,1) stays put.
  ExpectVec3Near(Vec3TransformNormal({1, 1, 1}, T), {1, 1, 1}, 0.0f);
}

TEST(Matrix, IdentityAndSafeProduct) {
  const TMat4 A = GeneralMat4();
  EXPECT_EQ(Mat4Multiply(A, Mat4Identity), A);
  EXPECT_EQ(Mat4Multiply(Mat4Identity, A), A);
  TMat4 B;
  Mat4CreateRotation({0, 1, 1}, 0.3f, B);
  TMat4 separate;
  Mat4Multiply(A, B, separate);
  TMat4 aliasedLeft = A;
  // Both aliasing orders of the safe product must give the same result as separate storage.
  Mat4MultiplySafe(aliasedLeft, B, aliasedLeft);
  EXPECT_EQ(aliasedLeft, separate);
  TMat4 aliasedRight = B;
  Mat4MultiplySafe(A, aliasedRight, aliasedRight);
  EXPECT_EQ(aliasedRight, separate);

  const TMat3 m3{{{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}};
  EXPECT_EQ(Mat3Multiply(m3, Mat3Identity), m3);
}

TEST(Matrix, ResultsMayShareStorageWithAnArgument) {
  const TMat4 A = GeneralMat4();
  TMat4 B;
  Mat4CreateRotation({2, -1, 1}, 0.4f, B);
  B.SetTranslation({1, 2, 3});
  const TMat4 expected = Mat4Multiply(A, B);
  TMat4 left = A;
  Mat4Multiply(left, B, left);
  EXPECT_EQ(left, expected);
  TMat4 right = B;
  Mat4Multiply(A, right, right);
  EXPECT_EQ(right, expected);
  TMat4 square = A;
  // The plain product must also tolerate its output being both inputs.
  Mat4Multiply(square, square, square);
  EXPECT_EQ(square, Mat4Multiply(A, A));

  const TMat3 m3{{{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}};
  TMat3 s3 = m3;
  Mat3Multiply(s3, s3, s3);
  EXPECT_EQ(s3, Mat3Multiply(m3, m3));

  const TVec4 v4{0.5f, -1, 2, 1};
  TVec4 r4, same4 = v4;
  Vec4Transform(v4, B, r4);
  Vec4Transform(same4, B, same4);
  // In-place vector transforms must match the ones written to separate storage.
  EXPECT_EQ(same4, r4);

  const TVec3 v{0.5f, -1, 2};
  TVec3 r, same = v;
  Vec3MulMat3(v, m3, r);
  Vec3MulMat3(same, m3, same);
  EXPECT_EQ(same, r);
  same = v;
  Vec3TransformNormal(same, B, same);
  EXPECT_EQ(same, Vec3TransformNormal(v, B));
  same = v;
  Vec3TransformPoint(same, B, same);
  EXPECT_EQ(same, Vec3TransformPoint(v, B));
}

TEST(Matrix, InvertRotationWithTranslationRoundTrips) {
  TMat4 M;
  Mat4CreateRotation({1, 2, 3}, 1.1f, M);
  M.SetTranslation({10, -4, 2.5f});
  TMat4 inv = M;
  Mat4Invert(inv);
  ExpectMat4Near(Mat4Multiply(M, inv), Mat4Identity);
  const TVec3 points[] = {{0, 0, 0}, {1, -2, 3}, {-7.5f, 0.25f, 100}};
  // The looser 1e-4 allows for rounding at coordinates up to 100 after translating by 10.
  for (const auto& p : points) ExpectVec3Near(Vec3TransformPoint(Vec3TransformPoint(p, M), inv), p, 1e-4f);

  TMat3 r;
  Mat3CreateRotation({1, 2, 3}, 1.1f, r);
  TMat3 rinv = r;
  Mat3Invert(rinv);
  // A rotation's inverse is its transpose.
  TMat3 rt = r;
  Mat3Transpose(rt);
  ExpectMat3Near(rinv, rt);
}

TEST(Matrix, AdjugateTimesMatrixIsDeterminantTimesIdentity) {
  const TMat4 G = GeneralMat4();
  const float det = Mat4Determinant(G);
  EXPECT_FLOAT_EQ(det, -17.75f);  // expanded by hand along row 0
  TMat4 adj = G;
  // The adjugate satisfies G*adj = adj*G = det*I, so this checks it without needing an inverse.
  Mat4Adjoint(adj);
  TMat4 expected = Mat4Identity;
  Mat4ScaleBy(expected, det);
  ExpectMat4Near(Mat4Multiply(G, adj), expected, 1e-3f);
  ExpectMat4Near(Mat4Multiply(adj, G), expected, 1e-3f);

  const TMat3 g3{{{2, -1, 0.5f}, {0, 3, 1}, {1, 0, -2}}};
  const float det3 = Mat3Determinant(g3);
  // Expanding g3 along row 0 gives 2*(-6) + 1*(-1) + 0.5*(-3) = -14.5.
  EXPECT_FLOAT_EQ(det3, -14.5f);
  // Det3x3 takes the nine elements row by row.
  EXPECT_FLOAT_EQ(Det3x3(2, -1, 0.5f, 0, 3, 1, 1, 0, -2), det3);
  TMat3 adj3 = g3;
  Mat3Adjoint(adj3);
  TMat3 expected3 = Mat3Identity;
  Mat3ScaleBy(expected3, det3);
  ExpectMat3Near(Mat3Multiply(g3, adj3), expected3, 1e-4f);
  TMat3 inv3 = g3;
  Mat3Invert(inv3);
  ExpectMat3Near(Mat3Multiply(g3, inv3), Mat3Identity);
}

TEST(Matrix, SingularOrNonFiniteInvertsToIdentity) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each case fails the inversion in a different way, and each must fall back to identity.
  const TMat4 cases[] = {
      TMat4{},                                    // zero determinant
      Mat4CreateScale({1, 0, 1}),                 // flattened
      Mat4CreateScale({1e-20f, 1e-20f, 1e-20f}),  // determinant underflows to 0
      Mat4CreateScale({1e-13f, 1e-13f, 1e-13f}),  // determinant 1e-39: its reciprocal overflows
      Mat4CreateScale({nan, 1, 1}),
      Mat4CreateScale({inf, 1, 1}),
  };
  for (const auto& c : cases) {
    TMat4 m = c;
    Mat4Invert(m);
    EXPECT_EQ(m, Mat4Identity);
  }
  TMat3 m3{};
  Mat3Invert(m3);
  EXPECT_EQ(m3, Mat3Identity);
  TMat3 n3 = Mat3Identity;
  n3.m[1][1] = nan;
  Mat3Invert(n3);
  EXPECT_EQ(n3, Mat3Identity);
}

TEST(Matrix, TransposeAndScale) {
  TMat4 m = GeneralMat4();
  Mat4Transpose(m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], GeneralMat4().m[j][i]);
  Mat4ScaleBy(m, 2);
  // After the transpose, [3][0] holds the original [0][3] of 0.25, which doubles to 0.5.
  EXPECT_EQ(m.m[3][0], 0.5f);
  EXPECT_EQ(Mat4CreateScale({2, 3, 4}), (TMat4{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}}));
}

TEST(Matrix, OrthoHasPositiveZScale) {
  TMat4 m;
  Mat4CreateOrtho(-2, 6, -1, 3, 1, 11, m);
  // From the bounds: x scale 2/8 = 0.25 and y scale 2/4 = 0.5. The z scale is 2/10 = 0.2,
  // positive. The offsets are -(6-2)/8 = -0.5, -(3-1)/4 = -0.5 and -(11+1)/10 = -1.2.
  const TMat4 expected{{{0.25f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.2f, 0}, {-0.5f, -0.5f, -1.2f, 1}}};
  ExpectMat4Near(m, expected, 1e-6f);
  // zNear maps to -1 and zFar to +1.
  ExpectVec3Near(Vec3TransformPoint({-2, -1, 1}, m), {-1, -1, -1});
  ExpectVec3Near(Vec3TransformPoint({6, 3, 11}, m), {1, 1, 1});
}

TEST(Matrix, PerspectiveMatchesOpenGL) {
  TMat4 m;
  Mat4CreatePerspective(90, 2, 1, 3, m);
  // A field of view of 90 degrees gives a focal factor of 1, and aspect 2 halves it in x. Depth
  // gives (3+1)/(1-3) = -2 and 2*3*1/(1-3) = -3. The -1 at [2][3] makes w = -z.
  const TMat4 expected{{{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -1}, {0, 0, -3, 0}}};
  ExpectMat4Near(m, expected, 1e-6f);

  Mat4CreatePerspective(60, 1, 0.5f, 100, m);
  const float f = 1.0f / std::tan(kPi / 6);
  EXPECT_NEAR(m.m[0][0], f, 1e-5f);
  EXPECT_NEAR(m.m[1][1], f, 1e-5f);
  // A point on the near plane (looking down -z) projects to depth -1.
  TVec4 clip;
  // Here w is 0.5, so clip.z / w must come to exactly the near-plane depth of -1.
  Vec4Transform({0, 0, -0.5f, 1}, m, clip);
  EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-5f);
}

}  // namespace
