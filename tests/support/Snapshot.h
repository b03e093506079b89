#pragma once
// Reads the current GL framebuffer back and writes it as PNG under the test build's
// "snapshots/" folder, with a stable name per test, for people to look at; the returned pixels
// let the test assert what can be asserted (coverage, colours at sample points).
#include <cstdint>
#include <string>
#include <vector>

struct TSnapshotPixel {
  uint8_t r, g, b, a;
};

class TSnapshot {
public:
  // Reads width x height pixels from (0, 0) of the read buffer.
  static TSnapshot Read(int width, int height);
  // Pixels from elsewhere (a screen grab): RGBA rows top-down, as screens give them.
  static TSnapshot FromTopDownRgba(int width, int height, const std::vector<uint8_t>& rgba);
  // Rows bottom-up as GL gives them: (0, 0) is the bottom-left pixel.
  TSnapshotPixel At(int x, int y) const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Rgba() const { return rgba_; }
  // Share of pixels (0..1) for which pred is true.
  template <class Pred>
  double Coverage(Pred pred) const {
    size_t hits = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (pred(At(x, y))) ++hits;
    return width_ > 0 && height_ > 0 ? double(hits) / double(width_ * height_) : 0.0;
  }
  // Writes <test build>/snapshots/<name>.png (overwriting); returns the path.
  std::string WritePng(const std::string& name) const;

private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;
};

// The folder snapshots are written to (created on first use).
std::string SnapshotFolder();
