#pragma once
// Scalar helpers and angle constants.
//
// Every float-to-integer conversion here is defined for all inputs: NaN gives 0 and values
// outside the integer range saturate to its bounds.
#include <cstdint>

inline constexpr double Pi = 3.14159265358979323846;
// The degree/radian factors stored as singles (the *Single conversions use these).
inline constexpr float DegToRadFactor = float(Pi / 180.0);
inline constexpr float RadToDegFactor = float(180.0 / Pi);
// Tolerance of the matrix inversions (singularity is tested exactly).
inline constexpr float MathEpsilon = 0.0f;

// log2(x) * log10(2).
double Log10Ext(double x);
// base^exponent by repeated squaring; exponent 0 gives 1, a negative one 1 / base^|exponent|.
float IntPowerSingle(float base, int exponent);
double DegToRadExt(double deg);
double RadToDegExt(double rad);
float DegToRadSingle(float deg);
float RadToDegSingle(float rad);
// Both from one evaluation.
void SinCosSingle(float angle, float& sine, float& cosine);
// atan2(sqrt(1 - x^2), x) with x clamped to [-1, 1] first, so rounding just past 1 still gives
// 0 or pi; NaN stays NaN.
float ArcCosSingle(float x);
// 1 / tan(x).
double CotanExt(double x);
// Toward zero, to a 32-bit integer; NaN gives 0, out-of-range values saturate.
int32_t TruncSingle(float x);
// x - trunc(x), computed in floating point so it stays defined beyond the integer range
// (0 for huge values, NaN for NaN or infinities).
float FracSingle(float x);
// The smallest integer >= x (TruncSingle, plus 1 when there is a positive fraction), saturating.
int32_t CeilSingle(float x);
// Round to nearest, ties to even; NaN gives 0, out-of-range values saturate.
int32_t RoundSingle(float x);
int64_t RoundInt64(double x);
// -1 if x < 0, 1 if x > 0, else 0 (also for NaN).
int SignSingle(float x);
// x lies between a and b inclusive, whichever is larger.
bool FloatIsBetween(float x, float a, float b);
// min if value < min, max if value > max, else value.
float FloatClamp(float value, float min, float max);
