#pragma once
// The environment's loaders on the engine's managers: textures and cube maps from the texture
// manager, the sky model as a solid object on a parentless node (none without a mesh manager),
// the ground height field through the ground subsystem. The water comes from its subsystem
// where the build has it; without one, the environment has no water.
#include "engine/environment/Nature.h"

class TEngineNatureServices : public INatureServices {
public:
  TRefPtr<ITexture> LoadCubeMap(const std::array<std::string, 6>& faces) override;
  TRefPtr<ITexture> LoadFlareTexture(const std::string& file, bool disableCompression) override;
  std::unique_ptr<ISkyModel> LoadSkyModel(const std::string& file) override;
  TNatureWater CreateWater(TWaterKind kind) override;
  void BuildGround(const std::string& cacheFile, const std::string& meshFile, int size, const TMat4& matrix) override;
};
