#pragma once
// The GUI toolkit's textures come from the engine's texture manager: the adapter the engine
// installs for the toolkit while it has a texture manager.
#include "engine/gui/GuiResources.h"

class TTextureManager;

class TEngineGuiTextures final : public IGuiTextureLoader {
public:
  explicit TEngineGuiTextures(TTextureManager& textures) : textures_(textures) {}
  TRefPtr<ITexture> LoadTextureWithOptions(const std::string& fileName, const TGuiTextureOptions& options) override;
  TRefPtr<ITexture> GetTexture(const std::string& fileName) override;
  TRefPtr<ITexture> LoadTexture(const std::string& fileName) override;

private:
  TTextureManager& textures_;
};
