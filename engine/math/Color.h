#pragma once
// Float colours and the integer colour values of data files and the GUI.
#include <cstdint>

#include "engine/math/Vector.h"

// r, g, b, a in 0..1.
struct TColorRGBA {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  float* Data() { return &r; }  // r, g, b, a are laid out contiguously for glColor4fv
  const float* Data() const { return &r; }
  friend bool operator==(const TColorRGBA&, const TColorRGBA&) = default;
};
static_assert(sizeof(TColorRGBA) == 4 * sizeof(float));

inline constexpr TColorRGBA ColorRGBAMake(float r, float g, float b, float a) { return {r, g, b, a}; }

// Integer colour: red in the low byte, then green, then blue (0x00BBGGRR). A value with the
// top byte 0xFF is a system colour whose low byte indexes the system colour table
// (clSystemColor | index); ColorToRGB resolves it.
using TColor = int32_t;
inline constexpr TColor clSystemColor = TColor(0xFF000000u);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;

// A system colour resolved to its 0x00BBGGRR value (a fixed table of the classic desktop
// defaults); any other value is returned unchanged.
TColor ColorToRGB(TColor color);

inline constexpr uint8_t GetRValue(TColor c) { return uint8_t(c & 0xFF); }
inline constexpr uint8_t GetGValue(TColor c) { return uint8_t((c >> 8) & 0xFF); }
inline constexpr uint8_t GetBValue(TColor c) { return uint8_t((c >> 16) & 0xFF); }
inline constexpr TColor RGBToColor(uint8_t r, uint8_t g, uint8_t b) { return TColor(r | (g << 8) | (b << 16)); }

// Integer colour from float r, g, b: each channel times 255, rounded half to even and clamped
// to 0..255 (NaN gives 0).
TColor Color3ToTColor(const TColorRGBA& c);
TColor Color3ToTColor(const TVec3& rgb);
// System colours resolved; r, g, b := byte / 255; a := alpha.
void TColorToColorRGBA(TColor color, TColorRGBA& c, float alpha);
inline TColorRGBA TColorToColorRGBA(TColor color, float alpha) { TColorRGBA c; TColorToColorRGBA(color, c, alpha); return c; }
