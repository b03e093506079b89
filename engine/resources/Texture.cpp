/*
 * Wraps GL texture names for 2D textures and cube maps. A 2D texture is filled either from decoded
 * pixels through UploadImageData or from a DevIL image through TOpenILImage::LoadGLTexture. Upload
 * builds into a fresh GL name and swaps it in only on success, so a failed rebuild leaves the old
 * name, size and options in place. A cube map gets its GL name at construction and each Load
 * uploads one face, the first face also fixing the size and sampler state. Names are deleted only
 * while a GL context is current.
 */
#include "engine/resources/Texture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "core/Console.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/TextureUpload.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace {
// Textures may outlive the context (a test window closed first): GL is only touched while one is current.
bool HasCurrentGL() { return SDL_GL_GetCurrentContext() != nullptr; }

// The name is zeroed even when nothing was deleted, so a second call is a no-op.
void DeleteGLTexture(unsigned& name) {
  if (name != 0 && HasCurrentGL()) glDeleteTextures(1, &name);
  name = 0;
}
}  // namespace

// ---- TTexture ---------------------------------------------------------------------------

TTexture::~TTexture() {
  ConsoleLog("TTexture", "Destroying texture: " + GetName());
  DeleteGLTexture(glName_);
}

TRefPtr<TTexture> TTexture::Create(const TImageFileData& data, const TTextureLimits& limits) {
  RequireGLContext("TTexture.Create");
  // The check runs before glGenTextures, so if it throws no GL name has been made.
  CheckUploadable("TTexture.Create", data, 0);
  TRefPtr<TTexture> texture = MakeManaged<TTexture>();
  texture->width_ = data.width;
  texture->height_ = data.height;
  texture->bytesPerPixel_ = data.pixelCode;
  glGenTextures(1, &texture->glName_);
  UploadImageData(GL_TEXTURE_2D, texture->glName_, data, 0, limits);
  return texture;
}

TRefPtr<TTexture> TTexture::CreateFromImage(TOpenILImage& image, std::unique_ptr<TImageMetadata> options,
                                            const TTextureLimits& limits) {
  TRefPtr<TTexture> texture = MakeManaged<TTexture>();
  texture->Upload(image, std::move(options), false, limits);
  return texture;
}

void TTexture::Upload(TOpenILImage& image, std::unique_ptr<TImageMetadata> options, bool rebuild,
                      const TTextureLimits& limits) {
  RequireGLContext("TTexture.Upload");
  if (rebuild) ConsoleLog("TTexture", "Rebuilding texture: " + GetName());
  // The image goes into a fresh name; on any exception that name is deleted and the error
  // rethrown, leaving glName_, the size and options_ untouched.
  unsigned fresh = 0;
  glGenTextures(1, &fresh);
  try {
    image.LoadGLTexture(GL_TEXTURE_2D, fresh, *options, limits);
  } catch (...) {
    DeleteGLTexture(fresh);
    throw;
  }
  // Only after a successful upload is the old name freed and replaced.
  DeleteGLTexture(glName_);
  glName_ = fresh;
  width_ = int(image.Info().Width);
  height_ = int(image.Info().Height);
  bytesPerPixel_ = image.Info().Bpp;
  options_ = std::move(options);
  // PathsChanged compares this against the newly resolved path to decide whether a rebuild is
  // needed.
  shownFile_ = image.FileName();
}

void TTexture::Bind() { glBindTexture(GL_TEXTURE_2D, glName_); }

// ---- TCubeMap ---------------------------------------------------------------------------

TCubeMap::TCubeMap() {
  RequireGLContext("TCubeMap.Create");
  glGenTextures(1, &glName_);
}

TCubeMap::~TCubeMap() {
  ConsoleLog("TCubeMap", "Destroying texture: " + GetName());
  DeleteGLTexture(glName_);
}

void TCubeMap::Load(int face, const TImageFileData& data, const TTextureLimits& limits, const std::string& faceName) {
  // The label is built before validation so the size errors below can name the face.
  const std::string which = faceName.empty() ? Format("side %d", face) : faceName;
  if (face < 0 || face > 5) throw EEngineError(Format("TCubeMap.Load: bad cube map side %d", face));
  CheckUploadable("TCubeMap.Load", data, 0);
  if (data.width != data.height)
    throw EEngineError(Format("TCubeMap.Load: cube map side is not square (%d x %d): %s", data.width, data.height,
                              which.c_str()));
  // The first face's size becomes the cube's; later faces must match it exactly, so a 256 x 256
  // first face makes a 128 x 128 fifth one throw.
  if (firstFacePending_) {
    width_ = data.width;
    height_ = data.height;
  } else if (data.width != width_ || data.height != height_) {
    throw EEngineError(Format("TCubeMap.Load: different cube map side sizes. (%d x %d, first side %d x %d): %s",
                              data.width, data.height, width_, height_, which.c_str()));
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, glName_);
  // Sampler state is set once, from the first face's mipmap and anisotropy flags; the flags of
  // later faces are not read.
  if (firstFacePending_) {
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, data.mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    SetTextureAnisotropy(GL_TEXTURE_CUBE_MAP, data.anisotropy, limits);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    firstFacePending_ = false;
  }
  // GL's face targets are consecutive in the order +X, -X, +Y, -Y, +Z, -Z, so face 4 lands on +Z.
  UploadPixels(GL_TEXTURE_CUBE_MAP_POSITIVE_X + unsigned(face), data, 0);
  // No cube map is left bound on the cube-map target after each face.
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void TCubeMap::Bind() { glBindTexture(GL_TEXTURE_CUBE_MAP, glName_); }
