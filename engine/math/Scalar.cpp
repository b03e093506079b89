/*
 * Scalar conversions, powers and angle helpers. Each float-to-integer routine first produces an
 * integral double with trunc or nearbyint, then SaturateToInt maps NaN to 0 and clamps the value
 * to the target range.
 */
#include "engine/math/Scalar.h"

#include <cmath>
#include <limits>

namespace {

// Saturating conversion of an already integral value; NaN gives 0.
template <typename Int>
Int SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  // The bounds are exact in double for 32-bit ints; for 64-bit, max() rounds up to 2^63, so
  // >= catches the first value that does not fit.
  if (v >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  if (v <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  return Int(v);
}

}  // namespace

double Log10Ext(double x) { return std::log2(x) * std::log10(2.0); }

float IntPowerSingle(float base, int exponent) {
  // Magnitude as unsigned so INT_MIN does not overflow.
  unsigned n = exponent < 0 ? 0u - unsigned(exponent) : unsigned(exponent);
  double result = 1.0;
  double square = base;
  while (n != 0) {
    // For exponent 5 (binary 101), result picks up base, then base^4 after two squarings, giving
    // base^5. Products stay in double until the final rounding.
    if (n & 1u) result *= square;
    square *= square;
    n >>= 1;
  }
  // A negative exponent takes the reciprocal of the positive power: base 2 with exponent -3 gives
  // 0.125.
  return float(exponent < 0 ? 1.0 / result : result);
}

double DegToRadExt(double deg) { return deg * (Pi / 180.0); }
double RadToDegExt(double rad) { return rad * (180.0 / Pi); }
float DegToRadSingle(float deg) { return deg * DegToRadFactor; }
float RadToDegSingle(float rad) { return rad * RadToDegFactor; }

void SinCosSingle(float angle, float& sine, float& cosine) {
  sine = std::sin(angle);
  cosine = std::cos(angle);
}

float ArcCosSingle(float x) {
  if (std::isnan(x)) return x;
  const double c = x < -1.0f ? -1.0 : (x > 1.0f ? 1.0 : double(x));
  // sqrt(1 - c*c) is never negative, so atan2 lands in [0, pi].
  return float(std::atan2(std::sqrt(1.0 - c * c), c));
}

double CotanExt(double x) { return 1.0 / std::tan(x); }

int32_t TruncSingle(float x) { return SaturateToInt<int32_t>(std::trunc(double(x))); }

float FracSingle(float x) { return x - std::trunc(x); }

int32_t CeilSingle(float x) {
  const int32_t t = TruncSingle(x);
  // 2.3 gives 3. For -2.3, t = -2 and the difference is negative, so the result stays -2. The max
  // test stops t + 1 from overflowing after saturation.
  if (double(x) - t > 0.0 && t != std::numeric_limits<int32_t>::max()) return t + 1;
  return t;
}

// nearbyint follows the current rounding mode, which by default rounds ties to even: 2.5 gives 2
// and 3.5 gives 4.
int32_t RoundSingle(float x) { return SaturateToInt<int32_t>(std::nearbyint(double(x))); }

int64_t RoundInt64(double x) { return SaturateToInt<int64_t>(std::nearbyint(x)); }

int SignSingle(float x) { return x < 0.0f ? -1 : (x > 0.0f ? 1 : 0); }

bool FloatIsBetween(float x, float a, float b) {
  // The order of a and b does not matter: the test swaps them when a > b.
  return a <= b ? (a <= x && x <= b) : (b <= x && x <= a);
}

float FloatClamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}
