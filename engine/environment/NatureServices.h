#pragma once
// The environment's loaders on the engine's managers: textures and cube maps from the texture
// manager, the sky model as a solid object on a parentless node (none without a mesh manager),
// the ground height field through the ground subsystem, the water from the water subsystem.
#include "engine/environment/Nature.h"

// A water with the setup side of its kind (projected-grid or simple); empty for null.
TNatureWater MakeNatureWater(std::unique_ptr<TWaterBase> water);

class TEngineNatureServices : public INatureServices {
public:
  // engineIni: the projected-grid water's settings (null: its defaults). Not owned.
  explicit TEngineNatureServices(const TIniFile* engineIni = nullptr) : engineIni_(engineIni) {}
  TRefPtr<ITexture> LoadCubeMap(const std::array<std::string, 6>& faces) override;
  TRefPtr<ITexture> LoadFlareTexture(const std::string& file, bool disableCompression) override;
  std::unique_ptr<ISkyModel> LoadSkyModel(const std::string& file) override;
  TNatureWater CreateWater(TWaterKind kind) override;
  void BuildGround(const std::string& cacheFile, const std::string& meshFile, int size, const TMat4& matrix) override;

private:
  const TIniFile* engineIni_;
};
