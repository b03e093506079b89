/*
 * Builds TGA and QTEX images as byte strings, with every multi-byte field little-endian, and
 * writes them to disk through WriteFileAtomically. The Encode functions only assemble bytes in
 * memory and check sizes with ENGINE_ASSERT. The Write functions hand their result to the file
 * layer unchanged.
 */
#include "engine/resources/ImageWriter.h"

#include "engine/resources/ImageFile.h"
#include "platform/Assert.h"
#include "platform/FileIO.h"

namespace {
// Appends the low 16 bits of v, low byte first. Higher bits are dropped, so 70000 (0x11170) writes
// 0x70 then 0x11.
void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
// A 32-bit little-endian write made of two halves, low half first: 256 gives the bytes 00 01 00
// 00.
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
}  // namespace

std::string EncodeTGA(int width, int height, int depth, const std::vector<uint8_t>& pixels, const std::string& id) {
  ENGINE_ASSERT(depth == 8 || depth == 24 || depth == 32);
  ENGINE_ASSERT(id.size() < 256);
  // Bytes per pixel are depth/8, so a 2x3 image of depth 24 needs 18 bytes. Bytes in pixels beyond
  // count are not written.
  const size_t count = size_t(width) * size_t(height) * size_t(depth / 8);
  ENGINE_ASSERT(pixels.size() >= count);
  std::string s;
  // The ID length byte; the assert above keeps it below 256, so one char holds it.
  s += char(id.size());
  s += char(0);                      // no colour map
  s += char(depth == 8 ? 3 : 2);     // grey or true colour, uncompressed
  s.append(5, char(0));              // colour-map fields: no palette
  Put16(s, 0);                       // x origin
  Put16(s, 0);                       // y origin
  Put16(s, uint32_t(width));
  Put16(s, uint32_t(height));
  s += char(depth);
  // In the image descriptor byte, the low bits give the alpha bits per pixel and the origin bits
  // stay 0, so rows go out in the order given.
  s += char(depth == 32 ? 8 : 0);    // alpha bits
  s += id;
  s.append(reinterpret_cast<const char*>(pixels.data()), count);
  return s;
}

std::string EncodeQTEX(const TImageFileData& image) {
  // imageCount multiplies in, so the pixel blocks of all images follow the header as one run.
  const size_t count = size_t(image.width) * size_t(image.height) * size_t(image.pixelCode) * size_t(image.imageCount);
  ENGINE_ASSERT(image.pixels.size() >= count);
  std::string s;
  Put32(s, 0xAAAAAAAAu);
  Put32(s, 256);
  Put32(s, uint32_t(image.width));
  Put32(s, uint32_t(image.height));
  Put32(s, uint32_t(image.pixelCode));
  Put32(s, uint32_t(image.imageCount));
  // These two single bytes make the header 26 bytes long before the anisotropy field, so the
  // pixels start at offset 30 with no padding.
  s += char(image.mipmap ? 1 : 0);
  s += char(image.disableCompression ? 1 : 0);
  Put32(s, uint32_t(image.anisotropy));
  s.append(reinterpret_cast<const char*>(image.pixels.data()), count);
  return s;
}

void WriteTGA(const std::string& fileName, int width, int height, int depth, const std::vector<uint8_t>& pixels) {
  WriteFileAtomically(fileName, EncodeTGA(width, height, depth, pixels));
}

void WriteQTEX(const std::string& fileName, const TImageFileData& image) {
  WriteFileAtomically(fileName, EncodeQTEX(image));
}
