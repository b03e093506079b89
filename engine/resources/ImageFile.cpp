/*
 * Loads image files into TImageFileData and applies their sidecar options. LoadImageFile picks a
 * reader by extension. TGA and QTEX files are parsed here and their pixel block copied as stored;
 * BMP and picture files go through DecodeToBGR, which runs the checked DevIL load and converts to
 * bottom-row-first BGR. If a sidecar exists, ReadImageFileMetadata applies its keys, using
 * AlphaMaskKey, SidecarAlphaValue and CreateAlpha to build an alpha channel from a colour key.
 * Failures are thrown as exceptions naming the file.
 */
#include "engine/resources/ImageFile.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <cstring>

#include "engine/resources/ImageCheck.h"
#include "engine/resources/Sidecar.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

// The limit of a signed 32-bit byte count, used as the largest pixel block accepted.
constexpr uint64_t kMaxBlock = 2147483647u;

std::string ReadFileBytes(const std::string& fileName) {
  std::string bytes;
  // An open failure throws Exception, not EEngineError like the format errors.
  if (!ReadWholeFile(fileName, bytes)) throw Exception("Cannot open file \"" + fileName + "\"");
  return bytes;
}

// These reads are unchecked, so each caller tests b.size() first.
uint32_t LE16(const std::string& b, size_t p) { return uint8_t(b[p]) | uint32_t(uint8_t(b[p + 1])) << 8; }
uint32_t LE32(const std::string& b, size_t p) { return LE16(b, p) | LE16(b, p + 2) << 16; }

// Being noreturn lets callers skip a return after the call.
[[noreturn]] void Truncated(const char* reader, const std::string& fileName) {
  throw EEngineError(Format("%s: file is truncated: %s", reader, fileName.c_str()));
}

// Decodes a checked file through DevIL into 24-bit BGR rows, bottom row first.
std::unique_ptr<TImageFileData> DecodeToBGR(const char* reader, const std::string& fileName) {
  // LoadCheckedImage decodes into whatever image is bound, so a fresh one is generated and bound
  // first. Guard deletes it on every exit, throws included, after its pixels have been copied out.
  InitDevIL();
  const ILuint id = ilGenImage();
  ilBindImage(id);
  struct Guard {
    ILuint id;
    ~Guard() { ilDeleteImage(id); }
  } guard{id};
  std::string error;
  if (!LoadCheckedImage(fileName, error))
    throw EEngineError(Format("%s: %s: %s", reader, error.c_str(), fileName.c_str()));
  // Flipping images whose origin is upper-left gives bottom-row-first rows.
  if (ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_UPPER_LEFT) iluFlipImage();
  if (!ilConvertImage(IL_BGR, IL_UNSIGNED_BYTE))
    throw EEngineError(Format("%s: %s: %s", reader, iluErrorString(ilGetError()), fileName.c_str()));
  auto image = std::make_unique<TImageFileData>();
  image->pixelCode = kPixelBGR;
  image->width = ilGetInteger(IL_IMAGE_WIDTH);
  image->height = ilGetInteger(IL_IMAGE_HEIGHT);
  // After conversion the data is width x height pixels of 3 bytes each. For example, 640 x 480
  // copies 921600 bytes.
  const size_t size = size_t(image->width) * size_t(image->height) * 3;
  image->pixels.assign(ilGetData(), ilGetData() + size);
  return image;
}

}  // namespace

int PixelCodeBytes(int32_t code) {
  switch (code) {
    case kPixelLuminance: return 1;
    case kPixelTwoBytes: return 2;
    case kPixelBGR: return 3;
    case kPixelBGRA: return 4;
    case kPixelAlpha: return 1;
    default: return 0;
  }
}

// Only a dot after the last slash or backslash counts. For example, "maps.v2/wall" gives "" and
// "a/B.PNG" gives ".png".
std::string LowerExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  const size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerCase(fileName.substr(dot));
}

