// The generated textures: every file a model names is there for the search paths, the engine's
// own readers take every image with its sidecar, and DevIL decodes every model texture.
#include <gtest/gtest.h>

#include <set>

#include "GeneratedData_support.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageMetadata.h"
#include "engine/resources/ModelFile.h"
#include "engine/resources/OpenILImage.h"
#include "tools/assetgen/AssetGen.h"

namespace {

std::set<std::string> TexturesNamedByModels() {
  std::set<std::string> names;
  TGeneratedData& data = TGeneratedData::Get();
  for (const std::string& model : data.FilesEndingWith(".sob"))
    for (const TModelLod& lod : ReadModelFile(data.Path(model)).Lods)
      for (const TModelSubMesh& s : lod.SubMeshes)
        for (const TModelRenderCase& c : s.Material.RenderCases)
          for (const TModelMap& m : c.Maps)
            if (!m.Filename.empty()) names.insert(m.Filename);
  return names;
}

TEST(GeneratedTextures, EveryModelTextureIsFoundAndDecodes) {
  TGeneratedData& data = TGeneratedData::Get();
  TFileServices& files = data.FileServices();
  const auto names = TexturesNamedByModels();
  ASSERT_GE(names.size(), 10u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = files.FindFile(name);
    TOpenILImage image(path, nullptr, TTextureLimits{});
    EXPECT_GT(image.Info().Width, 0u);
    // The sidecar's texture keys are all ones the texture manager knows.
    const auto options = TImageMetadata::CreateFromFile(SidecarName(path));
    EXPECT_NE(options->filter, kFilterInvalid);
    EXPECT_NE(options->wrapS, 0u);
    EXPECT_NE(options->wrapT, 0u);
  }
  // The second craft skin is there for the program to choose, though no model names it.
  EXPECT_NO_THROW(files.FindFile("textures\\craft\\craft_skin2.tga"));
}

TEST(GeneratedTextures, EngineReadersTakeEveryImageWithItsSidecar) {
  TGeneratedData& data = TGeneratedData::Get();
  struct TCase {
    const char* File;
    int32_t Code, Width, Height;
    bool Mipmap;
  };
  const TCase cases[] = {
      {"textures/sand.tga", kPixelBGR, 128, 128, true},
      {"textures/buoy.tga", kPixelBGR, 16, 64, false},             // sidecar: no mipmaps
      {"textures/banner.tga", kPixelBGRA, 256, 32, true},          // sidecar: black is transparent
      {"textures/palm_leaf.tga", kPixelBGRA, 64, 128, true},       // its own alpha
      {"textures/sky/sky_dome.tga", kPixelBGR, 4, 128, false},
      {"textures/water/foam.qtex", kPixelLuminance, 64, 64, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const auto image = LoadImageFile(data.Path(c.File));
    EXPECT_EQ(image->pixelCode, c.Code);
    EXPECT_EQ(image->width, c.Width);
    EXPECT_EQ(image->height, c.Height);
    EXPECT_EQ(image->mipmap, c.Mipmap);
    EXPECT_EQ(image->pixels.size(), size_t(c.Width) * size_t(c.Height) * size_t(PixelCodeBytes(c.Code)));
  }
  // The banner's black surround became transparent and its cloth stayed opaque: through the
  // engine's readers, and through DevIL with the sidecar's options, as the gate model loads it.
  const auto banner = LoadImageFile(data.Path("textures/banner.tga"));
  auto alpha = [&](int x, int y) { return banner->pixels[(size_t(y) * 256 + size_t(x)) * 4 + 3]; };
  EXPECT_EQ(alpha(10, 0), 0);
  EXPECT_EQ(alpha(10, 16), 255);
  const std::string bannerPath = data.Path("textures/banner.tga");
  const auto options = TImageMetadata::CreateFromFile(SidecarName(bannerPath));
  TOpenILImage modelBanner(bannerPath, options.get(), TTextureLimits{});
  ASSERT_EQ(modelBanner.Info().Format, static_cast<ILenum>(IL_BGRA));
  auto modelAlpha = [&](int x, int y) { return modelBanner.Info().Data[(size_t(y) * 256 + size_t(x)) * 4 + 3]; };
  EXPECT_EQ(modelAlpha(10, 0), 0);
  EXPECT_EQ(modelAlpha(10, 31), 0);
  EXPECT_EQ(modelAlpha(10, 16), 255);
  // The palm frond has both transparent and opaque texels.
  const auto leaf = LoadImageFile(data.Path("textures/palm_leaf.tga"));
  std::set<uint8_t> leafAlpha;
  for (size_t i = 3; i < leaf->pixels.size(); i += 4) leafAlpha.insert(leaf->pixels[i]);
  EXPECT_EQ(leafAlpha, (std::set<uint8_t>{0, 255}));
}

TEST(GeneratedTextures, EveryDayTimeHasItsOwnSkyOfSixEqualSquares) {
  TGeneratedData& data = TGeneratedData::Get();
  std::set<std::vector<uint8_t>> horizons;
  for (size_t k = 0; k < std::size(kSkyNames); ++k) {
    SCOPED_TRACE(kSkyNames[k]);
    const std::string stem = std::string("textures/sky/") + SkyTextureStem(k);
    for (const char* face : {"posx", "negx", "posy", "negy", "negz", "posz"}) {
      SCOPED_TRACE(face);
      const auto image = LoadImageFile(data.Path(stem + face + ".tga"));
      EXPECT_EQ(image->pixelCode, kPixelBGR);
      EXPECT_EQ(image->width, 64);
      EXPECT_EQ(image->height, 64);
    }
    // Up is brighter blue than down: +Z against -Z, at the face centres (blue byte first).
    const auto up = LoadImageFile(data.Path(stem + "posz.tga"));
    const auto down = LoadImageFile(data.Path(stem + "negz.tga"));
    const size_t centre = (32 * 64 + 32) * 3;
    EXPECT_GT(up->pixels[centre], down->pixels[centre] + 40);
    // The dome's horizon row tells the day times apart.
    const auto dome = LoadImageFile(data.Path(stem + "dome.tga"));
    horizons.insert(std::vector<uint8_t>(dome->pixels.begin(), dome->pixels.begin() + 3));
  }
  EXPECT_EQ(horizons.size(), std::size(kSkyNames));
}

}  // namespace
