/*
 * Builds three water assets as encoded byte strings: a 256-entry Fresnel reflectance ramp, a
 * tiling 128x128 foam mask and a flat ring mesh. Noise blends Hash values at lattice corners,
 * wrapped by its period, with a smoothstep, so each octave tiles across the texture. The functions
 * share no state and can run in any order.
 */
#include "tools/assetgen/WaterAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/resources/ImageWriter.h"
#include "engine/resources/KvbFile.h"

std::string MakeFresnelTga() {
  // Schlick's approximation for water (reflectance 0.02 head-on).
  std::vector<uint8_t> ramp(256);
  for (int i = 0; i < 256; ++i) {
    // c stands for the cosine of the view angle; i=0 gives r=1.0, stored as 255, and i=255 gives
    // 0.02, stored as lround(5.1)=5.
    const double c = i / 255.0;
    const double r = 0.02 + 0.98 * std::pow(1.0 - c, 5.0);
    ramp[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(r * 255.0));
  }
  return EncodeTGA(256, 1, 8, ramp);
}

namespace {

// A repeatable hash of a lattice point, 0..1.
double Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFFu) / 65535.0;
}

// Smooth value noise on a lattice of the given period, wrapping so the texture tiles.
double Noise(double x, double y, int period) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  // The double modulo keeps negative indices in range: i=-1 with period 4 gives (-1+4)%4=3.
  const auto at = [period](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period); };
  // Smoothstep weights have zero slope at cell edges, so the noise shows no creases along lattice
  // lines.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

}  // namespace

std::string MakeTrailFoamTga() {
  constexpr int size = 128;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double v = 0, amplitude = 0.55;
      for (int octave = 0; octave < 4; ++octave) {
        // Periods 4, 8, 16 and 32 with amplitudes 0.55 down to 0.06875 let v reach about 1.03.
        const int period = 4 << octave;
        v += amplitude * Noise(x * period / double(size), y * period / double(size), period);
        amplitude *= 0.5;
      }
      // Streaks: the noise sharpened around its middle.
      const double foam = std::clamp((v - 0.45) * 3.0, 0.0, 1.0);
      pixels[static_cast<size_t>(x + y * size)] = static_cast<uint8_t>(std::lround(foam * 255.0));
    }
  return EncodeTGA(size, size, 8, pixels);
}

std::string MakeBeachKvb() {
  constexpr int segments = 64;
  constexpr float inner = 60.0f, outer = 110.0f;
  TKvbData mesh;
  mesh.VertexType = vtT2V3;
  mesh.PrimitiveType = ptTriangles;
  std::vector<float> v;
  for (int i = 0; i < segments; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * i / segments;
    for (const auto& [radius, weight] : {std::pair{inner, 1.0f}, std::pair{outer, 0.0f}}) {
      // Each vertex is five floats: weight, 0, x, y, 0, with weight 1 on the inner ring and 0 on
      // the outer.
      v.insert(v.end(), {weight, 0.0f, static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 0.0f});
    }
  }
  mesh.VertexCount = segments * 2;
  mesh.Vertices.resize(v.size() * sizeof(float));
  std::memcpy(mesh.Vertices.data(), v.data(), mesh.Vertices.size());
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = static_cast<uint32_t>(2 * i), b = a + 1;
    // The modulo closes the ring: i=63 gives a=126, b=127, c=0, d=1.
    const uint32_t c = static_cast<uint32_t>(2 * ((i + 1) % segments)), d = c + 1;
    mesh.Indices.insert(mesh.Indices.end(), {a, b, d, a, d, c});
  }
  mesh.BoundsMin = {-outer, -outer, 0.0f};
  mesh.BoundsMax = {outer, outer, 0.0f};
  return KvbToBytes(mesh);
}
