/*
 * Loads an image file through DevIL into an image the object owns, adjusts it for GL, and uploads
 * it as a texture. The constructor flips the image to a lower-left origin, expands palettes,
 * applies the optional alpha key and scales the image to the target size. It refreshes the cached
 * image info after each DevIL step. LoadGLTexture then sets the filter, anisotropy and wrap
 * parameters and uploads from that cached info. DevIL calls work on the bound image, so Refresh
 * and LoadGLTexture bind name_ first.
 */
#include "engine/resources/OpenILImage.h"

#include <epoxy/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "engine/math/PowerOfTwo.h"
#include "engine/resources/ImageCheck.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/TextureUpload.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/GLCaps.h"

// A side that is not a power of two moves to the nearest power of two, and every side is then
// capped. suppressResizing only raises the cap to the hardware maximum; for example, a side of
// 1024 with a cap of 512 still becomes 512.
void TextureTargetSize(int width, int height, const TImageMetadata* options, const TTextureLimits& limits,
                       int& targetWidth, int& targetHeight) {
  const bool suppress = options && options->suppressResizing;
  const int cap = suppress ? limits.hwMaxSize : limits.maxSize;
  auto side = [&](int n) { return std::min(IsPowerOfTwo(n) ? n : NearestPowerOfTwo(n), cap); };
  targetWidth = side(width);
  targetHeight = side(height);
}

TOpenILImage::TOpenILImage(const std::string& fileName, const TImageMetadata* options, const TTextureLimits& limits)
    : fileName_(fileName) {
  InitDevIL();
  name_ = ilGenImage();
  ilBindImage(name_);
  std::string error;
  // The DevIL image is freed here because the destructor does not run when a constructor throws.
  if (!LoadCheckedImage(fileName, error)) {
    ilDeleteImage(name_);
    throw EEngineError(Format("TOpenILImage.Create(Filename=\"%s\"): OpenIL error \"%s\"", fileName.c_str(), error.c_str()));
  }
  Refresh();
  // Flipping puts the first row at the bottom, which is where glTexImage2D expects it.
  if (info_.Origin == IL_ORIGIN_UPPER_LEFT) {
    iluFlipImage();
    Refresh();
  }
  // RGB palettes are expanded to RGB, and every other palette type to RGBA.
  if (info_.Format == IL_COLOUR_INDEX) {
    const bool rgb = info_.PalType == IL_PAL_RGB24 || info_.PalType == IL_PAL_RGB32 || info_.PalType == IL_PAL_BGR24 ||
                     info_.PalType == IL_PAL_BGR32;
    ilConvertImage(rgb ? IL_RGB : IL_RGBA, IL_UNSIGNED_BYTE);
    Refresh();
  }
  // Keyed before scaling, while the key colour's texels are still exact.
  if (options && !options->alphaMask.empty()) {
    // The image is freed here before rethrowing, for the same reason as after a failed load.
    try {
      ApplyAlphaMask(*options);
    } catch (...) {
      ilDeleteImage(name_);
      throw;
    }
  }
  const bool suppress = options && options->suppressResizing;
  if (!suppress) ENGINE_ASSERT(limits.maxSize <= limits.hwMaxSize);
  int w = 0, h = 0;
  TextureTargetSize(int(info_.Width), int(info_.Height), options, limits, w, h);
  if (w != int(info_.Width) || h != int(info_.Height)) {
    // Scaling keeps the depth; Refresh then picks up the new size and data pointer.
    iluScale(ILuint(w), ILuint(h), info_.Depth);
    Refresh();
  }
}

TOpenILImage::~TOpenILImage() { ilDeleteImage(name_); }

