#pragma once
// Small image files built byte by byte for the reader tests, in a temporary folder.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/TempFolder_support.h"

// A bitmap with 24-bit rows padded to 4 bytes. rows[0] is the top row of the picture; the file
// stores the rows bottom-up, or top-down (negative height) when topDown.
std::string MakeBMP24(int width, int height, const std::vector<uint8_t>& bgrTopRowFirst, bool topDown = false);
// An 8-bit palette bitmap (palette of `colors` BGR0 entries), bottom-up.
std::string MakeBMP8(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& bgrPalette);
// A PNG or JPEG written by DevIL from RGB pixels (rows as DevIL takes them).
std::string MakeWithDevIL(const std::string& fileName, int width, int height, const std::vector<uint8_t>& rgb);

inline void PutLE(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
}
