#pragma once
// The two kinds of GL texture behind ITexture: TTexture (2D, from a DevIL image with its
// options, or from decoded pixels) and TCubeMap (six faces of decoded pixels). Both are managed
// objects: counted, and freed with their last reference unless their manager is locked.
// Main (GL) thread only for creation, upload and freeing.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/resources/ITexture.h"
#include "engine/resources/ImageMetadata.h"
#include "engine/resources/OpenILImage.h"
#include "engine/scene/Manager.h"

class TImageFileData;

// Where a file texture's options came from, so that a reload after a path change takes them
// the same way from the file it loads then.
enum class TTextureOptionsSource : uint8_t {
  Sidecar,         // the sidecar over the defaults (GetTexture)
  SidecarOrPlain,  // the sidecar when there is one, else the plain options (LoadTexture)
  Caller,          // given by the caller; kept as they are
};

class TTexture : public TManagedObject, public ITexture {
public:
  TTexture() = default;
  // Logs "Destroying texture: <name>" under "TTexture" and deletes the GL texture.
  ~TTexture() override;

  // From decoded pixels (image 0), see UploadImageData.
  static TRefPtr<TTexture> Create(const TImageFileData& data, const TTextureLimits& limits);
  // From a DevIL image; the texture keeps the options.
  static TRefPtr<TTexture> CreateFromImage(TOpenILImage& image, std::unique_ptr<TImageMetadata> options,
                                           const TTextureLimits& limits);

  // Uploads image into a new GL texture with options. With rebuild, logs "Rebuilding texture:
  // <name>" and replaces the old GL texture and options, only once the new upload succeeded.
  void Upload(TOpenILImage& image, std::unique_ptr<TImageMetadata> options, bool rebuild, const TTextureLimits& limits);

  void Bind() override;
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }

  unsigned GLName() const { return glName_; }
  int BytesPerPixel() const { return bytesPerPixel_; }
  // Null for textures made from pixels.
  const TImageMetadata* Options() const { return options_.get(); }
  // The name the texture was asked for (folder included), for lookups after a path change.
  const std::string& RequestedName() const { return requestedName_; }
  void SetRequestedName(const std::string& name) { requestedName_ = name; }
  // The file whose pixels the texture holds now (the last Upload's image). After a path change
  // it may differ from the name the texture is registered under.
  const std::string& ShownFile() const { return shownFile_; }
  TTextureOptionsSource OptionsSource() const { return optionsSource_; }
  void SetOptionsSource(TTextureOptionsSource source) { optionsSource_ = source; }

private:
  int bytesPerPixel_ = 0;
  int width_ = 0, height_ = 0;
  unsigned glName_ = 0;
  std::unique_ptr<TImageMetadata> options_;
  std::string requestedName_;
  std::string shownFile_;
  TTextureOptionsSource optionsSource_ = TTextureOptionsSource::Sidecar;
};

class TCubeMap : public TManagedObject, public ITexture {
public:
  // A new GL texture; size -1 x -1 until the first face.
  TCubeMap();
  // Logs "Destroying texture: <name>" under "TCubeMap" and deletes the GL texture.
  ~TCubeMap() override;

  // Face 0-5: +X, -X, +Y, -Y, +Z, -Z. The first face sets the size and the sampler state
  // (filters from its mipmap flag, its anisotropy, clamp to edge). A face that is not square,
  // or whose size differs from the first, raises EEngineError naming the face (faceName when
  // given, else its index).
  void Load(int face, const TImageFileData& data, const TTextureLimits& limits, const std::string& faceName = {});

  void Bind() override;
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  unsigned GLName() const { return glName_; }

private:
  bool firstFacePending_ = true;
  int width_ = -1, height_ = -1;
  unsigned glName_ = 0;
};
