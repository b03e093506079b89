// The engine's own image readers (TGA, QTEX), the DevIL-backed bitmap and picture readers,
// and their errors on damaged files.
#include <gtest/gtest.h>

#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageWriter.h"
#include "platform/Exception.h"
#include "tests/engine/images/ImageFiles_support.h"

namespace {

std::vector<uint8_t> Ramp(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + 1);
  return v;
}

std::string Qtex(uint32_t magic, uint32_t version, uint32_t w, uint32_t h, uint32_t code, uint32_t count,
                 size_t pixelBytes) {
  std::string s;
  PutLE(s, magic, 4);
  PutLE(s, version, 4);
  PutLE(s, w, 4);
  PutLE(s, h, 4);
  PutLE(s, code, 4);
  PutLE(s, count, 4);
  s += char(0);
  s += char(1);
  PutLE(s, 8, 4);
  s.append(pixelBytes, char(7));
  return s;
}

// The error message of loading, or "" when it loads.
std::string ErrorOf(const std::string& file) {
  try {
    LoadImageFile(file);
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

TEST(ImageReaders, ReadFilesOfEachFormat) {
  TTempFolder dir("images");
  const auto bgr = Ramp(2 * 2 * 3);

  // Extensions compare lower-cased: ".TGA" is a TGA.
  dir.Write("upper.TGA", EncodeTGA(2, 2, 24, bgr));
  auto tga = LoadImageFile(dir.Path() + "upper.TGA");
  EXPECT_EQ(tga->pixelCode, kPixelBGR);
  EXPECT_EQ(tga->width, 2);
  EXPECT_EQ(tga->pixels, bgr);

  // A 4-byte ID moves the pixels to byte 22; they stay in file order.
  dir.Write("id.tga", EncodeTGA(2, 2, 24, bgr, "abcd"));
  EXPECT_EQ(LoadTGA(dir.Path() + "id.tga")->pixels, bgr);

  const struct {
    int depth;
    int32_t code;
  } depths[] = {{8, kPixelLuminance}, {32, kPixelBGRA}};
  for (const auto& d : depths) {
    dir.Write("d.tga", EncodeTGA(2, 2, d.depth, Ramp(size_t(2 * 2 * d.depth / 8))));
    EXPECT_EQ(LoadTGA(dir.Path() + "d.tga")->pixelCode, d.code) << d.depth;
  }
  // Depth 16 reads its pixels but leaves the code unknown.
  std::string d16 = EncodeTGA(4, 2, 8, Ramp(8));
  d16[12] = 2;  // 2 x 2 at 16 bits: the same 8 bytes
  d16[16] = 16;
  dir.Write("d16.tga", d16);
  auto image16 = LoadTGA(dir.Path() + "d16.tga");
  EXPECT_EQ(image16->pixelCode, kPixelUnknown);
  EXPECT_EQ(image16->pixels.size(), 8u);

  // Two 4 x 4 images in code 4: 128 pixel bytes, options from the file.
  TImageFileData two;
  two.width = two.height = 4;
  two.pixelCode = kPixelBGRA;
  two.imageCount = 2;
  two.mipmap = false;
  two.disableCompression = true;
  two.anisotropy = 8;
  two.pixels = Ramp(128);
  dir.Write("two.qtex", EncodeQTEX(two));
  auto q = LoadImageFile(dir.Path() + "two.qtex");
  EXPECT_EQ(q->pixels, two.pixels);
  EXPECT_EQ(q->imageCount, 2);
  EXPECT_FALSE(q->mipmap);
  EXPECT_TRUE(q->disableCompression);
  EXPECT_FALSE(q->suppressResizing);
  EXPECT_EQ(q->anisotropy, 8);

  // Code 5 keeps the stored layout of five bytes a pixel.
  dir.Write("alpha.qtex", Qtex(0xAAAAAAAA, 256, 2, 2, 5, 1, 20));
  EXPECT_EQ(LoadQTEX(dir.Path() + "alpha.qtex")->pixels.size(), 20u);
}

TEST(ImageReaders, BitmapsComeBottomRowFirst) {
  TTempFolder dir("images");
  // Top row blue, green; bottom row red, white (BGR bytes).
  const std::vector<uint8_t> topFirst = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const std::vector<uint8_t> bottomFirst = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
  for (bool topDown : {false, true}) {
    dir.Write("p.bmp", MakeBMP24(2, 2, topFirst, topDown));
    auto image = LoadImageFile(dir.Path() + "p.bmp");
    EXPECT_EQ(image->pixelCode, kPixelBGR);
    EXPECT_EQ(image->pixels, bottomFirst) << "top-down file: " << topDown;
  }
  // A palette bitmap is converted to 24 bits.
  dir.Write("pal.bmp", MakeBMP8(2, 1, {1, 0}, {10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(LoadBMP(dir.Path() + "pal.bmp")->pixels, (std::vector<uint8_t>{40, 50, 60, 10, 20, 30}));
}

TEST(ImageReaders, PicturesDecodeToBGR) {
  TTempFolder dir("images");
  const std::vector<uint8_t> grey(8 * 8 * 3, 128);
  MakeWithDevIL(dir.Path() + "p.png", 8, 8, grey);
  MakeWithDevIL(dir.Path() + "p.jpg", 8, 8, grey);
  std::filesystem::rename(dir.Path() + "p.jpg", dir.Path() + "p.jpeg");
  for (const char* name : {"p.png", "p.jpeg"}) {
    auto image = LoadImageFile(dir.Path() + name);
    EXPECT_EQ(image->pixelCode, kPixelBGR) << name;
    ASSERT_EQ(image->pixels.size(), 8u * 8u * 3u) << name;
    EXPECT_NEAR(image->pixels[0], 128, 4) << name;
  }
  dir.Write("p.gif", "GIF89a");
  EXPECT_EQ(ErrorOf(dir.Path() + "p.gif"),
            "LoadPicture: unknown picture file extension (.gif): " + dir.Path() + "p.gif");
}

TEST(ImageReaders, DamagedFilesGiveNamedErrors) {
  TTempFolder dir("images");
  const std::string file = dir.Path() + "x.qtex";
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {Qtex(0xAAAAAAAB, 256, 1, 1, 4, 1, 4), "LoadQTEX: this is not QTEX file: " + file},
      {Qtex(0xAAAAAAAA, 257, 1, 1, 4, 1, 4), "LoadQTEX: " + file + ": bad QTEX file version: 257"},
      {Qtex(0xAAAAAAAA, 256, 2, 2, 4, 1, 15), "LoadQTEX: file is truncated: " + file},
      // Size products beyond a signed 32-bit count are refused before anything is allocated.
      {Qtex(0xAAAAAAAA, 256, 65536, 65536, 4, 1, 0), "LoadQTEX: image too large: " + file},
      {Qtex(0xAAAAAAAA, 256, 0x80000000u, 1, 1, 1, 0), "LoadQTEX: image too large: " + file},
      {Qtex(0xAAAAAAAA, 256, 65536, 8192, 4, 1, 0), "LoadQTEX: image too large: " + file},
  };
  for (const auto& c : cases) {
    dir.Write("x.qtex", c.bytes);
    EXPECT_EQ(ErrorOf(file), c.message);
  }

  // Every cut of a valid file, at each header field and inside the pixels, is a truncation.
  TImageFileData image;
  image.width = image.height = 2;
  image.pixelCode = kPixelBGR;
  image.pixels = Ramp(12);
  const std::string qtex = EncodeQTEX(image), tga = EncodeTGA(2, 2, 24, image.pixels, "id");
  for (size_t n = 0; n < qtex.size(); ++n) {
    dir.Write("x.qtex", qtex.substr(0, n));
    EXPECT_EQ(ErrorOf(file), "LoadQTEX: file is truncated: " + file) << n;
  }
  for (size_t n = 0; n < tga.size(); ++n) {
    dir.Write("x.tga", tga.substr(0, n));
    EXPECT_EQ(ErrorOf(dir.Path() + "x.tga"), "LoadTGA: file is truncated: " + dir.Path() + "x.tga") << n;
  }
  std::string huge = EncodeTGA(1, 1, 32, Ramp(4));
  huge[12] = huge[13] = huge[14] = huge[15] = char(0xFF);
  dir.Write("huge.tga", huge);
  EXPECT_EQ(ErrorOf(dir.Path() + "huge.tga"), "LoadTGA: image too large: " + dir.Path() + "huge.tga");

  EXPECT_EQ(ErrorOf(dir.Path() + "missing.tga"), "Cannot open file \"" + dir.Path() + "missing.tga\"");
  // A bitmap whose data offset points past the end never reaches the decoder.
  std::string bmp = MakeBMP24(2, 2, Ramp(12));
  bmp[13] = char(0x80);
  dir.Write("far.bmp", bmp);
  EXPECT_EQ(ErrorOf(dir.Path() + "far.bmp"), "LoadBMP: truncated pixels: " + dir.Path() + "far.bmp");
  // Run-length bitmaps are refused: the gate bounds only uncompressed rows.
  bmp = MakeBMP24(2, 2, Ramp(12));
  bmp[30] = 1;
  dir.Write("rle.bmp", bmp);
  EXPECT_EQ(ErrorOf(dir.Path() + "rle.bmp"), "LoadBMP: unsupported bitmap compression: " + dir.Path() + "rle.bmp");
  // A PNG chunk whose CRC does not match its bytes never reaches the decoder.
  std::string png = MakeWithDevIL(dir.Path() + "p.png", 4, 4, Ramp(48));
  png[20] = char(png[20] ^ 1);  // inside IHDR
  dir.Write("p.png", png);
  EXPECT_EQ(ErrorOf(dir.Path() + "p.png"), "LoadPicture: chunk CRC mismatch: " + dir.Path() + "p.png");
}

}  // namespace
