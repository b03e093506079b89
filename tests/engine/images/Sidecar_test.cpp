// The ".metadata" sidecar as the engine's own readers apply it: options and colour-keyed alpha.
#include <gtest/gtest.h>

#include <functional>

#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageWriter.h"
#include "platform/Exception.h"
#include "tests/engine/images/ImageFiles_support.h"

namespace {

// Four BGR pixels: black, pure red, white, grey.
const std::vector<uint8_t> kPixels = {0, 0, 0, 0, 0, 255, 255, 255, 255, 9, 9, 9};

// Takes every fourth byte from index 3, the alpha of BGRA pixels, so for a 2 x 2 image it gives
// four values; it is meaningful only after the image has been turned into BGRA.
std::vector<uint8_t> Alphas(const TImageFileData& image) {
  std::vector<uint8_t> a;
  for (size_t i = 3; i < image.pixels.size(); i += 4) a.push_back(image.pixels[i]);
  return a;
}

// Each case writes a 2 x 2 TGA and a sidecar with the same base name ("img.metadata" next to
// "img.tga"), loads the picture, and then either runs the case's check or matches part of the
// error text.
TEST(Sidecar, KeysOptionsAndAlpha) {
  struct Case {
    const char* name;
    std::string sidecar;
    int depth;  // 24 or 8 (luminance)
    std::function<void(const TImageFileData&)> check;
    // An empty error means the load must succeed; a non-empty one must appear in the thrown
    // message.
    std::string error = {};  // expected part of the message, which names the sidecar, when the load fails
  };
  // Alpha expectations follow kPixels: superblack gives alpha 0 only to the black first pixel,
  // superwhite only to the white third pixel, and a keyed pixel takes alpha_value when it is
  // given, otherwise 0.
  const Case cases[] = {
      {"blanks around key and value", "  mipmap  =  0  \n", 24, [](const TImageFileData& i) { EXPECT_FALSE(i.mipmap); }},
      {"line without = is skipped", "mipmap 0\nanisotropy=4\n", 24,
       [](const TImageFileData& i) {
         EXPECT_TRUE(i.mipmap);
         EXPECT_EQ(i.anisotropy, 4);
       }},
      {"keys in any case", "MipMap=0\nDisableCompression=1\nSuppress_Resizing=2\n", 24,
       [](const TImageFileData& i) {
         EXPECT_FALSE(i.mipmap);
         EXPECT_TRUE(i.disableCompression);
         EXPECT_TRUE(i.suppressResizing);
       }},
      {"last line wins", "mipmap=0\nmipmap=1\n", 24, [](const TImageFileData& i) { EXPECT_TRUE(i.mipmap); }},
      {"CR-LF lines", "mipmap=0\r\nalpha_mask=superwhite\r\n", 24,
       [](const TImageFileData& i) {
         EXPECT_FALSE(i.mipmap);
         EXPECT_EQ(Alphas(i), (std::vector<uint8_t>{255, 255, 0, 255}));
       }},
      {"texture keys are ignored here", "filter=nearest\nwrap_s=bogus\n", 24,
       [](const TImageFileData& i) { EXPECT_EQ(i.pixelCode, kPixelBGR); }},
      {"superblack makes BGR into BGRA", "alpha_mask=superblack", 24,
       [](const TImageFileData& i) {
         EXPECT_EQ(i.pixelCode, kPixelBGRA);
         EXPECT_EQ(Alphas(i), (std::vector<uint8_t>{0, 255, 255, 255}));
       }},
      // Key bytes compare in storage order: "0000FF" is blue 0, green 0, red 255.
      {"hex colour keys pure red", "alpha_value=128\nalpha_mask=0000FF", 24,
       [](const TImageFileData& i) { EXPECT_EQ(Alphas(i), (std::vector<uint8_t>{255, 128, 255, 255})); }},
      {"short hex leaves the rest 0", "alpha_mask=00", 24,
       [](const TImageFileData& i) { EXPECT_EQ(Alphas(i), (std::vector<uint8_t>{0, 255, 255, 255})); }},
      {"top left pixel is the first in memory", "alpha_value=7\nalpha_mask=TopLeftPixel", 24,
       [](const TImageFileData& i) { EXPECT_EQ(Alphas(i), (std::vector<uint8_t>{7, 255, 255, 255})); }},
      {"alpha_value alone changes nothing", "alpha_value=128", 24,
       [](const TImageFileData& i) {
         EXPECT_EQ(i.pixelCode, kPixelBGR);
         EXPECT_EQ(i.pixels, kPixels);
       }},
      {"bad integer", "anisotropy=lots", 24, nullptr, "'lots' is not a valid integer value"},
      {"raw bytes shown escaped", "mipmap=\x01\xfe", 24, nullptr, "'\\x01\\xFE' is not a valid integer value"},
      {"alpha_value above 255", "alpha_value=256", 24, nullptr, "ReadImageFileMetadata: alpha_value 256 outside 0-255"},
      {"bad colour", "alpha_mask=zz0000", 24, nullptr, "Bad color format zz0000 (in file "},
      {"mask on a luminance image", "alpha_mask=superblack", 8, nullptr,
       "CreateAlpha may be used only for RGB and RGBA images"},
  };
  TTempFolder dir("sidecar");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A depth of 8 needs one luminance byte for each of the four pixels, so different pixels are
    // used for it.
    const std::vector<uint8_t> pixels = c.depth == 24 ? kPixels : std::vector<uint8_t>{1, 2, 3, 4};
    dir.Write("img.tga", EncodeTGA(2, 2, c.depth, pixels));
    dir.Write("img.metadata", c.sidecar);
    try {
      auto image = LoadImageFile(dir.Path() + "img.tga");
      // Reaching this line when an error was expected fails the case, because the load should have
      // thrown.
      EXPECT_TRUE(c.error.empty()) << "loaded, expected " << c.error;
      if (c.check) c.check(*image);
    } catch (const Exception& e) {
      EXPECT_FALSE(c.error.empty()) << e.Message();
      EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
      // Every sidecar error must name the sidecar's path, not the picture's.
      EXPECT_NE(e.Message().find(dir.Path() + "img.metadata"), std::string::npos) << e.Message();
    }
  }
}

// The sidecar's alpha mask converts the QTEX pixels from BGR to BGRA but leaves the mipmap and
// anisotropy options that the QTEX header carried.
TEST(Sidecar, CreateAlphaKeepsOptionsOfTheFile) {
  TTempFolder dir("sidecar");
  TImageFileData q;
  q.width = q.height = 2;
  q.pixelCode = kPixelBGR;
  q.mipmap = false;
  q.anisotropy = 4;
  q.pixels = kPixels;
  dir.Write("q.qtex", EncodeQTEX(q));
  dir.Write("q.metadata", "alpha_mask=superblack\n");
  // The sidecar for "q.qtex" is "q.metadata", found by replacing the extension.
  auto image = LoadImageFile(dir.Path() + "q.qtex");
  EXPECT_EQ(image->pixelCode, kPixelBGRA);
  EXPECT_FALSE(image->mipmap);
  EXPECT_EQ(image->anisotropy, 4);
}

}  // namespace
