#pragma once
// Pictures decoded into memory by the engine itself, for textures built from pixels (font
// images, the water's images, cube-map faces). LoadImageFile picks a reader by extension:
// ".tga" and ".qtex" are read here, ".bmp" and the picture formats (".jpg", ".jpeg", ".png")
// are decoded through DevIL after their structure has been checked against the file (see
// ImageCheck.h). Then the image keys of the ".metadata" sidecar apply.
//
// Every reader is bounded by the file: a header field, size product or pixel count that the
// bytes present cannot hold raises EEngineError naming the file, never a read past the end.
//
// Rows are stored as OpenGL expects them: bitmap and picture readers give the bottom row
// first; TGA and QTEX pixels stay in file order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Pixel codes. The value is also the byte count per pixel, except code 5 (1 byte uploaded).
enum : int32_t {
  kPixelUnknown = 0,
  kPixelLuminance = 1,
  kPixelTwoBytes = 2,
  kPixelBGR = 3,
  kPixelBGRA = 4,
  kPixelAlpha = 5,
};

// Bytes per pixel of a code as uploaded (code 5 is one alpha byte); 0 for unknown codes.
int PixelCodeBytes(int32_t code);

class TImageFileData {
public:
  int32_t imageCount = 1;  // images of equal size, one after the other
  int32_t pixelCode = kPixelUnknown;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // rows without padding
  std::string fileName;         // the file it was read from, for messages; "" when made in code
  // Loading options used at upload and by the texture manager's resizing.
  bool mipmap = true;
  bool disableCompression = false;
  bool suppressResizing = false;
  int32_t anisotropy = 0;
};

// By the lower-cased extension: LoadTGA, LoadQTEX, LoadBMP or LoadPicture; then the sidecar
// (the name with its extension replaced by ".metadata") when it exists. The name is used as
// given: callers resolve it through the search paths first.
std::unique_ptr<TImageFileData> LoadImageFile(const std::string& fileName);

// Uncompressed TGA: depth 8 gives code 1, 24 code 3, 32 code 4, any other depth code 0.
std::unique_ptr<TImageFileData> LoadTGA(const std::string& fileName);
// The engine's own format (see ImageWriter.h for the layout). Bad magic: "LoadQTEX: this is
// not QTEX file: <file>"; bad version: "LoadQTEX: <file>: bad QTEX file version: <n>".
std::unique_ptr<TImageFileData> LoadQTEX(const std::string& fileName);
// Any bitmap, converted to 24 bits: code 3, bottom row first.
std::unique_ptr<TImageFileData> LoadBMP(const std::string& fileName);
// JPEG and PNG pictures, drawn into 24 bits: code 3, bottom row first. Other extensions raise
// "LoadPicture: unknown picture file extension (<ext>): <file>".
std::unique_ptr<TImageFileData> LoadPicture(const std::string& fileName);

// Applies the image keys of a sidecar: "mipmap", "disablecompression", "suppress_resizing",
// "anisotropy", "alpha_value" (0-255) and "alpha_mask" (an alpha channel from a colour key).
// image may be replaced (a BGR image becomes BGRA).
void ReadImageFileMetadata(const std::string& sidecarName, std::unique_ptr<TImageFileData>& image);

enum class TAlphaMask { SuperBlack = 1, SuperWhite = 2, TopLeftPixel = 3, Color = 4 };
// Without regard to case: "superblack", "superwhite", "topleftpixel"; anything else a colour.
TAlphaMask StrToAlphaMask(const std::string& text);

// The key colour of an "alpha_mask" value in storage order (the first hexadecimal pair is
// compared with a BGR pixel's blue): black, white, a hexadecimal colour, or for "topleftpixel"
// the first three of the `available` bytes at firstPixel (the first pixel in memory). A colour
// that does not start with a hexadecimal pair raises "Bad color format <value> (in file <sidecar>)".
void AlphaMaskKey(const std::string& value, const uint8_t* firstPixel, size_t available, const std::string& sidecarName,
                  uint8_t key[3]);
// An "alpha_value" (0-255); anything else raises "<reader>: alpha_value <n> outside 0-255 (in file <sidecar>)".
uint8_t SidecarAlphaValue(const std::string& value, const char* reader, const std::string& sidecarName);
// Alpha := alphaValue where the first three bytes of a BGRA pixel equal key, else 255, over
// count pixels.
void KeyAlpha(uint8_t* bgra, size_t count, const uint8_t key[3], uint8_t alphaValue);

// Alpha := alphaValue where the first three bytes of a pixel equal key (storage order), else
// 255, over the first image. A BGR image becomes a new BGRA image; a BGRA image is changed in
// place. Other codes raise "CreateAlpha may be used only for RGB and RGBA images".
void CreateAlpha(std::unique_ptr<TImageFileData>& image, uint8_t alphaValue, const uint8_t key[3]);

// The file name with its extension replaced by ".metadata".
std::string SidecarName(const std::string& fileName);
// The lower-cased extension with its dot (".tga"), or empty.
std::string LowerExtension(const std::string& fileName);
