/*
 * Converts between packed 0x00BBGGRR colours and float colours, resolving system colours through a
 * fixed table of 31 entries before any channel is read.
 */
#include "engine/math/Color.h"

#include <cmath>
#include <iterator>

namespace {

// Classic desktop defaults for the system colour indices, as (r, g, b).
constexpr uint8_t kSystemColors[][3] = {
    {200, 200, 200}, {0, 0, 0},       {153, 180, 209}, {191, 205, 219}, {240, 240, 240},
    {255, 255, 255}, {100, 100, 100}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},
    {180, 180, 180}, {244, 247, 252}, {171, 171, 171}, {51, 153, 255},  {255, 255, 255},
    {240, 240, 240}, {160, 160, 160}, {109, 109, 109}, {0, 0, 0},       {67, 78, 84},
    {255, 255, 255}, {105, 105, 105}, {227, 227, 227}, {0, 0, 0},       {255, 255, 225},
    {0, 0, 0},       {0, 102, 204},   {185, 209, 234}, {215, 228, 242}, {51, 153, 255},
    {240, 240, 240},
};

// One channel: times 255, half to even, clamped (NaN gives 0).
uint8_t ChannelToByte(float v) {
  // Example: 0.5 gives 127.5, which rounds to the even 128; 1.2 gives 306, which clamps to 255.
  // NaN fails the comparison below and yields 0.
  const double scaled = std::nearbyint(double(v) * 255.0);
  if (!(scaled > 0.0)) return 0;
  if (scaled >= 255.0) return 255;
  return uint8_t(scaled);
}

}  // namespace

TColor ColorToRGB(TColor color) {
  // Only a top byte of exactly 0xFF marks a system colour; clNone and clDefault pass through
  // unchanged.
  if ((uint32_t(color) & 0xFF000000u) != uint32_t(clSystemColor)) return color;
  const uint32_t index = uint32_t(color) & 0xFFu;
  // An index past the table gives clBlack instead of reading out of bounds.
  if (index >= std::size(kSystemColors)) return clBlack;
  const auto& c = kSystemColors[index];
  return RGBToColor(c[0], c[1], c[2]);
}

TColor Color3ToTColor(const TColorRGBA& c) {
  return RGBToColor(ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b));
}

TColor Color3ToTColor(const TVec3& rgb) {
  return RGBToColor(ChannelToByte(rgb.x), ChannelToByte(rgb.y), ChannelToByte(rgb.z));
}

void TColorToColorRGBA(TColor color, TColorRGBA& c, float alpha) {
  const TColor rgb = ColorToRGB(color);
  // Channels come from the low three bytes only, so a top byte left on a non-system value does not
  // change r, g or b.
  c.r = GetRValue(rgb) / 255.0f;
  c.g = GetGValue(rgb) / 255.0f;
  c.b = GetBValue(rgb) / 255.0f;
  c.a = alpha;
}
