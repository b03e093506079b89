// Every reader fed truncated and bit-flipped copies of valid files: each copy is decoded or
// refused with an error naming the file, never a crash, a hang or a read past the end (run under
// AddressSanitizer). The DevIL path is exercised twice: through the engine's own readers and
// through the file-texture image (which needs no GL until upload).
#include <gtest/gtest.h>

#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageWriter.h"
#include "engine/resources/OpenILImage.h"
#include "platform/Exception.h"
#include "tests/engine/images/ImageFiles_support.h"

namespace {

std::vector<uint8_t> Noise(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = 12345;
  for (auto& b : v) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
  return v;
}

struct Sample {
  std::string name;
  std::string bytes;
};

std::vector<Sample> Samples(const std::string& folder) {
  TImageFileData q;
  q.width = q.height = 4;
  q.pixelCode = kPixelBGRA;
  q.imageCount = 2;
  q.pixels = Noise(128);
  std::vector<uint8_t> indices = Noise(9 * 3);
  for (auto& i : indices) i %= 3;
  return {
      {"a.tga", EncodeTGA(5, 3, 24, Noise(45), "ab")},
      {"b.tga", EncodeTGA(3, 3, 32, Noise(36))},
      {"c.qtex", EncodeQTEX(q)},
      {"d.bmp", MakeBMP24(5, 3, Noise(45))},
      {"e.bmp", MakeBMP8(9, 3, indices, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"f.png", MakeWithDevIL(folder + "f.png", 6, 5, Noise(90))},
      {"g.jpg", MakeWithDevIL(folder + "g.jpg", 8, 8, Noise(192))},
  };
}

// Loads one variant both ways; fails the test on anything but success or our exceptions.
void Feed(const std::string& file, int& decoded, int& refused) {
  for (int reader = 0; reader < 2; ++reader) {
    if (reader == 1 && LowerExtension(file) == ".qtex") continue;
    try {
      if (reader == 0)
        LoadImageFile(file);
      else
        TOpenILImage image(file, nullptr, TTextureLimits{});
      ++decoded;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
      ++refused;
    }
  }
}

TEST(ImageCorpus, TruncatedAndBitFlippedFilesDecodeOrFailCleanly) {
  TTempFolder dir("corpus");
  for (const Sample& s : Samples(dir.Path())) {
    SCOPED_TRACE(s.name);
    ASSERT_GT(s.bytes.size(), 20u);
    const std::string file = dir.Path() + "v_" + s.name;
    int decoded = 0, refused = 0;
    for (size_t n = 0; n < s.bytes.size(); ++n) {
      dir.Write("v_" + s.name, s.bytes.substr(0, n));
      Feed(file, decoded, refused);
    }
    for (size_t i = 0; i < s.bytes.size(); ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string flipped = s.bytes;
        flipped[i] = char(flipped[i] ^ (1 << bit));
        dir.Write("v_" + s.name, flipped);
        Feed(file, decoded, refused);
      }
    }
    // The intact file decodes.
    dir.Write("v_" + s.name, s.bytes);
    int ok = 0, bad = 0;
    Feed(file, ok, bad);
    EXPECT_EQ(bad, 0);
    EXPECT_GT(refused, 0);
  }
}

}  // namespace
