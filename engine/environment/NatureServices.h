#pragma once
// The environment's loaders on the engine's managers: textures and cube maps from the texture
// manager. The sky model, the water and the ground height field come from their subsystems
// where the build has them; without one, that part of the environment stays empty.
#include "engine/environment/Nature.h"

class TEngineNatureServices : public INatureServices {
public:
  TRefPtr<ITexture> LoadCubeMap(const std::array<std::string, 6>& faces) override;
  TRefPtr<ITexture> LoadFlareTexture(const std::string& file, bool disableCompression) override;
  std::unique_ptr<ISkyModel> LoadSkyModel(const std::string& file) override;
  TNatureWater CreateWater(TWaterKind kind) override;
  void BuildGround(const std::string& cacheFile, const std::string& meshFile, int size, const TMat4& matrix) override;
};
