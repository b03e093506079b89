// The lens-flare atlas: 4 x 4 frames of 64 x 64 texels, white light whose alpha is the shape
// (the flare adds colour times alpha). Frames run left to right from the top-left corner of
// the picture, then row by row downwards; the file stores rows bottom first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/ImageWriter.h"
#include "tools/assetgen/AssetGen.h"

namespace {

constexpr int kFrame = 64, kPerRow = 4, kSize = kFrame * kPerRow;

struct TFlareShape {
  float r, g, b;
  // Alpha for the distance d from the frame centre (0 centre, 1 at the frame's inner circle).
  float (*alpha)(float d);
};

float Glow(float d) { return std::clamp(std::pow(std::max(0.0f, 1.0f - d), 2.5f) + 0.6f * std::exp(-d * d * 60.0f), 0.0f, 1.0f); }
float Disc(float d) { return d < 0.8f ? 0.45f : std::max(0.0f, 0.45f * (1.0f - (d - 0.8f) / 0.2f)); }
float Ring(float d) { return std::max(0.0f, 1.0f - std::abs(d - 0.78f) / 0.12f) * 0.7f; }
float Dot(float d) { return std::pow(std::max(0.0f, 1.0f - d), 1.5f) * 0.8f; }
float Halo(float d) { return std::max(0.0f, 0.35f * (1.0f - std::abs(d - 0.6f) / 0.4f)); }

const TFlareShape kShapes[] = {
    {1.0f, 0.97f, 0.85f, Glow}, {0.55f, 0.75f, 1.0f, Disc}, {1.0f, 0.6f, 0.3f, Ring}, {0.6f, 1.0f, 0.6f, Dot},
    {0.9f, 0.5f, 1.0f, Halo},   {0.4f, 0.6f, 1.0f, Ring},   {1.0f, 0.9f, 0.5f, Disc}, {1.0f, 1.0f, 1.0f, Dot},
};

}  // namespace

std::string FlareAtlasTga() {
  std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4, 0);
  const int shapes = int(sizeof(kShapes) / sizeof(kShapes[0]));
  for (int frame = 0; frame < shapes; ++frame) {
    const TFlareShape& s = kShapes[frame];
    const int left = (frame % kPerRow) * kFrame, top = (frame / kPerRow) * kFrame;
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x) {
        const float dx = (float(x) + 0.5f) / kFrame * 2.0f - 1.0f, dy = (float(y) + 0.5f) / kFrame * 2.0f - 1.0f;
        const float a = s.alpha(std::sqrt(dx * dx + dy * dy));
        const int row = kSize - 1 - (top + y);  // rows from the top of the picture, stored bottom first
        uint8_t* p = &pixels[(size_t(row) * kSize + size_t(left + x)) * 4];
        p[0] = Byte(s.b);
        p[1] = Byte(s.g);
        p[2] = Byte(s.r);
        p[3] = Byte(a);
      }
  }
  return EncodeTGA(kSize, kSize, 32, pixels);
}

void GenerateFlare(const TAssetOutput& out) {
  out.Write(kFlareAtlasFile, FlareAtlasTga());
}
