// Textures come with the image writers; until then the models name files that are not there.
#include "tools/assetgen/AssetGen.h"

void GenerateTextures(const TAssetOutput&) {}
