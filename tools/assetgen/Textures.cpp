// The textures of the models and the sky: TGA files (some with ".metadata" sidecars that set
// filters, wrapping, mipmaps and an alpha mask), the six faces of the sky's cube map, and one
// QTEX. Colours come from an integer hash, so every run writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageWriter.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Island.h"

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Smooth value noise in [0, 1] with a period of `period` cells, so the texture tiles.
float ValueNoise(float x, float y, int period, uint32_t seed) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int i, int j) {
    const uint32_t wi = uint32_t(((i % period) + period) % period), wj = uint32_t(((j % period) + period) % period);
    return float(Hash(wi, wj, seed) & 0xFFFF) / 65535.0f;
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Two octaves over a size x size image that tiles.
float Fractal(int px, int py, int size, int cells, uint32_t seed) {
  const float u = float(px) / float(size), v = float(py) / float(size);
  return 0.65f * ValueNoise(u * float(cells), v * float(cells), cells, seed) +
         0.35f * ValueNoise(u * float(cells * 4), v * float(cells * 4), cells * 4, seed + 1);
}

struct TRgb {
  float r, g, b;
};

TRgb Mix(const TRgb& a, const TRgb& b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// BGR or BGRA pixels, rows bottom first (as stored in the file).
class TPicture {
public:
  TPicture(int width, int height, bool alpha) : w(width), h(height), depth(alpha ? 32 : 24) {
    pixels.assign(size_t(width) * size_t(height) * size_t(depth / 8), 0);
  }
  void Set(int x, int y, const TRgb& c, float a = 1.0f) {
    uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(depth / 8)];
    p[0] = Byte(c.b);
    p[1] = Byte(c.g);
    p[2] = Byte(c.r);
    if (depth == 32) p[3] = Byte(a);
  }
  std::string Tga() const { return EncodeTGA(w, h, depth, pixels); }
  int w, h, depth;
  std::vector<uint8_t> pixels;
};

// A tiling surface: two colours blended by fractal noise.
TPicture Surface(int size, const TRgb& dark, const TRgb& light, int cells, uint32_t seed) {
  TPicture p(size, size, false);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) p.Set(x, y, Mix(dark, light, Fractal(x, y, size, cells, seed)));
  return p;
}

// The sea floor by depth along u (island::SeabedU): the beach's sand, dimmed by the water above
// it over twice the depth (down and back up), into the colour of deep water. That colour, lit as
// the sea floor is, comes near each day's deep-water colour, which the water clears its
// refraction with, so the floor fades out where it ends. Sand grain along both axes; the picture
// tiles in v.
TPicture Seabed() {
  TPicture p(256, 64, false);
  const TRgb deep{0.106f, 0.345f, 0.478f};
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const float depth = (float(x) + 0.5f) / float(p.w) * island::kSeabedTextureDepth;
      const float clear = std::exp(-2.0f * depth / island::kSeabedVisibility);
      const TRgb sand = Mix({0.72f, 0.64f, 0.45f}, {0.93f, 0.86f, 0.66f}, Fractal(x % 64, y, 64, 8, 1));
      p.Set(x, y, Mix(deep, sand, clear));
    }
  return p;
}

TPicture Wood(int size) {
  TPicture p(size, size, false);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Planks across x with grain along them and a dark seam every 16 texels.
      const float grain = 0.5f + 0.5f * std::sin(float(y) * 0.9f + 6.0f * Fractal(x, y, size, 4, 7));
      const bool seam = (y % 16) == 0;
      p.Set(x, y, seam ? TRgb{0.2f, 0.13f, 0.07f} : Mix({0.42f, 0.28f, 0.15f}, {0.62f, 0.45f, 0.27f}, grain));
    }
  return p;
}

// Red and white bands round the buoy, red at the waterline.
TPicture BuoyBands() {
  TPicture p(16, 64, false);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.Set(x, y, (y / 16) % 2 == 0 ? TRgb{0.85f, 0.1f, 0.08f} : TRgb{0.95f, 0.95f, 0.92f});
  return p;
}

// Yellow banner with a black chequered border and black background outside the cloth; the
// sidecar turns black into transparency.
TPicture Banner() {
  TPicture p(256, 32, false);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const bool cloth = y >= 2 && y < 30;
      const bool border = y < 8 || y >= 24;
      const bool check = ((x / 6) + (y / 6)) % 2 == 0;
      TRgb c{0, 0, 0};
      if (cloth) c = border ? (check ? TRgb{0.95f, 0.95f, 0.95f} : TRgb{0.1f, 0.1f, 0.6f}) : TRgb{1.0f, 0.8f, 0.1f};
      p.Set(x, y, c);
    }
  return p;
}

