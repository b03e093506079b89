#pragma once
// Vector value types and the routines on them.
//
// Conventions shared by every subsystem:
// - Single precision throughout; intermediate values may be wider, results are stored as float.
// - A vector is a row and multiplies a matrix from the left (see Matrix.h).
// - The world is Z-up; a camera looks along its local +Y axis with +Z up; boats point along +X.
// - Angles are radians unless a routine says degrees.
// - "out" arguments are plain references written by the routine; unless a routine says
//   otherwise, an out argument must not share storage with an input.
#include <bit>
#include <cmath>
#include <cstdint>

struct TVec2 {
  float x = 0.0f, y = 0.0f;

  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }
  friend bool operator==(const TVec2&, const TVec2&) = default;
};

struct TVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // Value comparison (0.0 == -0.0, NaN != NaN); Vec3Equal is the bitwise test.
  friend bool operator==(const TVec3&, const TVec3&) = default;
};

struct TVec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  friend bool operator==(const TVec4&, const TVec4&) = default;
};

// Unit axes and the zero vector.
inline constexpr TVec3 Vec3XAxis{1.0f, 0.0f, 0.0f};
inline constexpr TVec3 Vec3YAxis{0.0f, 1.0f, 0.0f};
inline constexpr TVec3 Vec3ZAxis{0.0f, 0.0f, 1.0f};
inline constexpr TVec3 Vec3Zero{0.0f, 0.0f, 0.0f};

// ---- Construction and copying -------------------------------------------------------------

inline constexpr TVec2 Vec2Make(float x, float y) { return {x, y}; }
inline constexpr TVec3 Vec3Make(float x, float y, float z) { return {x, y, z}; }
inline constexpr TVec4 Vec4Make(float x, float y, float z, float w) { return {x, y, z, w}; }
inline constexpr TVec4 Vec4FromVec3(const TVec3& v, float w) { return {v.x, v.y, v.z, w}; }
inline constexpr TVec3 Vec3FromVec4(const TVec4& v) { return {v.x, v.y, v.z}; }
inline void Vec3Copy(const TVec3& src, TVec3& dst) { dst = src; }

// ---- 3D arithmetic -------------------------------------------------------------------------

