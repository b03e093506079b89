#include "tools/assetgen/Island.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace island {

float SeaDepth(float offshore) {
  if (!(offshore > 0.0f)) return 0.0f;
  return float(double(kShelfDepth) * -std::expm1(-double(kBeachSlope) * double(offshore) / double(kShelfDepth)));
}

float GroundHeight(float xf, float yf) {
  const double x = xf, y = yf;
  const double r = std::sqrt(x * x + y * y);
  const double a = std::atan2(y, x);
  // The shore line wanders a little around a 70 m circle.
  const double shore = 70.0 + 5.0 * std::sin(3.0 * a + 0.7) + 3.0 * std::cos(5.0 * a + 1.3);
  const double s = shore - r;  // metres inland of the shore line
  double h;
  if (s < 0.0) {
    h = -double(SeaDepth(float(-s)));
  } else if (s < 14.0) {
    h = s * 0.1;  // the beach
  } else {
    h = 1.4 + 13.0 * (1.0 - std::exp(-(s - 14.0) / 18.0));
  }
  // Bumps inland only, so the beach line stays smooth.
  const double inland = std::clamp((s - 10.0) / 20.0, 0.0, 1.0);
  h += inland * (1.2 * std::sin(0.13 * x + 0.4) * std::cos(0.11 * y - 0.2) + 0.6 * std::sin(0.31 * x - 0.27 * y));
  return float(h);
}

namespace {

TVec3 OnCircle(double radius, double degrees, float z = 0.0f) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {float(radius * std::cos(a)), float(radius * std::sin(a)), z};
}

}  // namespace

std::vector<TPlacement> Gates() {
  std::vector<TPlacement> out;
  // Anticlockwise: at angle a the course heads along a + 90 degrees.
  const double angles[] = {20.0, 110.0, 200.0, 290.0};
  for (int i = 0; i < 4; ++i)
    out.push_back({"gate" + std::to_string(i + 1), OnCircle(kCourseRadius, angles[i]), float(std::fmod(angles[i] + 90.0, 360.0))});
  return out;
}

std::vector<TPlacement> Buoys() {
  std::vector<TPlacement> out;
  const double angles[] = {65.0, 155.0, 245.0, 335.0};
  int n = 0;
  for (double a : angles) {
    out.push_back({"buoy" + std::to_string(++n), OnCircle(kCourseRadius - 18.0, a), 0.0f});
    out.push_back({"buoy" + std::to_string(++n), OnCircle(kCourseRadius + 18.0, a), 0.0f});
  }
  return out;
}

std::vector<TPlacement> Props() {
  std::vector<TPlacement> out;
  auto ground = [](float x, float y) { return TVec3{x, y, GroundHeight(x, y)}; };
  out.push_back({"rock1", ground(40.0f, 35.0f), 10.0f});
  out.push_back({"rock2", ground(-30.0f, -45.0f), 70.0f});
  out.push_back({"rock3", ground(-50.0f, 20.0f), 200.0f});
  out.push_back({"rock4", {-95.0f, -60.0f, -1.5f}, 130.0f});  // awash off the south-west
  out.push_back({"palm1", ground(58.0f, 12.0f), 0.0f});
  out.push_back({"palm2", ground(55.0f, -16.0f), 40.0f});
  out.push_back({"palm3", ground(20.0f, 62.0f), 80.0f});
  out.push_back({"hut1", ground(48.0f, -4.0f), 180.0f});
  return out;
}

std::vector<TPlacement> StartSlots() {
  // Four craft abreast off the dock's end, pointing north towards the first gate.
  std::vector<TPlacement> out;
  for (int i = 0; i < 4; ++i)
    out.push_back({"start" + std::to_string(i + 1), {104.0f + 6.0f * float(i), -12.0f, 0.0f}, 90.0f});
  return out;
}

}  // namespace island