// A frond: a green blade with leaflets, transparent elsewhere (its own alpha channel).
TPicture PalmLeaf() {
  TPicture p(64, 128, true);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const float across = std::fabs(float(x) - 31.5f) / 32.0f;  // 0 at the rib, 1 at the edge
      const float along = float(y) / float(p.h);                 // 0 at the stem
      const float width = 0.9f * std::sin(3.14159f * std::min(1.0f, along * 1.1f));
      const bool leaflet = across < width && (across < 0.08f || (int(float(y) - across * 20.0f) % 6) < 4);
      const TRgb c = Mix({0.12f, 0.35f, 0.08f}, {0.35f, 0.6f, 0.15f}, Fractal(x, y, 64, 4, 11));
      p.Set(x, y, c, leaflet ? 1.0f : 0.0f);
    }
  return p;
}

TPicture Skin(const TRgb& body, const TRgb& stripe) {
  TPicture p(64, 64, false);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.Set(x, y, (y > 26 && y < 38) ? stripe : body);
  return p;
}

// The colours of one day time's sky: the zenith, the horizon, and below it the haze at the
// horizon and the sea-dark lower half.
struct TSkyPalette {
  TRgb Zenith, Horizon, Haze, Low;
};

// Noon, morning and evening, in the order of kSkyNames.
const TSkyPalette kSkies[] = {
    {{0.25f, 0.45f, 0.85f}, {0.75f, 0.85f, 0.95f}, {0.55f, 0.68f, 0.8f}, {0.25f, 0.35f, 0.45f}},
    {{0.36f, 0.52f, 0.78f}, {0.96f, 0.86f, 0.74f}, {0.78f, 0.76f, 0.74f}, {0.3f, 0.34f, 0.42f}},
    {{0.16f, 0.14f, 0.4f}, {0.98f, 0.58f, 0.3f}, {0.72f, 0.44f, 0.36f}, {0.16f, 0.12f, 0.2f}},
};

// Sky colour for a direction's elevation (-1 down .. 1 up).
TRgb SkyColour(const TSkyPalette& sky, float up) {
  if (up < 0.0f) return Mix(sky.Haze, sky.Low, std::min(1.0f, -up * 3.0f));
  return Mix(sky.Horizon, sky.Zenith, std::sqrt(up));
}

TPicture SkyGradient(const TSkyPalette& sky) {
  TPicture p(4, 128, false);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.Set(x, y, SkyColour(sky, float(y) / float(p.h - 1)));
  return p;
}

// One cube-map face: the direction through each texel decides its colour. s runs along a row,
// t down the rows from the first one in memory, as the cube-map faces are addressed.
TPicture SkyFace(const TSkyPalette& sky, int face) {
  const int size = 64;
  TPicture p(size, size, false);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float s = (float(x) + 0.5f) / size * 2.0f - 1.0f, t = (float(y) + 0.5f) / size * 2.0f - 1.0f;
      TVec3 d;
      switch (face) {
        case 0: d = {1, -t, -s}; break;  // +X
        case 1: d = {-1, -t, s}; break;  // -X
        case 2: d = {s, 1, t}; break;    // +Y
        case 3: d = {s, -1, -t}; break;  // -Y
        case 4: d = {-s, -t, -1}; break; // -Z
        default: d = {s, -t, 1}; break;  // +Z
      }
      p.Set(x, y, SkyColour(sky, d.z / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)));
    }
  return p;
}

// Foam for the water: luminance noise in the engine's own format.
std::string FoamQtex() {
  TImageFileData image;
  image.width = image.height = 64;
  image.pixelCode = kPixelLuminance;
  image.mipmap = true;
  image.anisotropy = 2;
  image.pixels.resize(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.pixels[size_t(y * 64 + x)] = Byte(std::pow(Fractal(x, y, 64, 8, 21), 2.0f));
  return EncodeQTEX(image);
}

// A normal-and-specular map: a flat normal (RGB) with the specular strength in alpha, a
// little stronger on the stripe.
TPicture NormalAndSpecular(float shine) {
  TPicture p(32, 32, true);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.Set(x, y, {0.5f, 0.5f, 1.0f}, (y > 13 && y < 19) ? shine : shine * 0.6f);
  return p;
}

// The skins the two craft files name: a base texture and a normal-and-specular map each.
void GenerateCraftSkins(const TAssetOutput& out) {
  struct TCraftSkin {
    const char* File;
    TRgb Body, Stripe;
    float Shine;
  };
  const TCraftSkin skins[] = {
      {"craft_coral", {0.95f, 0.45f, 0.4f}, {0.98f, 0.95f, 0.9f}, 0.6f},
      {"craft_lagoon", {0.1f, 0.65f, 0.7f}, {0.95f, 0.95f, 0.95f}, 0.7f},
      {"craft_sunset", {0.95f, 0.55f, 0.1f}, {0.6f, 0.1f, 0.4f}, 0.5f},
      {"craft_storm", {0.3f, 0.33f, 0.38f}, {0.85f, 0.85f, 0.9f}, 0.8f},
      {"craft_racingwhite", {0.95f, 0.95f, 0.95f}, {0.85f, 0.1f, 0.1f}, 0.9f},
      {"craft_lime", {0.55f, 0.85f, 0.15f}, {0.1f, 0.1f, 0.1f}, 0.6f},
      {"craft_midnight", {0.06f, 0.08f, 0.25f}, {0.4f, 0.5f, 0.95f}, 0.9f},
      {"craft_flame", {0.85f, 0.12f, 0.05f}, {1.0f, 0.8f, 0.1f}, 0.7f},
  };
  for (const TCraftSkin& s : skins) {
    out.Write(std::string("textures/craft/") + s.File + ".tga", Skin(s.Body, s.Stripe).Tga());
    out.Write(std::string("textures/craft/") + s.File + "_ns.tga", NormalAndSpecular(s.Shine).Tga());
  }
}

}  // namespace

