/*
 * Checks an in-memory image file's structure against the bytes actually present, then loads it
 * through DevIL. ImageFormatOf picks a format by extension. CheckImageBytes wraps the bytes in a
 * TReader and hands them to one checker per format; each checker returns an empty string on
 * success or the first problem it finds. LoadCheckedImage ties these together: it initialises
 * DevIL once, reads the file and runs the check. Only then does it pass the bytes to ilLoadL,
 * naming the decoder explicitly, into whichever DevIL image is bound.
 */
#include "engine/resources/ImageCheck.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <array>
#include <cstdint>

#include "engine/resources/ImageFile.h"
#include "platform/FileIO.h"

namespace {

// The same limit also caps a PNG chunk length.
constexpr uint64_t kMaxBytes = 2147483647u;  // pixel blocks are sized by a signed 32-bit count

// Endian-aware reads over a byte string that is only referenced, so the string must outlive the
// reader. Only Has checks bounds, so every U8, LE or BE read must follow a Has call that covers
// it.
class TReader {
public:
  explicit TReader(const std::string& b) : b_(b) {}
  // Testing n <= size - pos after pos <= size means a huge n can never wrap pos + n around to a
  // small value.
  bool Has(uint64_t pos, uint64_t n) const { return pos <= b_.size() && n <= b_.size() - pos; }
  uint8_t U8(uint64_t p) const { return uint8_t(b_[p]); }
  uint32_t LE16(uint64_t p) const { return U8(p) | uint32_t(U8(p + 1)) << 8; }
  uint32_t LE32(uint64_t p) const { return LE16(p) | LE16(p + 2) << 16; }
  uint32_t BE16(uint64_t p) const { return uint32_t(U8(p)) << 8 | U8(p + 1); }
  uint32_t BE32(uint64_t p) const { return BE16(p) << 16 | BE16(p + 2); }
  uint64_t Size() const { return b_.size(); }

private:
  const std::string& b_;
};

// Judged at four bytes per pixel whatever the real depth. For example, 32768 x 16384 x 4 = 2^31 is
// refused, one byte over the limit.
bool TooLarge(uint64_t w, uint64_t h) { return w * h * 4 > kMaxBytes; }

// The 18-byte header holds the id length at 0, the map type at 1, the image type at 2, the map
// length at 5, the entry bits at 7, the width at 12, the height at 14 and the depth at 16. Types 1
// and 9 are colour-mapped, and types 9 to 11 are the run-length forms of types 1 to 3.
std::string CheckTGA(const TReader& r) {
  if (!r.Has(0, 18)) return "truncated header";
  const uint32_t idLen = r.U8(0), mapType = r.U8(1), type = r.U8(2), mapLen = r.LE16(5), mapEntry = r.U8(7);
  const uint64_t w = r.LE16(12), h = r.LE16(14);
  const uint32_t depth = r.U8(16);
  const bool mapped = type == 1 || type == 9;
  if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11))
    return "unsupported TGA image type";
  if (w == 0 || h == 0) return "empty image";
  if (TooLarge(w, h)) return "image too large";
  // A mapped image stores one-byte indices, so its depth must be 8.
  if (mapped ? depth != 8 : !(depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32))
    return "unsupported pixel depth";
  // A mapped image needs a map of 1 to 256 entries, the range an 8-bit index can address. An
  // unmapped image may still carry a map, which is then only skipped.
  if (mapType > 1 || (mapped && (mapType != 1 || mapLen == 0 || mapLen > 256))) return "bad colour map";
  if (mapType == 1 && !(mapEntry == 15 || mapEntry == 16 || mapEntry == 24 || mapEntry == 32))
    return "bad colour map entry size";
  // Pixels start after the header, the image id and the map. For example, with no id and 256
  // entries of 24 bits: 18 + 0 + 256 * 3 = 786. Entry sizes round up to whole bytes, so a 15-bit
  // entry takes 2.
  uint64_t pos = 18 + idLen + (mapType == 1 ? uint64_t(mapLen) * ((mapEntry + 7) / 8) : 0);
  if (!r.Has(0, pos)) return "truncated colour map";
  const uint64_t bpp = (depth + 7) / 8, count = w * h;
  // For mapped images bpp is 1, so the byte at p is the whole index.
  auto indexOk = [&](uint64_t p) { return !mapped || r.U8(p) < mapLen; };
  if (type < 9) {
    if (!r.Has(pos, count * bpp)) return "truncated pixels";
    for (uint64_t i = 0; mapped && i < count; ++i)
      if (!indexOk(pos + i)) return "colour index outside the map";
    return {};
  }
  // Each packet starts with a head byte whose low 7 bits are the pixel count minus one. If the
  // high bit is set, a single stored pixel repeats. For example, head 0x83 covers 4 pixels with 1
  // stored, and head 0x03 covers 4 pixels with 4 stored.
  for (uint64_t done = 0; done < count;) {
    if (!r.Has(pos, 1)) return "truncated pixels";
    const uint8_t head = r.U8(pos++);
    const uint64_t n = (head & 0x7fu) + 1;
    if (done + n > count) return "run past the image";
    const uint64_t stored = (head & 0x80u) ? 1 : n;
    if (!r.Has(pos, stored * bpp)) return "truncated pixels";
    for (uint64_t i = 0; mapped && i < stored; ++i)
      if (!indexOk(pos + i)) return "colour index outside the map";
    pos += stored * bpp;
    done += n;
  }
  return {};
}

