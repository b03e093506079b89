// Texture options without GL: sidecar keys, filter and wrap names, and the target size of a
// file texture.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageMetadata.h"
#include "engine/resources/TextureManager.h"
#include "engine/resources/OpenILImage.h"
#include "platform/Exception.h"
#include "tests/core/TempFolder_support.h"

namespace {

// Each row names a filter or a wrap mode, and the column it does not name must read 0. So each
// parser returns 0 for a name outside its own set, and also for the empty string and the
// hyphenated spelling.
TEST(TextureOptions, NamesWithoutRegardToCase) {
  const struct {
    const char* text;
    uint8_t filter;
    uint32_t wrap;
  } cases[] = {
      {"Nearest", kFilterNearest, 0},           {"LINEAR", kFilterLinear, 0},
      {"bilinear", kFilterBilinear, 0},         {"TriLinear", kFilterTrilinear, 0},
      {"repeat", 0, GL_REPEAT},                 {"Clamp", 0, GL_CLAMP},
      {"clamp_to_edge", 0, GL_CLAMP_TO_EDGE},   {"CLAMP_TO_BORDER", 0, GL_CLAMP_TO_BORDER},
      {"mirrored_repeat", 0, GL_MIRRORED_REPEAT}, {"", 0, 0},
      {"clamp-to-edge", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToTextureFilter(c.text), c.filter) << c.text;
    EXPECT_EQ(StrToTextureWrap(c.text), c.wrap) << c.text;
  }
}

TEST(TextureOptions, SidecarOverDefaults) {
  TTempFolder dir("texopts");
  const TImageMetadata defaults;
  // A missing sidecar file gives a result equal to a default-built TImageMetadata rather than a
  // null pointer.
  EXPECT_TRUE(TImageMetadata::CreateFromFile(dir.Path() + "none.metadata")->Equals(&defaults));
  EXPECT_TRUE(defaults.mipmap);
  EXPECT_EQ(defaults.filter, kFilterTrilinear);
  EXPECT_EQ(defaults.wrapS, uint32_t(GL_REPEAT));
  // Surrounding spaces and the CRLF ending are trimmed, the line without '=' is skipped, and a
  // repeated key keeps its last value (anisotropy 8). The alpha_mask line does not stop the load.
  dir.Write("a.metadata", "  mipmap = 0 \nno equals sign\nfilter=NeArEsT\r\nwrap_s=clamp_to_edge\nwrap_t=sideways\n"
                          "anisotropy=2\nanisotropy=8\nalpha_mask=superblack\n");
  auto o = TImageMetadata::CreateFromFile(dir.Path() + "a.metadata");
  EXPECT_FALSE(o->mipmap);
  EXPECT_EQ(o->filter, kFilterNearest);
  EXPECT_EQ(o->wrapS, uint32_t(GL_CLAMP_TO_EDGE));
  EXPECT_EQ(o->wrapT, 0u);  // loads; the upload refuses it
  EXPECT_EQ(o->anisotropy, 8);
  // Equals compares the fields, so the copy matches until wrapT changes, and a null argument
  // compares unequal.
  TImageMetadata copy = *o;
  EXPECT_TRUE(o->Equals(&copy));
  copy.wrapT = GL_REPEAT;
  EXPECT_FALSE(o->Equals(&copy));
  EXPECT_FALSE(o->Equals(nullptr));

  dir.Write("b.metadata", "mipmap=yes\n");
  // A non-integer value for mipmap throws EConvertError with the file path in front of the
  // message. Reaching ADD_FAILURE means the read wrongly succeeded.
  try {
    TImageMetadata::CreateFromFile(dir.Path() + "b.metadata");
    ADD_FAILURE() << "read";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), dir.Path() + "b.metadata: 'yes' is not a valid integer value");
  }
}

// Each side goes to the nearest power of two: 300 becomes 256, and 200 becomes 256 since 56 is
// closer than 72. A 384 tie goes to 512. Without options maxSize caps the result. With
// suppressResizing only hwMaxSize does, so 4096 becomes 2048 while 64 stays.
TEST(TextureOptions, TargetSize) {
  TImageMetadata suppress;
  suppress.suppressResizing = true;
  const struct {
    int w, h;
    const TImageMetadata* options;
    int maxSize, hwMax;
    int tw, th;
  } cases[] = {
      {300, 200, nullptr, 2048, 2048, 256, 256},     // nearest powers of two
      {300, 200, nullptr, 128, 2048, 128, 128},      // capped at the maximum size
      {300, 200, &suppress, 128, 2048, 256, 256},    // capped only by the hardware
      {4096, 64, &suppress, 128, 2048, 2048, 64},
      {384, 384, nullptr, 2048, 2048, 512, 512},     // a tie goes up
      {1, 1, nullptr, 2048, 2048, 1, 1},
      {512, 256, nullptr, 2048, 2048, 512, 256},
  };
  for (const auto& c : cases) {
    TTextureLimits limits;
    limits.maxSize = c.maxSize;
    limits.hwMaxSize = c.hwMax;
    // Both outputs start at 0, so a call that writes nothing fails the checks instead of passing
    // on leftover values.
    int tw = 0, th = 0;
    TextureTargetSize(c.w, c.h, c.options, limits, tw, th);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h << " max " << c.maxSize;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h << " max " << c.maxSize;
  }
}

// Without a GL context (a headless engine) textures are refused with an error, not a crash.
TEST(TextureOptions, NoTextureWithoutContext) {
  // No GL context is current here, so CreateFromImageData must throw EEngineError rather than try
  // an upload.
  TTextureManager manager;
  TImageFileData data;
  data.width = data.height = 2;
  data.pixelCode = kPixelBGRA;
  // 2 × 2 BGRA pixels at 4 bytes each fill the 16 bytes.
  data.pixels.assign(16, 0);
  try {
    manager.CreateFromImageData(data);
    ADD_FAILURE() << "made a texture without GL";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(), "TTexture.Create: no current GL context");
  }
}

}  // namespace