void GenerateTextures(const TAssetOutput& out) {
  out.Write("textures/sand.tga", Surface(128, {0.72f, 0.64f, 0.45f}, {0.93f, 0.86f, 0.66f}, 8, 1).Tga());
  out.Write("textures/seabed.tga", Seabed().Tga());
  out.Write("textures/seabed.metadata", "filter = trilinear\nwrap_s = clamp_to_edge\n");
  out.Write("textures/grass.tga", Surface(128, {0.16f, 0.36f, 0.1f}, {0.38f, 0.58f, 0.2f}, 8, 2).Tga());
  out.Write("textures/rock.tga", Surface(128, {0.3f, 0.29f, 0.27f}, {0.6f, 0.58f, 0.54f}, 4, 3).Tga());
  out.Write("textures/rock.metadata", "filter = trilinear\nanisotropy = 4\n");
  out.Write("textures/thatch.tga", Surface(64, {0.45f, 0.36f, 0.16f}, {0.75f, 0.64f, 0.35f}, 8, 4).Tga());
  out.Write("textures/wood.tga", Wood(64).Tga());
  out.Write("textures/wood.metadata", "filter = bilinear\nmipmap = 1\n");
  out.Write("textures/buoy.tga", BuoyBands().Tga());
  out.Write("textures/buoy.metadata", "filter = nearest\nmipmap = 0\nwrap_t = clamp_to_edge\n");
  out.Write("textures/banner.tga", Banner().Tga());
  out.Write("textures/banner.metadata", "alpha_mask = superblack\nalpha_value = 0\nwrap_s = clamp_to_edge\nwrap_t = clamp_to_edge\n");
  out.Write("textures/palm_leaf.tga", PalmLeaf().Tga());
  out.Write("textures/palm_leaf.metadata", "wrap_s = clamp_to_edge\nwrap_t = clamp_to_edge\ndisablecompression = 1\n");
  out.Write("textures/rider.tga", Skin({0.15f, 0.2f, 0.35f}, {0.9f, 0.55f, 0.1f}).Tga());
  out.Write("textures/craft/craft_skin1.tga", Skin({0.9f, 0.12f, 0.1f}, {0.95f, 0.95f, 0.95f}).Tga());
  out.Write("textures/craft/craft_skin2.tga", Skin({0.1f, 0.3f, 0.85f}, {1.0f, 0.85f, 0.1f}).Tga());
  GenerateCraftSkins(out);
  out.Write("textures/craft/craft_seat.tga", Surface(32, {0.05f, 0.05f, 0.06f}, {0.2f, 0.2f, 0.22f}, 4, 5).Tga());
  // Each day time its own sky: the dome's gradient and the cube map the water reflects.
  const char* faces[6] = {"posx", "negx", "posy", "negy", "negz", "posz"};
  for (size_t k = 0; k < std::size(kSkyNames); ++k) {
    const std::string prefix = std::string("textures/sky/") + SkyTextureStem(k);
    out.Write(prefix + "dome.tga", SkyGradient(kSkies[k]).Tga());
    out.Write(prefix + "dome.metadata", "mipmap = 0\nsuppress_resizing = 1\nwrap_t = clamp_to_edge\n");
    for (int f = 0; f < 6; ++f) out.Write(prefix + faces[f] + ".tga", SkyFace(kSkies[k], f).Tga());
    out.Write(prefix + "posx.metadata", "filter = linear\nwrap_s = clamp_to_edge\nwrap_t = clamp_to_edge\nmipmap = 0\n");
  }
  out.Write("textures/water/foam.qtex", FoamQtex());
}
