/*
 * Forwards each texture request of the GUI toolkit to the engine's texture manager, which it holds
 * by reference. The adapter stores no textures of its own.
 */
#include "engine/EngineGuiTextures.h"

#include "engine/resources/TextureManager.h"

TRefPtr<ITexture> TEngineGuiTextures::LoadTextureWithOptions(const std::string& fileName,
                                                             const TGuiTextureOptions& options) {
  // The toolkit's option flags are unpacked into the manager's positional parameters.
  return textures_.LoadTextureWithOptions(fileName, options.mipmaps, options.noResize, 0, options.disableCompression);
}

TRefPtr<ITexture> TEngineGuiTextures::GetTexture(const std::string& fileName) {
  return textures_.GetTexture(fileName);
}

TRefPtr<ITexture> TEngineGuiTextures::LoadTexture(const std::string& fileName) {
  return textures_.LoadTexture(fileName);
}
