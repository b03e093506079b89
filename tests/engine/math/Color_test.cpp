#include <gtest/gtest.h>

#include <limits>

#include "engine/math/Color.h"

namespace {

struct ToIntCase {
  TColorRGBA c;
  int r, g, b;
};

TEST(Color, FloatToIntegerRoundsHalfToEvenAndClamps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ToIntCase cases[] = {
      {{1, 0.5f, 0, 1}, 255, 128, 0},  // 127.5 rounds to the even 128
      {{0.5f / 255 * 3, 0, 0, 0}, 2, 0, 0},  // 1.5 rounds to 2
      {{1.2f, 0, 0, 0}, 255, 0, 0},    // clamped, not wrapped to 50
      {{-0.3f, 2, nan, 0}, 0, 255, 0},
      {{0.2f, 0.4f, 0.6f, 0}, 51, 102, 153},
  };
  for (const auto& c : cases) {
    const TColor v = Color3ToTColor(c.c);
    EXPECT_EQ(v, RGBToColor(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b))) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(GetRValue(v), c.r);
  }
  EXPECT_EQ(Color3ToTColor(TVec3{0, 0, 1}), 0xFF0000);  // blue in the third byte
}

TEST(Color, IntegerToFloat) {
  TColorRGBA c;
  TColorToColorRGBA(0x00FF8000, c, 0.25f);  // r 0, g 128, b 255
  EXPECT_FLOAT_EQ(c.r, 0.0f);
  EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 1.0f);
  EXPECT_EQ(c.a, 0.25f);
  // System colours are resolved before conversion.
  const TColorRGBA face = TColorToColorRGBA(clBtnFace, 1);
  EXPECT_EQ(Color3ToTColor(face), ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  // Round trip of every byte value.
  for (int i = 0; i < 256; ++i) {
    const TColor v = RGBToColor(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    EXPECT_EQ(Color3ToTColor(TColorToColorRGBA(v, 1)), v);
  }
}

}  // namespace
