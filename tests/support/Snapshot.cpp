/*
 * Read takes pixels from the GL read buffer in GL's bottom-up row order, and FromTopDownRgba flips
 * a screen grab's top-down rows into that same order, so At and Coverage index both kinds alike.
 * WritePng passes the bottom-up buffer to DevIL unchanged.
 */
#include "tests/support/Snapshot.h"

#include <IL/il.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

TSnapshot TSnapshot::Read(int width, int height) {
  TSnapshot s;
  s.width_ = width;
  s.height_ = height;
  s.rgba_.resize(size_t(width) * size_t(height) * 4);
  // Rows are packed with no padding, so the pixels fill the width x height x 4 buffer sized just
  // above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, s.rgba_.data());
  return s;
}

TSnapshot TSnapshot::FromTopDownRgba(int width, int height, const std::vector<uint8_t>& rgba) {
  TSnapshot s;
  s.width_ = width;
  s.height_ = height;
  const size_t row = size_t(width) * 4;
  s.rgba_.resize(row * size_t(height));
  // Row y of the result is row height-1-y of the grab: with height 240, the grab's top row 0
  // becomes row 239, so At(x, 0) is the bottom row.
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row), row,
                s.rgba_.begin() + std::ptrdiff_t(size_t(y) * row));
  return s;
}

TSnapshotPixel TSnapshot::At(int x, int y) const {
  // Four bytes per pixel, rows of width pixels: at width 320, pixel (2, 1) starts at byte (1 x 320
  // + 2) x 4 = 1288.
  const uint8_t* p = &rgba_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::string SnapshotFolder() {
  const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "snapshots";
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string TSnapshot::WritePng(const std::string& name) const {
  // DevIL is initialised once, on the first write of the process.
  static bool ilUp = false;
  if (!ilUp) {
    ilInit();
    ilUp = true;
  }
  const std::string path = SnapshotFolder() + "/" + name + ".png";
  ILuint image = ilGenImage();
  ilBindImage(image);
  // GL rows are bottom-up, as DevIL's lower-left origin expects.
  ilTexImage(ILuint(width_), ILuint(height_), 1, 4, IL_RGBA, IL_UNSIGNED_BYTE,
             const_cast<uint8_t*>(rgba_.data()));
  // An existing PNG of the same name is replaced, so each run leaves the latest picture.
  ilEnable(IL_FILE_OVERWRITE);
  const bool ok = ilSaveImage(path.c_str()) == IL_TRUE;
  ilDeleteImage(image);
  if (!ok) throw std::runtime_error("could not write snapshot " + path);
  return path;
}
