// The textures of the boat wakes and the spray: "trail.tga", the churn and foam of the wake band
// (u across the band, v along it, tiling both ways; the wake's shader fades it out towards the
// band's borders, so the texture is even across), and "WaterParticle.tga", a strip of four
// droplet-cloud frames for the spray bursts. Both come from integer hashes: the same bytes on
// every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/resources/ImageWriter.h"
#include "tools/assetgen/AssetGen.h"

namespace {

float Hash01(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x27D4EB2Du ^ uint32_t(y) * 0x165667B1u ^ seed * 0x9E3779B9u;
  h ^= h >> 15;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  return float(h & 0xFFFF) / 65535.0f;
}

// Smooth noise on a lattice that wraps with the given periods.
float Noise(float x, float y, int px, int py, uint32_t seed) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int i, int j) { return Hash01(((i % px) + px) % px, ((j % py) + py) % py, seed); };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

}  // namespace

std::string MakeTrailTga() {
  constexpr int size = 64;
  std::vector<uint8_t> pixels(size_t(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Streaks run along the band: coarse across, fine along.
      const float n = 0.6f * Noise(float(x) / 4.0f, float(y) / 8.0f, size / 4, size / 8, 7) +
                      0.4f * Noise(float(x) / 2.0f, float(y) / 4.0f, size / 2, size / 4, 8);
      const uint8_t v = Byte(0.15f + 0.85f * n);
      uint8_t* p = &pixels[(size_t(y) * size + size_t(x)) * 3];
      p[0] = p[1] = p[2] = v;
    }
  return EncodeTGA(size, size, 24, pixels);
}

std::string MakeWaterParticleTga() {
  constexpr int frame = 32, frames = 4;
  constexpr int width = frame * frames, height = frame;
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int f = x / frame;
      const float dx = (float(x % frame) + 0.5f) / frame * 2.0f - 1.0f;
      const float dy = (float(y) + 0.5f) / frame * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // A soft cloud broken up into droplets, a different one per frame. It thins out from the
      // middle all the way to its rim: a cloud dense up to its rim read as a stamped disc where
      // the rear spray lies on the water, and as a crisp line where a sheet is seen edge-on.
      const float cloud = std::clamp(1.0f - r, 0.0f, 1.0f);
      const float drops = Noise(float(x) / 3.0f, float(y) / 3.0f, 1 << 20, 1 << 20, 20u + uint32_t(f));
      const float alpha = cloud * cloud * (3.0f - 2.0f * cloud) * std::clamp(drops * 2.0f - 0.2f, 0.0f, 1.0f);
      const float shade = 0.85f + 0.15f * drops;
      uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
      p[0] = Byte(shade);           // blue
      p[1] = Byte(shade * 0.97f);   // green
      p[2] = Byte(shade * 0.93f);   // red
      p[3] = Byte(alpha);
    }
  return EncodeTGA(width, height, 32, pixels);
}

void GenerateWakeTextures(const TAssetOutput& out) {
  out.Write(kTrailTextureFile, MakeTrailTga());
  out.Write(kWaterParticleTextureFile, MakeWaterParticleTga());
  out.Write(kWaterParticleMetadataFile, kWaterParticleMetadata);
}
