#pragma once
// The texture cache. File textures are found through the search paths and cached by resolved
// file name and loading options: asking again for the same file with the same options (or,
// through GetTexture, with any) shares the texture; other options make a second texture of
// that file, registered under the file name with the options appended. Textures from decoded
// pixels and cube maps are never registered and live as long as they are referenced.
//
// Lifecycle: created with the engine's managers; Initialize once the GL context exists (no
// texture may be made before); locked around a reload so that dropped textures the reload
// asks for again are reused; PathsChanged after the search paths changed.
// Main (GL) thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/resources/ITexture.h"
#include "engine/resources/ImageMetadata.h"
#include "engine/resources/OpenILImage.h"
#include "engine/scene/Manager.h"

class TIniFile;
class TImageFileData;
class TTexture;
enum class TTextureOptionsSource : uint8_t;

class TTextureManager : public TManager {
public:
  // Registers itself as TextureManager().
  TTextureManager();
  ~TTextureManager() override;

  // Limits from the hardware and "Engine.ini" [Textures] MaxSize (ReadMaxSize). Fewer than two
  // texture units raise EEngineError "MaxTextureUnitsARB < 2 !".
  void Initialize(const TIniFile& engineIni);
  // [Textures] MaxSize, the hardware's maximum when missing: a power of 2 from 64 (the least
  // any OpenGL offers) to 65536, else EEngineError naming the file, section and key. Textures
  // are scaled to powers of 2 no larger than it.
  static int ReadMaxSize(const TIniFile& engineIni, int hardwareMax);

  // As TManager, then "Locked" / "UnLocked" under "TextureManager".
  void Lock() override;
  void Unlock() override;

  // The texture of that file: any cached texture of it, else loaded with its sidecar over the
  // defaults. A missing file raises Exception "File not found: <name>".
  TRefPtr<ITexture> GetTexture(const std::string& fileName);
  // With the sidecar when there is one, else the plain options (no resizing, no compression,
  // no mipmaps, bilinear).
  TRefPtr<ITexture> LoadTexture(const std::string& fileName);
  // With the caller's options (the sidecar is not read); null options are an EAssertionFailed.
  TRefPtr<ITexture> LoadTextureEx(const std::string& fileName, std::unique_ptr<TImageMetadata> options);
  TRefPtr<ITexture> LoadTextureWithOptions(const std::string& fileName, bool mipmap, bool suppressResizing,
                                           int anisotropy, bool disableCompression);
  // A new unregistered texture from a resolved file and its sidecar (or the defaults).
  TRefPtr<TTexture> LoadFromFile(const std::string& resolvedName);

  // An unregistered texture from decoded pixels, scaled down to the maximum size first.
  TRefPtr<ITexture> CreateFromImageData(TImageFileData& data);
  // When data allows resizing and its width exceeds the maximum size, every image is scaled to
  // maximum size x maximum size (square; only the width is compared). Returns the data to use:
  // data itself (scaled in place unless keepSource), or a scaled copy held in copy.
  TImageFileData& ResizeImage(TImageFileData& data, const std::string& name, bool keepSource,
                              std::unique_ptr<TImageFileData>& copy);

  // An unregistered cube map from six files read by the engine's own readers: n1 +X, n2 -X,
  // n3 +Y, n4 -Y, n5 -Z, n6 +Z; the sampler state comes from n1.
  TRefPtr<ITexture> LoadCubeMap(const std::string& n1, const std::string& n2, const std::string& n3,
                                const std::string& n4, const std::string& n5, const std::string& n6);

  // After the search paths changed: every registered texture whose name (as it was asked for)
  // now resolves to another file than the one it shows is rebuilt in place from that file,
  // with its sidecar read again (caller options are kept); holders keep their references and
  // see the new pixels, and a folder that comes back brings its own pixels back. A texture
  // whose file is found nowhere now keeps its pixels. A registered object that is not a file
  // texture and whose folder left raises EEngineError "TTextureManager.PathsChanged: Can't
  // rebuild texture type <class>".
  void PathsChanged();

  const TTextureLimits& Limits() const { return limits_; }
  // Test seam: limits without a GL query.
  void SetLimits(const TTextureLimits& limits) { limits_ = limits; }
  int TextureUnits() const { return textureUnits_; }

private:
  // A registered texture of that resolved file: with options equal to options, or any (the one
  // registered under the plain name first) when options is null.
  TTexture* FindFileTexture(const std::string& resolvedName, const TImageMetadata* options) const;
  TRefPtr<ITexture> LoadAndRegister(const std::string& requested, const std::string& resolved,
                                    std::unique_ptr<TImageMetadata> options, TTextureOptionsSource source);
  TRefPtr<ITexture> LoadWithOptions(const std::string& fileName, std::unique_ptr<TImageMetadata> options,
                                    const std::string& resolved, TTextureOptionsSource source);

  TTextureLimits limits_;
  int textureUnits_ = 0;
};

// The texture manager of the process, or nullptr.
TTextureManager* TextureManager();