// The 14-byte file header holds the data offset at 10, and the info header follows at 14 with its
// size first. Size 12 is the old header with 16-bit dimensions. The other sizes share one layout:
// signed 32-bit dimensions, compression at 30 and the used-colour count at 46.
std::string CheckBMP(const TReader& r) {
  if (!r.Has(0, 18) || r.U8(0) != 'B' || r.U8(1) != 'M') return "not a bitmap";
  const uint64_t dataOffset = r.LE32(10), infoSize = r.LE32(14);
  if (!(infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124))
    return "unsupported bitmap header";
  if (!r.Has(14, infoSize)) return "truncated header";
  int64_t w, h;
  uint32_t planes, bpp, compression = 0, colorsUsed = 0;
  if (infoSize == 12) {
    w = r.LE16(18), h = r.LE16(20), planes = r.LE16(22), bpp = r.LE16(24);
  } else {
    w = int32_t(r.LE32(18)), h = int32_t(r.LE32(22)), planes = r.LE16(26), bpp = r.LE16(28);
    compression = r.LE32(30), colorsUsed = r.LE32(46);
  }
  // A negative height marks top-down rows, and only the magnitude matters here. Because h is
  // 64-bit, negating the lowest 32-bit value cannot overflow.
  if (h < 0) h = -h;
  if (w <= 0 || h <= 0) return "empty image";
  if (TooLarge(uint64_t(w), uint64_t(h))) return "image too large";
  if (planes != 1 || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
    return "unsupported pixel depth";
  // Only uncompressed rows pass, plus bit fields (compression 3) at 16 or 32 bits.
  if (!(compression == 0 || (compression == 3 && (bpp == 16 || bpp == 32)))) return "unsupported bitmap compression";
  // With bit fields and the 40-byte header, three 4-byte masks follow the header.
  uint64_t tables = 14 + infoSize + (compression == 3 && infoSize == 40 ? 12 : 0);
  uint64_t entries = 0;
  if (bpp <= 8) {
    // A used-colour count of 0 means the full 2^bpp palette. Entries are 3 bytes after the 12-byte
    // header and 4 bytes otherwise.
    entries = colorsUsed ? colorsUsed : (1u << bpp);
    if (entries > (1u << bpp)) return "bad palette size";
    tables += entries * (infoSize == 12 ? 3 : 4);
  }
  if (!r.Has(0, tables)) return "truncated palette";
  if (dataOffset < 14 + infoSize) return "bad data offset";
  // Rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bits gives (72 + 31) / 32
  // * 4 = 12 bytes.
  const uint64_t stride = (uint64_t(w) * bpp + 31) / 32 * 4;
  if (!r.Has(dataOffset, stride * uint64_t(h))) return "truncated pixels";
  if (bpp <= 8) {
    for (int64_t y = 0; y < h; ++y) {
      const uint64_t row = dataOffset + uint64_t(y) * stride;
      for (int64_t x = 0; x < w; ++x) {
        const uint64_t bit = uint64_t(x) * bpp;
        // The leftmost pixel sits in the highest bits of its byte. For example, at bpp 4 and x =
        // 1: bit is 4, the shift is 8 - 4 - 4 = 0, and the mask 0xF takes the low nibble.
        const uint32_t index = (r.U8(row + bit / 8) >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (index >= entries) return "colour index outside the palette";
      }
    }
  }
  return {};
}

// Runs over the n bytes from pos, which the caller has already bounded with Has. The 256-entry
// table is built on the first call by a static initialiser and reused afterwards.
uint32_t Crc32(const std::string& b, uint64_t pos, uint64_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (uint64_t i = pos; i < pos + n; ++i) c = table[(c ^ uint8_t(b[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Walks the chunks that follow the 8-byte signature. Each chunk is a big-endian length, a type,
// the data, and a CRC over type and data. The first chunk must be a 13-byte IHDR, and indexed
// colour needs PLTE before its first IDAT. IEND ends the walk and passes only if some IDAT came
// before it; any other chunk is CRC-checked and skipped.
std::string CheckPNG(const TReader& r, const std::string& bytes) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!r.Has(0, 8)) return "truncated signature";
  for (int i = 0; i < 8; ++i)
    if (r.U8(i) != sig[i]) return "not a PNG file";
  uint64_t pos = 8;
  bool header = false, palette = false, data = false;
  uint32_t colorType = 0;
  for (;;) {
    if (!r.Has(pos, 12)) return "truncated chunk";
    const uint64_t len = r.BE32(pos);
    if (len > kMaxBytes || !r.Has(pos + 8, len + 4)) return "truncated chunk";
    if (Crc32(bytes, pos + 4, len + 4) != r.BE32(pos + 8 + len)) return "chunk CRC mismatch";
    const std::string type = bytes.substr(pos + 4, 4);
    const uint64_t body = pos + 8;
    if (!header) {
      if (type != "IHDR" || len != 13) return "IHDR missing";
      const uint64_t w = r.BE32(body), h = r.BE32(body + 4);
      const uint32_t depth = r.U8(body + 8);
      colorType = r.U8(body + 9);
      if (w == 0 || h == 0) return "empty image";
      if (w > kMaxBytes || h > kMaxBytes || w * h * 8 > kMaxBytes) return "image too large";
      // Allowed depths: grey 1 to 16, palette 1 to 8, and RGB, grey-alpha or RGBA 8 or 16.
      // Compression and filter must be 0, and interlace 0 or 1.
      const bool depthOk = colorType == 0   ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
                           : colorType == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                           : (colorType == 2 || colorType == 4 || colorType == 6) && (depth == 8 || depth == 16);
      if (!depthOk || r.U8(body + 10) != 0 || r.U8(body + 11) != 0 || r.U8(body + 12) > 1)
        return "unsupported PNG header";
      header = true;
    } else if (type == "PLTE") {
      palette = true;
    } else if (type == "IDAT") {
      if (colorType == 3 && !palette) return "PLTE missing";
      data = true;
    } else if (type == "IEND") {
      return data ? std::string() : "IDAT missing";
    }
    // The next chunk starts after the data and its 4-byte CRC.
    pos = body + len + 4;
  }
}

// Scans the markers after SOI up to the first frame header, then checks that header's dimensions
// and component count. Scan data is never examined.
std::string CheckJPEG(const TReader& r) {
  if (!r.Has(0, 2) || r.U8(0) != 0xFF || r.U8(1) != 0xD8) return "not a JPEG file";
  uint64_t pos = 2;
  for (;;) {
    if (!r.Has(pos, 2)) return "truncated before the frame header";
    if (r.U8(pos) != 0xFF) return "bad marker";
    uint32_t m = r.U8(pos + 1);
    pos += 2;
    if (m == 0xFF) {  // fill byte
      // Steps back one byte, so this 0xFF is read as the start of the next marker.
      --pos;
      continue;
    }
    // TEM, RST0 to RST7 and a repeated SOI carry no length field.
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;
    // An EOI or a start of scan before any frame header means no dimensions were given.
    if (m == 0xD9 || m == 0xDA) return "no frame header";
    if (!r.Has(pos, 2)) return "truncated before the frame header";
    const uint64_t len = r.BE16(pos);
    // The length counts its own two bytes, so it is at least 2.
    if (len < 2 || !r.Has(pos, len)) return "truncated before the frame header";
    // C4, C8 and CC are other markers within the frame range. A frame body holds precision (1
    // byte), height (2), width (2), component count (1), then 3 bytes per component.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (len < 8) return "bad frame header";
      const uint64_t h = r.BE16(pos + 3), w = r.BE16(pos + 5);
      const uint32_t comps = r.U8(pos + 7);
      if (w == 0 || h == 0) return "empty image";
      if (!(comps == 1 || comps == 3 || comps == 4) || len < 8 + 3 * uint64_t(comps)) return "bad frame header";
      if (TooLarge(w, h)) return "image too large";
      return {};
    }
    pos += len;
  }
}

}  // namespace

// LowerExtension lower-cases the extension, so ".PNG" or ".Jpeg" also match.
TImageFormat ImageFormatOf(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  if (ext == ".tga") return TImageFormat::TGA;
  if (ext == ".bmp") return TImageFormat::BMP;
  if (ext == ".png") return TImageFormat::PNG;
  if (ext == ".jpg" || ext == ".jpeg") return TImageFormat::JPEG;
  return TImageFormat::None;
}

// PNG also gets the raw string, for CRC computation and chunk-type reads.
std::string CheckImageBytes(TImageFormat format, const std::string& bytes) {
  const TReader r(bytes);
  switch (format) {
    case TImageFormat::TGA: return CheckTGA(r);
    case TImageFormat::BMP: return CheckBMP(r);
    case TImageFormat::PNG: return CheckPNG(r, bytes);
    case TImageFormat::JPEG: return CheckJPEG(r);
    case TImageFormat::None: break;
  }
  return "unsupported image format";
}

// A function-local static is initialised once even across threads, so ilInit and iluInit run only
// on the first call.
void InitDevIL() {
  static const bool done = [] {
    ilInit();
    iluInit();
    return true;
  }();
  (void)done;
}

bool LoadCheckedImage(const std::string& fileName, std::string& error) {
  InitDevIL();
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) {
    error = "could not open file";
    return false;
  }
  const TImageFormat format = ImageFormatOf(fileName);
  error = CheckImageBytes(format, bytes);
  if (!error.empty()) return false;
  // Indexed by the enum's value, so the order must follow TImageFormat. Slot 0 is never used,
  // because None fails the check above.
  static const ILenum types[] = {IL_TYPE_UNKNOWN, IL_TGA, IL_BMP, IL_PNG, IL_JPG};
  // Drains errors left by earlier calls, so that the ilGetError after a failed load reports this
  // load.
  while (ilGetError() != IL_NO_ERROR) {
  }
  if (ilLoadL(types[int(format)], bytes.data(), ILuint(bytes.size())) == IL_TRUE) return true;
  ILconst_string text = iluErrorString(ilGetError());
  error = text ? text : "unknown error";
  // Drains the rest, so the next caller starts with an empty error stack.
  while (ilGetError() != IL_NO_ERROR) {
  }
  return false;
}