// Removes the extension's length from the name as spelled. For example, "tex/Wall.TGA" gives
// "tex/Wall.metadata", and a name without an extension just gets ".metadata" appended.
std::string SidecarName(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  return fileName.substr(0, fileName.size() - ext.size()) + ".metadata";
}

std::unique_ptr<TImageFileData> LoadImageFile(const std::string& fileName) {
  // Any extension other than .tga, .qtex or .bmp goes to LoadPicture, which raises on unknown
  // extensions.
  const std::string ext = LowerExtension(fileName);
  std::unique_ptr<TImageFileData> image;
  if (ext == ".tga")
    image = LoadTGA(fileName);
  else if (ext == ".qtex")
    image = LoadQTEX(fileName);
  else if (ext == ".bmp")
    image = LoadBMP(fileName);
  else
    image = LoadPicture(fileName);
  const std::string sidecar = SidecarName(fileName);
  // The sidecar is read whole only to learn whether it exists; ReadImageFileMetadata reads it
  // again through ReadSidecar.
  std::string probe;
  if (ReadWholeFile(sidecar, probe)) NamingFile(sidecar, [&] { ReadImageFileMetadata(sidecar, image); });
  // Set last, because the sidecar step may replace image with a new object that has no file name.
  image->fileName = fileName;
  return image;
}

// Copies the raw pixel block without decoding: any colour map is skipped, run-length packets are
// not unpacked and rows stay in file order.
std::unique_ptr<TImageFileData> LoadTGA(const std::string& fileName) {
  const std::string b = ReadFileBytes(fileName);
  if (b.size() < 18) Truncated("LoadTGA", fileName);
  const uint64_t idLen = uint8_t(b[0]), mapLen = LE16(b, 5), mapEntry = uint8_t(b[7]);
  const uint64_t w = LE16(b, 12), h = LE16(b, 14), depth = uint8_t(b[16]);
  // For example, with no id and 256 map entries of 24 bits: 18 + 256 * 24 / 8 = 786.
  const uint64_t offset = 18 + idLen + mapLen * mapEntry / 8;
  // Bytes per pixel are depth / 8. For example, 256 x 128 at 32 bits is 131072 bytes.
  const uint64_t count = w * h * (depth / 8);
  if (count > kMaxBlock) throw EEngineError("LoadTGA: image too large: " + fileName);
  // offset is tested first, so b.size() - offset cannot wrap.
  if (offset > b.size() || count > b.size() - offset) Truncated("LoadTGA", fileName);
  auto image = std::make_unique<TImageFileData>();
  image->width = int32_t(w);
  image->height = int32_t(h);
  image->pixelCode = depth == 8 ? kPixelLuminance : depth == 24 ? kPixelBGR : depth == 32 ? kPixelBGRA : kPixelUnknown;
  image->pixels.assign(b.begin() + ptrdiff_t(offset), b.begin() + ptrdiff_t(offset + count));
  return image;
}