inline void Vec3Add(const TVec3& a, const TVec3& b, TVec3& r) { r = {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline TVec3 Vec3Add(const TVec3& a, const TVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline void Vec3AddScalar(const TVec3& v, TVec3& r, float s) { r = {v.x + s, v.y + s, v.z + s}; }
inline void Vec3AddTo(TVec3& a, const TVec3& b) { a.x += b.x; a.y += b.y; a.z += b.z; }
// Function and procedure forms of the same subtraction.
inline TVec3 Vec3Sub(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline void Vec3Sub(const TVec3& a, const TVec3& b, TVec3& r) { r = {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline void Vec3SubOut(const TVec3& a, const TVec3& b, TVec3& r) { r = {a.x - b.x, a.y - b.y, a.z - b.z}; }
// r.xyz := a - b; r.w is left as it was.
inline void Vec3SubToVec4(const TVec3& a, const TVec3& b, TVec4& r) { r.x = a.x - b.x; r.y = a.y - b.y; r.z = a.z - b.z; }
inline void Vec3SubFrom(TVec3& a, const TVec3& b) { a.x -= b.x; a.y -= b.y; a.z -= b.z; }
// s is read once before a changes, so it may be a component of a (or of b when b is a).
inline void Vec3AddScaledTo(TVec3& a, const TVec3& b, const float& s) {
  const float k = s;
  a.x += b.x * k;
  a.y += b.y * k;
  a.z += b.z * k;
}
inline void Vec3Scale(const TVec3& v, TVec3& r, float s) { r = {v.x * s, v.y * s, v.z * s}; }
inline TVec3 Vec3Scale(const TVec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline void Vec3ScaleBy(TVec3& v, float s) { v.x *= s; v.y *= s; v.z *= s; }
inline void Vec4ScaleBy(TVec4& v, float s) { v.x *= s; v.y *= s; v.z *= s; v.w *= s; }
inline void Vec3MulComponents(TVec3& a, const TVec3& b) { a.x *= b.x; a.y *= b.y; a.z *= b.z; }
// No zero test: a zero divisor gives non-finite components.
inline void Vec3DivScalar(const TVec3& v, TVec3& r, float s) { r = {v.x / s, v.y / s, v.z / s}; }
inline void Vec3Abs(TVec3& v) { v = {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline void Vec3Negate(TVec3& v) { v = {-v.x, -v.y, -v.z}; }

inline float FloatLerp(float A, float B, float T) { return A + (B - A) * T; }
inline void Vec3Lerp(const TVec3& a, const TVec3& b, TVec3& r, float t) {
  r = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
inline TVec3 Vec3Lerp(const TVec3& a, const TVec3& b, float t) { TVec3 r; Vec3Lerp(a, b, r, t); return r; }
inline void Vec4Lerp(const TVec4& a, const TVec4& b, TVec4& r, float t) {
  r = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// ---- 2D arithmetic (x and y only) ----------------------------------------------------------

inline void Vec2Add(const TVec2& a, const TVec2& b, TVec2& r) { r = {a.x + b.x, a.y + b.y}; }
inline TVec2 Vec2Add(const TVec2& a, const TVec2& b) { return {a.x + b.x, a.y + b.y}; }
inline void Vec2Sub(const TVec2& a, const TVec2& b, TVec2& r) { r = {a.x - b.x, a.y - b.y}; }
inline TVec2 Vec2Sub(const TVec2& a, const TVec2& b) { return {a.x - b.x, a.y - b.y}; }
inline void Vec2ScaleBy(TVec2& v, float s) { v.x *= s; v.y *= s; }
inline float Vec2Length(float x, float y) { return std::sqrt(x * x + y * y); }
inline float Vec2Length(const TVec2& v) { return Vec2Length(v.x, v.y); }
inline float Vec2LengthSq(float x, float y) { return x * x + y * y; }
inline float Vec2LengthSq(const TVec2& v) { return v.x * v.x + v.y * v.y; }
inline float Vec2Distance(const TVec2& a, const TVec2& b) { return Vec2Length(a.x - b.x, a.y - b.y); }
inline float Vec2Distance(const TVec3& a, const TVec3& b) { return Vec2Length(a.x - b.x, a.y - b.y); }

// ---- Products, lengths, distances, tests ---------------------------------------------------

inline float Vec3Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The xyz part of v4 dotted with v (w ignored).
inline float PlaneDotNormal(const TVec4& v4, const TVec3& v) { return v4.x * v.x + v4.y * v.y + v4.z * v.z; }

// Through a temporary, so r may be a or b.
inline void Vec3Cross(const TVec3& a, const TVec3& b, TVec3& r) {
  const TVec3 t{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  r = t;
}
inline TVec3 Vec3Cross(const TVec3& a, const TVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The same product for callers that name it as the direct-write form; it goes through a
// temporary as well, so an r that is a or b still gets the right result.
inline void Vec3CrossInto(const TVec3& a, const TVec3& b, TVec3& r) { Vec3Cross(a, b, r); }
inline void Vec3CrossToVec4(const TVec3& a, const TVec3& b, TVec4& r) {
  r = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

inline float Vec3LengthSq(const TVec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Vec3Length(const TVec3& v) { return std::sqrt(Vec3LengthSq(v)); }
// Square root of the sum of squares of values[0..highIndex].
inline float FloatArrayNorm(const float* values, int highIndex) {
  double sum = 0.0;
  for (int i = 0; i <= highIndex; ++i) sum += double(values[i]) * values[i];
  return float(std::sqrt(sum));
}
// No zero test: a zero vector becomes non-finite (callers that can meet one test first).
inline void Vec3Normalize(TVec3& v) { Vec3ScaleBy(v, 1.0f / Vec3Length(v)); }
inline void Vec3Normalized(const TVec3& v, TVec3& r) { Vec3DivScalar(v, r, Vec3Length(v)); }
inline TVec3 Vec3Normalized(const TVec3& v) { TVec3 r; Vec3Normalized(v, r); return r; }
inline float Vec3DistanceSq(const TVec3& a, const TVec3& b) { return Vec3LengthSq(Vec3Sub(a, b)); }
inline float Vec3Distance(const TVec3& a, const TVec3& b) { return Vec3Length(Vec3Sub(a, b)); }

// Bit-for-bit identity of every component: 0.0 and -0.0 differ, equal NaN patterns are equal.
inline bool Vec3Equal(const TVec3& a, const TVec3& b) {
  return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}
inline bool Vec4Equal(const TVec4& a, const TVec4& b) {
  return Vec3Equal({a.x, a.y, a.z}, {b.x, b.y, b.z}) &&
         std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w);
}
// All components compare equal to 0.0 (-0.0 counts as zero).
inline bool Vec3IsNull(const TVec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

inline bool Vec3IsFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Inside the box of half extents e centred at the origin, bounds inclusive.
inline bool Vec3InsideExtents(const TVec3& p, const TVec3& e) {
  return -e.x <= p.x && p.x <= e.x && -e.y <= p.y && p.y <= e.y && -e.z <= p.z && p.z <= e.z;
}

// Turns v by -angle about axis in the right-handed sense (the rotation matrix convention of
// Matrix.h applied to a row vector). Defined in Matrix.cpp.
void Vec3RotateAround(TVec3& v, const TVec3& axis, float angle);

// Heading of v in the XY plane: the angle from +Y growing toward +X, in [0, 2*pi)
// (or [0, 360) degrees when inDegrees); a value that rounds up to a full turn is 0. NaN when v
// has no XY part.
float VectorHeading(const TVec3& v, bool inDegrees);

// Convenience operators for callers that prefer expressions; same arithmetic as the routines.
inline TVec3 operator+(const TVec3& a, const TVec3& b) { return Vec3Add(a, b); }
inline TVec3 operator-(const TVec3& a, const TVec3& b) { return Vec3Sub(a, b); }
inline TVec3 operator-(const TVec3& v) { return {-v.x, -v.y, -v.z}; }
inline TVec3 operator*(const TVec3& v, float s) { return Vec3Scale(v, s); }
inline TVec3 operator*(float s, const TVec3& v) { return Vec3Scale(v, s); }
inline TVec3& operator+=(TVec3& a, const TVec3& b) { Vec3AddTo(a, b); return a; }
inline TVec3& operator-=(TVec3& a, const TVec3& b) { Vec3SubFrom(a, b); return a; }
inline TVec3& operator*=(TVec3& v, float s) { Vec3ScaleBy(v, s); return v; }
inline TVec2 operator+(const TVec2& a, const TVec2& b) { return Vec2Add(a, b); }
inline TVec2 operator-(const TVec2& a, const TVec2& b) { return Vec2Sub(a, b); }
inline TVec2 operator*(const TVec2& v, float s) { return {v.x * s, v.y * s}; }

// Tightly packed, so arrays of them can feed vertex arrays and glVertex*fv directly.
static_assert(sizeof(TVec2) == 2 * sizeof(float) && sizeof(TVec3) == 3 * sizeof(float) && sizeof(TVec4) == 4 * sizeof(float));
