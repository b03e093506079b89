/*
 * Provides gtest helpers that compare vectors and matrices within a tolerance. Each component is
 * checked on its own, and matrix failures name the element's row and column. A fixed, invertible,
 * asymmetric 4x4 is shared by the matrix tests.
 */
#pragma once
// Tolerance checks for the math tests.
#include <gtest/gtest.h>

#include "engine/math/Math.h"

inline void ExpectVec3Near(const TVec3& actual, const TVec3& expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

inline void ExpectMat4Near(const TMat4& actual, const TMat4& expected, float tol = 1e-5f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tol) << "element [" << i << "][" << j << "]";
}

inline void ExpectMat3Near(const TMat3& actual, const TMat3& expected, float tol = 1e-5f) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tol) << "element [" << i << "][" << j << "]";
}

// A general (non-symmetric, non-orthogonal) invertible transform used by several tests.
inline TMat4 GeneralMat4() {
  // Its determinant is -17.75, which the matrix tests check exactly.
  return TMat4{{{2.0f, -1.0f, 0.5f, 0.25f}, {0.0f, 3.0f, 1.0f, -0.5f}, {1.0f, 0.0f, -2.0f, 0.75f}, {4.0f, -3.0f, 2.0f, 1.5f}}};
}