void TOpenILImage::ApplyAlphaMask(const TImageMetadata& options) {
  const ILenum format = info_.Format;
  if (format != IL_RGB && format != IL_BGR && format != IL_RGBA && format != IL_BGRA)
    throw EEngineError(Format("TOpenILImage.Create(Filename=\"%s\"): CreateAlpha may be used only for RGB and RGBA images",
                              fileName_.c_str()));
  // In BGRA the key compares in the same byte order as the engine's own readers use.
  if (!ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE))
    throw EEngineError(Format("TOpenILImage.Create(Filename=\"%s\"): OpenIL error \"%s\"", fileName_.c_str(),
                              iluErrorString(ilGetError())));
  Refresh();
  // The depth counts as at least 1, so an image that reports depth 0 still has its pixels counted.
  const size_t count = size_t(info_.Width) * size_t(info_.Height) * size_t(std::max<ILuint>(info_.Depth, 1));
  uint8_t key[3];
  AlphaMaskKey(options.alphaMask, info_.Data, count > 0 ? 3 : 0, fileName_, key);
  KeyAlpha(info_.Data, count, key, options.alphaValue);
}

void TOpenILImage::Refresh() {
  ilBindImage(name_);
  iluGetImageInfo(&info_);
}

void TOpenILImage::LoadGLTexture(unsigned target, unsigned texture, const TImageMetadata& options,
                                 const TTextureLimits& limits) {
  glBindTexture(target, texture);
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  // Linear and bilinear both leave the filters linear. Trilinear only uses a mipmap minification
  // filter when mipmaps are built, because that filter without mipmaps would leave the texture
  // incomplete.
  switch (options.filter) {
    case kFilterNearest: minFilter = magFilter = GL_NEAREST; break;
    case kFilterLinear:
    case kFilterBilinear: break;
    case kFilterTrilinear: minFilter = options.mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
    default:
      throw EEngineError(
          Format("TOpenILImage(Filename=\"%s\").LoadGLTexture: unknown texture filter mode", fileName_.c_str()));
  }
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
  SetTextureAnisotropy(target, options.anisotropy, limits);
  // A wrap mode of 0 is treated as unknown; any other value goes to GL as given.
  if (options.wrapS == 0)
    throw EEngineError(
        Format("TOpenILImage(Filename=\"%s\").LoadGLTexture: unknown texture wrap s mode", fileName_.c_str()));
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(options.wrapS));
  if (options.wrapT == 0)
    throw EEngineError(
        Format("TOpenILImage(Filename=\"%s\").LoadGLTexture: unknown texture wrap t mode", fileName_.c_str()));
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(options.wrapT));

  ilBindImage(name_);
  // The DevIL format value is used directly as a GL format, which is why the isRGB and isRGBA
  // tests compare it with GL enums.
  const GLenum format = info_.Format;
  const bool compress = GLCaps().ARB_texture_compression && !options.disableCompression;
  GLint internal = GLint(format);
  const bool isRGB = format == GL_RGB || format == GL_BGR, isRGBA = format == GL_RGBA || format == GL_BGRA;
  // Without compression, RGB and BGR map to GL_RGB and RGBA and BGRA map to GL_RGBA; any other
  // format keeps its format value as the internal format.
  if (!compress) {
    if (isRGB) internal = GL_RGB;
    if (isRGBA) internal = GL_RGBA;
  } else if (isRGB) {
    internal = GL_COMPRESSED_RGB_ARB;
  } else if (isRGBA) {
    internal = GL_COMPRESSED_RGBA_ARB;
  } else if (format == GL_ALPHA) {
    internal = GL_COMPRESSED_ALPHA_ARB;
  } else if (format == GL_LUMINANCE) {
    internal = GL_COMPRESSED_LUMINANCE_ARB;
  } else if (format == GL_LUMINANCE_ALPHA) {
    internal = GL_COMPRESSED_LUMINANCE_ALPHA_ARB;
  }
  // DevIL's rows are tightly packed. With the default 4-byte alignment, an RGB image 5 pixels wide
  // (15-byte rows) would be misread.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // gluBuild2DMipmaps builds every mipmap level from the data; otherwise only level 0 is uploaded.
  if (options.mipmap)
    gluBuild2DMipmaps(target, internal, GLint(info_.Width), GLint(info_.Height), format, info_.Type, info_.Data);
  else
    glTexImage2D(target, 0, internal, GLint(info_.Width), GLint(info_.Height), 0, format, info_.Type, info_.Data);
}