// The header is 30 bytes. Six 4-byte fields start at 0: magic word, version, width, height, pixel
// code and image count. The mipmap and compression flags sit at 24 and 25, and the anisotropy at
// 26. The file size is checked before each stage, so a short file still reports a bad magic or
// version.
std::unique_ptr<TImageFileData> LoadQTEX(const std::string& fileName) {
  const std::string b = ReadFileBytes(fileName);
  if (b.size() < 4) Truncated("LoadQTEX", fileName);
  if (LE32(b, 0) != 0xAAAAAAAAu) throw EEngineError("LoadQTEX: this is not QTEX file: " + fileName);
  if (b.size() < 8) Truncated("LoadQTEX", fileName);
  const uint32_t version = LE32(b, 4);
  if (version != 256) throw EEngineError(Format("LoadQTEX: %s: bad QTEX file version: %u", fileName.c_str(), version));
  if (b.size() < 30) Truncated("LoadQTEX", fileName);
  const uint64_t w = LE32(b, 8), h = LE32(b, 12), code = LE32(b, 16), count = LE32(b, 20);
  // Each factor must fit a signed 32-bit field, and so must the product; checked one step at a
  // time so the product itself cannot overflow.
  uint64_t bytes = 1;
  // The pixel code counts as bytes per pixel here. For example, width 65536 leaves bytes at 65536;
  // then height 65536 exceeds 2147483647 / 65536 = 32767 and is refused before multiplying. A zero
  // factor makes the block empty.
  for (uint64_t f : {w, h, code, count}) {
    if (f > kMaxBlock || (f != 0 && bytes > kMaxBlock / f))
      throw EEngineError("LoadQTEX: image too large: " + fileName);
    bytes *= f;
  }
  // b.size() is at least 30 here, so the subtraction cannot wrap.
  if (bytes > b.size() - 30) Truncated("LoadQTEX", fileName);
  auto image = std::make_unique<TImageFileData>();
  image->width = int32_t(w);
  image->height = int32_t(h);
  image->pixelCode = int32_t(code);
  image->imageCount = int32_t(count);
  image->mipmap = b[24] != 0;
  image->disableCompression = b[25] != 0;
  image->anisotropy = int32_t(LE32(b, 26));
  image->pixels.assign(b.begin() + 30, b.begin() + ptrdiff_t(30 + bytes));
  return image;
}

std::unique_ptr<TImageFileData> LoadBMP(const std::string& fileName) { return DecodeToBGR("LoadBMP", fileName); }

// BMP is accepted too and takes the same DevIL path as LoadBMP.
std::unique_ptr<TImageFileData> LoadPicture(const std::string& fileName) {
  const TImageFormat format = ImageFormatOf(fileName);
  if (format != TImageFormat::JPEG && format != TImageFormat::PNG && format != TImageFormat::BMP)
    throw EEngineError(Format("LoadPicture: unknown picture file extension (%s): %s",
                              LowerExtension(fileName).c_str(), fileName.c_str()));
  return DecodeToBGR("LoadPicture", fileName);
}

