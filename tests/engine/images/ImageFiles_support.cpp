/*
 * Builds small image files as byte strings for the reader tests. The two bitmap builders share
 * BmpHeaders for the 14-byte file header and the 40-byte info header, then append palette entries
 * and rows padded to a multiple of four bytes. MakeWithDevIL saves the pixels through DevIL under
 * the given name and returns the bytes read back, so the file also stays on disk.
 */
#include "tests/engine/images/ImageFiles_support.h"

#include <IL/il.h>

#include "engine/resources/ImageCheck.h"
#include "platform/FileIO.h"

namespace {
std::string BmpHeaders(int width, int height, int bpp, uint32_t paletteBytes, uint32_t dataBytes, int colors) {
  std::string s = "BM";
  // Pixel data starts after both headers and the palette; for an 8-bit bitmap with three colours
  // that is 14 + 40 + 12 = 66, and the first field written is the whole file size, offset +
  // dataBytes.
  const uint32_t offset = 14 + 40 + paletteBytes;
  PutLE(s, offset + dataBytes, 4);
  PutLE(s, 0, 4);
  PutLE(s, offset, 4);
  PutLE(s, 40, 4);
  PutLE(s, uint32_t(width), 4);
  PutLE(s, uint32_t(height), 4);
  PutLE(s, 1, 2);
  PutLE(s, uint32_t(bpp), 2);
  PutLE(s, 0, 4);  // uncompressed
  PutLE(s, dataBytes, 4);
  PutLE(s, 2835, 4);
  PutLE(s, 2835, 4);
  PutLE(s, uint32_t(colors), 4);
  PutLE(s, 0, 4);
  return s;
}
}  // namespace

std::string MakeBMP24(int width, int height, const std::vector<uint8_t>& bgr, bool topDown) {
  // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, and (15 + 3) / 4 * 4 =
  // 16, so one zero byte follows each row.
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string s = BmpHeaders(width, topDown ? -height : height, 24, 0, uint32_t(stride * height), 0);
  for (int i = 0; i < height; ++i) {
    // A bottom-up file stores the picture's last row first; the caller's pixels are always top row
    // first, and the negative height passed above marks the top-down order.
    const int row = topDown ? i : height - 1 - i;
    std::string line(reinterpret_cast<const char*>(&bgr[size_t(row) * size_t(width) * 3]), size_t(width) * 3);
    line.resize(size_t(stride), '\0');
    s += line;
  }
  return s;
}

std::string MakeBMP8(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& bgrPalette) {
  const int stride = (width + 3) / 4 * 4;
  const int colors = int(bgrPalette.size() / 3);
  std::string s = BmpHeaders(width, height, 8, uint32_t(colors * 4), uint32_t(stride * height), colors);
  for (int c = 0; c < colors; ++c) {
    s.append(reinterpret_cast<const char*>(&bgrPalette[size_t(c) * 3]), 3);
    s += '\0';
  }
  for (int y = 0; y < height; ++y) {
    std::string line(reinterpret_cast<const char*>(&indices[size_t(y) * size_t(width)]), size_t(width));
    line.resize(size_t(stride), '\0');
    s += line;
  }
  return s;
}

std::string MakeWithDevIL(const std::string& fileName, int width, int height, const std::vector<uint8_t>& rgb) {
  InitDevIL();
  const ILuint id = ilGenImage();
  ilBindImage(id);
  ilTexImage(ILuint(width), ILuint(height), 1, 3, IL_RGB, IL_UNSIGNED_BYTE, const_cast<uint8_t*>(rgb.data()));
  ilEnable(IL_FILE_OVERWRITE);
  ilSaveImage(fileName.c_str());
  ilDeleteImage(id);
  std::string bytes;
  ReadWholeFile(fileName, bytes);
  return bytes;
}
