// The water's assets: the Fresnel ramp, the foam texture and the beach mesh.
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/WaterAssets.h"

void GenerateWater(const TAssetOutput& out) {
  out.Write(kFresnelFile, MakeFresnelTga());
  out.Write(kTrailFoamFile, MakeTrailFoamTga());
  out.Write(kBeachMeshFile, MakeBeachKvb());
}