// Any unrecognised text is taken as a hexadecimal colour, which AlphaMaskKey validates.
TAlphaMask StrToAlphaMask(const std::string& text) {
  if (SameText(text, "superblack")) return TAlphaMask::SuperBlack;
  if (SameText(text, "superwhite")) return TAlphaMask::SuperWhite;
  if (SameText(text, "topleftpixel")) return TAlphaMask::TopLeftPixel;
  return TAlphaMask::Color;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void AlphaMaskKey(const std::string& value, const uint8_t* firstPixel, size_t available, const std::string& sidecarName,
                  uint8_t key[3]) {
  // The key starts black, so superblack needs no case code and a short colour leaves its missing
  // bytes at 0.
  key[0] = key[1] = key[2] = 0;
  switch (StrToAlphaMask(value)) {
    case TAlphaMask::SuperBlack: break;
    case TAlphaMask::SuperWhite: key[0] = key[1] = key[2] = 255; break;
    case TAlphaMask::TopLeftPixel:
      // Copies at most available bytes; with 0 available nothing is read and the key stays black.
      for (size_t i = 0; i < 3 && i < available; ++i) key[i] = firstPixel[i];
      break;
    case TAlphaMask::Color: {
      size_t converted = 0;
      // Reads up to three hexadecimal pairs and stops at the first pair that is not hexadecimal.
      // For example, "FF80" gives {255, 128, 0}, while "#FF0000" or a single digit convert nothing
      // and raise.
      while (converted < 3 && 2 * converted + 1 < value.size()) {
        const int hi = HexDigit(value[2 * converted]), lo = HexDigit(value[2 * converted + 1]);
        if (hi < 0 || lo < 0) break;
        key[converted++] = uint8_t(hi * 16 + lo);
      }
      if (converted == 0)
        throw EEngineError(Format("Bad color format %s (in file %s)", value.c_str(), sidecarName.c_str()));
      break;
    }
  }
}

uint8_t SidecarAlphaValue(const std::string& value, const char* reader, const std::string& sidecarName) {
  const int alpha = SidecarInt(value);
  if (alpha < 0 || alpha > 255)
    throw EEngineError(Format("%s: alpha_value %d outside 0-255 (in file %s)", reader, alpha, sidecarName.c_str()));
  return uint8_t(alpha);
}

void ReadImageFileMetadata(const std::string& sidecarName, std::unique_ptr<TImageFileData>& image) {
  // Starts from the image's own options, which a QTEX header may have set, so the sidecar
  // overrides only the keys it names. When a key repeats, its last value wins.
  bool mipmap = image->mipmap, disableCompression = image->disableCompression;
  bool suppressResizing = image->suppressResizing;
  int32_t anisotropy = image->anisotropy;
  uint8_t alphaValue = 0;
  bool hasMask = false;
  uint8_t key[3] = {0, 0, 0};
  for (const auto& [k, value] : ReadSidecar(sidecarName)) {
    if (k == "disablecompression") {
      disableCompression = SidecarInt(value) != 0;
    } else if (k == "mipmap") {
      mipmap = SidecarInt(value) != 0;
    } else if (k == "suppress_resizing") {
      suppressResizing = SidecarInt(value) != 0;
    } else if (k == "anisotropy") {
      anisotropy = SidecarInt(value);
    } else if (k == "alpha_value") {
      alphaValue = SidecarAlphaValue(value, "ReadImageFileMetadata", sidecarName);
    } else if (k == "alpha_mask") {
      hasMask = true;
      // The key is worked out when the line is read, from the current pixels. For BMP and picture
      // files the first bytes in memory belong to the bottom row.
      AlphaMaskKey(value, image->pixels.data(), image->pixels.size(), sidecarName, key);
    }
  }
  // The alpha value is applied after the loop, so alpha_value may come before or after alpha_mask.
  if (hasMask) CreateAlpha(image, alphaValue, key);
  // The options are written back after CreateAlpha, which replaces a BGR image with a new object
  // holding default options.
  image->mipmap = mipmap;
  image->disableCompression = disableCompression;
  image->suppressResizing = suppressResizing;
  image->anisotropy = anisotropy;
}

// Pixels are 4 bytes apart. Only the first three bytes are compared, so any existing alpha is
// overwritten.
void KeyAlpha(uint8_t* bgra, size_t count, const uint8_t key[3], uint8_t alphaValue) {
  for (size_t i = 0; i < count; ++i, bgra += 4)
    bgra[3] = bgra[0] == key[0] && bgra[1] == key[1] && bgra[2] == key[2] ? alphaValue : 255;
}

void CreateAlpha(std::unique_ptr<TImageFileData>& image, uint8_t alphaValue, const uint8_t key[3]) {
  const int32_t code = image->pixelCode;
  if (code != kPixelBGR && code != kPixelBGRA)
    throw EEngineError("CreateAlpha may be used only for RGB and RGBA images");
  const size_t count = size_t(image->width) * size_t(image->height);
  // Both accepted codes equal their bytes per pixel, so the code serves as the stride.
  const size_t stride = size_t(code);
  // Readers guarantee the block; a hand-made image that lacks pixels is a programming error
  // we refuse rather than read past.
  if (image->pixels.size() < count * stride) throw EEngineError("CreateAlpha: image holds fewer pixels than its size");
  if (code == kPixelBGR) {
    auto out = std::make_unique<TImageFileData>();
    out->pixelCode = kPixelBGRA;
    out->width = image->width;
    out->height = image->height;
    out->pixels.resize(count * 4);
    // The fourth byte of each new pixel is set by KeyAlpha below. The new object keeps default
    // options and image count, which the caller has to restore.
    for (size_t i = 0; i < count; ++i) std::memcpy(&out->pixels[i * 4], &image->pixels[i * 3], 3);
    image = std::move(out);
  }
  KeyAlpha(image->pixels.data(), count, key, alphaValue);
}
