#pragma once
// One image decoded by DevIL for a file texture: loaded through the image gate (ImageCheck.h),
// turned so that its first row is the bottom one, palette images expanded to RGB or RGBA,
// given an alpha channel from the options' colour key (alpha_mask) and scaled to its target
// size (TextureTargetSize).
#include <IL/il.h>
#include <IL/ilu.h>

#include <string>

#include "engine/resources/ImageMetadata.h"

// What uploads need from the texture manager and the hardware.
struct TTextureLimits {
  int maxSize = 1 << 30;    // the smaller of "Engine.ini" [Textures] MaxSize and the hardware's
  int hwMaxSize = 1 << 30;  // GL_MAX_TEXTURE_SIZE
  int maxAnisotropy = 0;    // when anisotropic filtering is available
};

// Each side not a power of two goes to the nearest power of two (a tie goes up), then each
// is capped at the maximum size, or at the hardware maximum when options suppress resizing.
void TextureTargetSize(int width, int height, const TImageMetadata* options, const TTextureLimits& limits,
                       int& targetWidth, int& targetHeight);

class TOpenILImage {
public:
  // options may be null (resizing allowed). Failure: EEngineError
  // "TOpenILImage.Create(Filename="<file>"): OpenIL error "<reason>""; a colour key on an image
  // that is neither RGB nor RGBA: "TOpenILImage.Create(Filename="<file>"): CreateAlpha may be
  // used only for RGB and RGBA images".
  TOpenILImage(const std::string& fileName, const TImageMetadata* options, const TTextureLimits& limits);
  ~TOpenILImage();
  TOpenILImage(const TOpenILImage&) = delete;
  TOpenILImage& operator=(const TOpenILImage&) = delete;

  // Binds texture to target, sets its filters, anisotropy and wrap modes from options and
  // uploads the pixels (all mipmap levels when options ask for mipmaps). An unknown filter or
  // wrap mode raises EEngineError "TOpenILImage(Filename="<file>").LoadGLTexture: ...".
  void LoadGLTexture(unsigned target, unsigned texture, const TImageMetadata& options, const TTextureLimits& limits);

  const ILinfo& Info() const { return info_; }
  const std::string& FileName() const { return fileName_; }

private:
  void Refresh();
  // BGRA with alpha from the colour key, as the engine's readers make it (ImageFile.h).
  void ApplyAlphaMask(const TImageMetadata& options);

  ILuint name_ = 0;
  std::string fileName_;
  ILinfo info_{};
};
