/*
 * Checks decoded images and uploads them into OpenGL textures. FormatOf maps a pixel code to the
 * GL upload format, an uncompressed internal format and a compressed one. A format of 0 means the
 * code cannot be uploaded. UploadImageData is the full path: CheckUploadable, the power-of-two
 * test, binding and sampler parameters, then UploadPixels. UploadPixels reads the image at
 * imageIndex from one pixel block that holds imageCount images of equal size, and its caller must
 * already have run CheckUploadable and bound the texture.
 */
#include "engine/resources/TextureUpload.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "engine/math/PowerOfTwo.h"
#include "engine/resources/ImageFile.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/GLCaps.h"

namespace {
struct TPixelFormat {
  // Format is the layout of the client pixels, internal is used when compression is off, and
  // compressed is used when ARB_texture_compression is on.
  GLenum format, internal, compressed;
};
TPixelFormat FormatOf(int32_t code) {
  switch (code) {
    case kPixelLuminance: return {GL_LUMINANCE, GL_LUMINANCE, GL_COMPRESSED_LUMINANCE_ARB};
    // The BGR and BGRA codes give a component count (3 or 4) as the internal format, which legacy
    // GL accepts in place of an enum.
    case kPixelBGR: return {GL_BGR, 3, GL_COMPRESSED_RGB_ARB};
    case kPixelBGRA: return {GL_BGRA, 4, GL_COMPRESSED_RGBA_ARB};
    case kPixelAlpha: return {GL_ALPHA, GL_ALPHA, GL_COMPRESSED_ALPHA_ARB};
    // A format of 0 is the marker CheckUploadable tests for unsupported codes.
    default: return {0, 0, 0};
  }
}
}  // namespace

void RequireGLContext(const char* context) {
  if (SDL_GL_GetCurrentContext() == nullptr) throw EEngineError(Format("%s: no current GL context", context));
}

void SetTextureAnisotropy(unsigned target, int anisotropy, const TTextureLimits& limits) {
  // Nothing is set when anisotropy is 0 or negative, or when the extension is missing; otherwise
  // the value is capped at limits.maxAnisotropy.
  if (anisotropy > 0 && GLCaps().EXT_texture_filter_anisotropic)
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(anisotropy, limits.maxAnisotropy)));
}

void CheckUploadable(const char* context, const TImageFileData& data, int imageIndex) {
  // An image read from a file names it: the file is what has to be fixed.
  const std::string from = data.fileName.empty() ? std::string() : ": " + data.fileName;
  if (data.width <= 0 || data.height <= 0)
    throw EEngineError(Format("%s: empty image (%d x %d)%s", context, data.width, data.height, from.c_str()));
  if (FormatOf(data.pixelCode).format == 0)
    throw EEngineError(Format("%s: pixel code %d cannot be uploaded%s", context, data.pixelCode, from.c_str()));
  // The product is taken in 64 bits so large dimensions cannot wrap. For example, 1024 x 1024 BGRA
  // is 4194304 bytes, so image 2 needs 3 x 4194304 = 12582912 bytes in the pixel block.
  const uint64_t size = uint64_t(data.width) * uint64_t(data.height) * uint64_t(PixelCodeBytes(data.pixelCode));
  if (imageIndex < 0 || imageIndex >= data.imageCount || (uint64_t(imageIndex) + 1) * size > data.pixels.size())
    throw EEngineError(Format("%s: image %d lies outside the pixel block%s", context, imageIndex, from.c_str()));
}

void UploadPixels(unsigned target, const TImageFileData& data, int imageIndex) {
  const TPixelFormat f = FormatOf(data.pixelCode);
  // The driver compresses the pixels on upload when a compressed internal format is passed.
  const bool compress = GLCaps().ARB_texture_compression && !data.disableCompression;
  const GLint internal = GLint(compress ? f.compressed : f.internal);
  // The images lie back to back, so image i starts i whole images into the block.
  const size_t offset = size_t(imageIndex) * size_t(data.width) * size_t(data.height) * size_t(PixelCodeBytes(data.pixelCode));
  const uint8_t* pixels = data.pixels.data() + offset;
  // Rows are tightly packed. A BGR row 2 pixels wide is 6 bytes, and the default alignment of 4
  // would make GL read 8-byte rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (data.mipmap)
    gluBuild2DMipmaps(target, internal, data.width, data.height, f.format, GL_UNSIGNED_BYTE, pixels);
  else
    glTexImage2D(target, 0, internal, data.width, data.height, 0, f.format, GL_UNSIGNED_BYTE, pixels);
}

void UploadImageData(unsigned target, unsigned texture, const TImageFileData& data, int imageIndex,
                     const TTextureLimits& limits) {
  // This runs before any GL call, so a bad image leaves the texture binding untouched.
  CheckUploadable("UploadImageData", data, imageIndex);
  if (!IsPowerOfTwo(data.width) || !IsPowerOfTwo(data.height)) {
    // A picture from a file is the file's fault, not the program's.
    if (!data.fileName.empty())
      throw EEngineError(Format("UploadImageData: %s: Texture must be 2^n X 2^n (is %d x %d)", data.fileName.c_str(),
                                data.width, data.height));
    RaiseAssertionFailed("Texture must be 2^n X 2^n", __FILE__, __LINE__);
  }
  glBindTexture(target, texture);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A mipmap minification filter is used only when levels are built; without them GL would treat
  // the texture as incomplete.
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, data.mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  SetTextureAnisotropy(target, data.anisotropy, limits);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
  UploadPixels(target, data, imageIndex);
}
