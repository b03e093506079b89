#include "engine/environment/NatureServices.h"

#include "engine/resources/TextureManager.h"
#include "platform/Exception.h"

namespace {
TTextureManager& Textures() {
  TTextureManager* textures = TextureManager();
  if (!textures) throw EEngineError("TNature: no texture manager");
  return *textures;
}
}  // namespace

TRefPtr<ITexture> TEngineNatureServices::LoadCubeMap(const std::array<std::string, 6>& faces) {
  return Textures().LoadCubeMap(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
}

TRefPtr<ITexture> TEngineNatureServices::LoadFlareTexture(const std::string& file, bool disableCompression) {
  return LoadFlareAtlas(file, disableCompression);
}

std::unique_ptr<ISkyModel> TEngineNatureServices::LoadSkyModel(const std::string&) { return nullptr; }

TNatureWater TEngineNatureServices::CreateWater(TWaterKind) { return {}; }

void TEngineNatureServices::BuildGround(const std::string&, const std::string&, int, const TMat4&) {}
