// The game's screens: the atlases the menus and the in-game display draw from, the panels and
// the cursor, and the fonts of "UI.xml". Shapes are painted from distance functions with one
// texel of soft edge, so every run writes the same bytes.
//
// Frame numbers are the ones the game and its data name:
//   gui/menu.tga (128 x 64 frames, 8 columns): 0..15 skin thumbnails (normal, focused) in the
//     order of "Game.ini"; 34..39 the weather buttons (morning, noon, evening; normal, focused);
//     40 the selection marker; 41 the keyboard's focus ring; 48, 49, 50, 58, 71, 74 the pictures
//     of the cup's tracks; 62 the disabled slot.
//   gui/buttons.tga (256 x 64 frames, 4 columns): 0, 1, 2 blue normal, focused, disabled;
//     3, 4 green; 5, 6 red.
//   gui/icons.tga (64 x 64 frames, 4 columns): 0 lock, 1 star, 2 empty star, 3 power, 4 handling,
//     5 turbo, 6 morning, 7 noon, 8 evening, 9 new-paint badge.
//   gui/gauges.tga (128 x 128 frames, 8 columns): 0..11 the power ring, 12..23 the turbo ring.
//   gui/handling.tga (256 x 32 frames, 2 columns): 0..21 the steering bar.
//   gui/results.tga (512 x 32 frames, 1 column): the lines of the results list.
// The course arrows: models/arrows/*.kvb and .sob with textures/arrows/*.tga.
// Whole pictures: gui/panel.tga, gui/hudpanel.tga, gui/widepanel.tga (panels in three
// proportions), gui/racebar.tga (the chosen race's highlight), gui/cursor.tga.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/resources/ImageWriter.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/ModelWriter.h"

namespace {

struct TRgba {
  float r, g, b, a;
};

TRgba Rgba(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
TRgba Lerp(const TRgba& x, const TRgba& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
TRgba Brighter(const TRgba& c, float t) { return Lerp(c, Rgba(1, 1, 1, c.a), t); }
TRgba Darker(const TRgba& c, float t) { return Lerp(c, Rgba(0, 0, 0, c.a), t); }

struct TPt {
  float x, y;
};

// Straight-alpha RGBA, top row first while painting.
class TCanvas {
public:
  TCanvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), TRgba{0, 0, 0, 0}) {}

  // Paints the region [x0, x1) x [y0, y1): a texel's coverage is 0.5 - distance (clamped to
  // [0, 1]) at its centre; colour(x, y) gives the paint there.
  void Paint(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& distance,
             const std::function<TRgba(float, float)>& colour) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
        const float cover = std::clamp(0.5f - distance(cx, cy), 0.0f, 1.0f);
        if (cover > 0) Over(x, y, colour(cx, cy), cover);
      }
  }
  void Paint(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& distance, const TRgba& c) {
    Paint(x0, y0, x1, y1, distance, [c](float, float) { return c; });
  }

  std::string Tga() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(px.size() * 4);
    for (int y = h - 1; y >= 0; --y)
      for (int x = 0; x < w; ++x) {
        const TRgba& c = px[size_t(y) * size_t(w) + size_t(x)];
        bytes.push_back(Byte(c.b));
        bytes.push_back(Byte(c.g));
        bytes.push_back(Byte(c.r));
        bytes.push_back(Byte(c.a));
      }
    return EncodeTGA(w, h, 32, bytes);
  }

  int w, h;

private:
  void Over(int x, int y, const TRgba& c, float cover) {
    TRgba& d = px[size_t(y) * size_t(w) + size_t(x)];
    const float a = c.a * cover;
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
  }
  std::vector<TRgba> px;
};

// ---- Distance functions (negative inside) -------------------------------------------------------

float RoundRect(float x, float y, float left, float top, float width, float height, float radius) {
  const float hx = width * 0.5f, hy = height * 0.5f;
  const float qx = std::abs(x - (left + hx)) - (hx - radius), qy = std::abs(y - (top + hy)) - (hy - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float Segment(float x, float y, TPt a, TPt b) {
  const float bx = b.x - a.x, by = b.y - a.y, px = x - a.x, py = y - a.y;
  const float len2 = bx * bx + by * by;
  const float t = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - bx * t, py - by * t);
}

// Signed distance to a simple polygon (even-odd inside test).
float Polygon(float x, float y, const std::vector<TPt>& v) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    d = std::min(d, Segment(x, y, v[j], v[i]));
    if ((v[i].y > y) != (v[j].y > y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// An annulus sector between the angles a0 and a1 (radians, clockwise on screen from +x).
float Arc(float x, float y, float cx, float cy, float r0, float r1, float a0, float a1) {
  const float dx = x - cx, dy = y - cy;
  const float radial = std::max(r0 - std::hypot(dx, dy), std::hypot(dx, dy) - r1);
  float a = std::atan2(dy, dx);
  const float mid = (a0 + a1) * 0.5f, half = (a1 - a0) * 0.5f;
  while (a - mid > 3.14159265f) a -= 6.2831853f;
  while (a - mid < -3.14159265f) a += 6.2831853f;
  const float angular = (std::abs(a - mid) - half) * std::hypot(dx, dy);
  return std::max(radial, angular);
}

std::vector<TPt> Star(float cx, float cy, float outer, float inner) {
  std::vector<TPt> v;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.5707963f + float(i) * 0.6283185f;
    const float r = (i % 2) ? inner : outer;
    v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return v;
}

// ---- Shared pieces ------------------------------------------------------------------------------

struct TFrameBox {
  int x, y, w, h;
};

TFrameBox FrameBox(int frame, int frameW, int frameH, int columns) {
  return {(frame % columns) * frameW, (frame / columns) * frameH, frameW, frameH};
}

// A plate: a rounded rectangle with a vertical gradient and a lighter rim.
void Plate(TCanvas& c, const TFrameBox& b, float inset, float radius, const TRgba& top, const TRgba& bottom,
           const TRgba& rim, float rimWidth) {
  const float l = float(b.x) + inset, t = float(b.y) + inset, w = float(b.w) - 2 * inset, h = float(b.h) - 2 * inset;
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return RoundRect(x, y, l, t, w, h, radius); },
          [=](float, float y) { return Lerp(top, bottom, std::clamp((y - t) / h, 0.0f, 1.0f)); });
  if (rimWidth > 0)
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
            [=](float x, float y) { return std::abs(RoundRect(x, y, l, t, w, h, radius) + rimWidth * 0.5f) - rimWidth * 0.5f; },
            rim);
}

void FillPolygon(TCanvas& c, const TFrameBox& b, const std::vector<TPt>& v, const TRgba& colour) {
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [&v](float x, float y) { return Polygon(x, y, v); }, colour);
}

// Points given in the unit box of a frame, placed in it.
std::vector<TPt> InBox(const TFrameBox& b, std::vector<TPt> unit) {
  for (TPt& p : unit) p = {float(b.x) + p.x * float(b.w), float(b.y) + p.y * float(b.h)};
  return unit;
}

// A padlock centred in the box, size s.
void Lock(TCanvas& c, const TFrameBox& b, float cx, float cy, float s, const TRgba& body, const TRgba& shackle) {
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
          [=](float x, float y) { return Arc(x, y, cx, cy - 0.1f * s, 0.2f * s, 0.3f * s, -3.1416f, 0.0f); },
          shackle);
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
          [=](float x, float y) {
            return std::max(std::abs(x - (cx - 0.25f * s)) - 0.05f * s, std::abs(y - (cy - 0.02f * s)) - 0.1f * s);
          },
          shackle);
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
          [=](float x, float y) {
            return std::max(std::abs(x - (cx + 0.25f * s)) - 0.05f * s, std::abs(y - (cy - 0.02f * s)) - 0.1f * s);
          },
          shackle);
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
          [=](float x, float y) { return RoundRect(x, y, cx - 0.38f * s, cy, 0.76f * s, 0.5f * s, 0.06f * s); },
          [=](float, float y) { return Lerp(Brighter(body, 0.3f), Darker(body, 0.2f), (y - cy) / (0.5f * s)); });
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return Circle(x, y, cx, cy + 0.2f * s, 0.07f * s); },
          Darker(body, 0.6f));
}

// Sun over the sea, or the moon at dusk: kind 0 morning, 1 noon, 2 evening.
void Weather(TCanvas& c, const TFrameBox& b, int kind, bool withSky) {
  const float bw = float(b.w), bh = float(b.h), bx = float(b.x), by = float(b.y);
  const std::array<TRgba, 3> skyTop = {Rgba(0.98f, 0.62f, 0.35f), Rgba(0.25f, 0.6f, 0.95f), Rgba(0.2f, 0.12f, 0.38f)};
  const std::array<TRgba, 3> skyLow = {Rgba(1.0f, 0.85f, 0.55f), Rgba(0.65f, 0.85f, 1.0f), Rgba(0.85f, 0.35f, 0.3f)};
  const float horizon = by + bh * 0.68f;
  const float r = std::min(bw, bh) * 0.2f;
  if (withSky) {
    const float inset = 4, radius = 8;
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
            [=](float x, float y) { return RoundRect(x, y, bx + inset, by + inset, bw - 2 * inset, bh - 2 * inset, radius); },
            [=](float, float y) {
              if (y > horizon) return Lerp(Rgba(0.1f, 0.35f, 0.6f), Rgba(0.05f, 0.2f, 0.4f), (y - horizon) / (bh * 0.3f));
              return Lerp(skyTop[size_t(kind)], skyLow[size_t(kind)], std::clamp((y - by) / (horizon - by), 0.0f, 1.0f));
            });
  }
  const float cx = bx + bw * (kind == 0 ? 0.32f : kind == 1 ? 0.5f : 0.66f);
  const float cy = kind == 0 ? horizon - r * 0.55f : kind == 1 ? by + bh * 0.36f : by + bh * 0.36f;
  if (kind == 2) {
    // A crescent: the disc less a shifted disc.
    c.Paint(b.x, b.y, b.x + b.w, int(horizon),
            [=](float x, float y) { return std::max(Circle(x, y, cx, cy, r), -Circle(x, y, cx + r * 0.55f, cy - r * 0.3f, r * 0.85f)); },
            Rgba(1.0f, 0.95f, 0.75f));
    return;
  }
  const TRgba sun = kind == 0 ? Rgba(1.0f, 0.55f, 0.15f) : Rgba(1.0f, 0.9f, 0.3f);
  for (int i = 0; i < 8; ++i) {
    const float a = float(i) * 0.785398f;
    const TPt p0{cx + std::cos(a) * r * 1.3f, cy + std::sin(a) * r * 1.3f}, p1{cx + std::cos(a) * r * 1.75f, cy + std::sin(a) * r * 1.75f};
    c.Paint(b.x, b.y, b.x + b.w, int(horizon), [=](float x, float y) { return Segment(x, y, p0, p1) - r * 0.12f; }, sun);
  }
  c.Paint(b.x, b.y, b.x + b.w, int(horizon), [=](float x, float y) { return Circle(x, y, cx, cy, r); }, sun);
}

// ---- The menu atlas -----------------------------------------------------------------------------

constexpr int kMenuFrameW = 128, kMenuFrameH = 64, kMenuColumns = 8;

struct TSkinColours {
  TRgba body, stripe;
};

// The craft skins of "Game.ini" in order (the colours of their textures).
const std::array<TSkinColours, 8> kSkins = {{
    {Rgba(0.95f, 0.45f, 0.4f), Rgba(0.98f, 0.95f, 0.9f)},   // Coral
    {Rgba(0.1f, 0.65f, 0.7f), Rgba(0.95f, 0.95f, 0.95f)},   // Lagoon
    {Rgba(0.95f, 0.55f, 0.1f), Rgba(0.6f, 0.1f, 0.4f)},     // Sunset
    {Rgba(0.3f, 0.33f, 0.38f), Rgba(0.85f, 0.85f, 0.9f)},   // Storm
    {Rgba(0.95f, 0.95f, 0.95f), Rgba(0.85f, 0.1f, 0.1f)},   // Racing White
    {Rgba(0.55f, 0.85f, 0.15f), Rgba(0.1f, 0.1f, 0.1f)},    // Lime
    {Rgba(0.06f, 0.08f, 0.25f), Rgba(0.4f, 0.5f, 0.95f)},   // Midnight
    {Rgba(0.85f, 0.12f, 0.05f), Rgba(1.0f, 0.8f, 0.1f)},    // Flame
}};

const TRgba kPlateTop = Rgba(0.16f, 0.3f, 0.5f, 0.95f), kPlateBottom = Rgba(0.08f, 0.16f, 0.3f, 0.95f);
const TRgba kRim = Rgba(0.55f, 0.75f, 0.95f, 0.9f), kFocusRim = Rgba(1.0f, 0.85f, 0.3f, 1.0f);

// A jet ski seen from the side, facing right, in the skin's colours.
void CraftThumbnail(TCanvas& c, const TFrameBox& b, const TSkinColours& skin, bool focused) {
  Plate(c, b, 2, 9, focused ? Brighter(kPlateTop, 0.15f) : kPlateTop, kPlateBottom, focused ? kFocusRim : kRim,
        focused ? 3.0f : 1.5f);
  // Water line.
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
          [&](float x, float y) { return RoundRect(x, y, float(b.x) + 10, float(b.y) + 48, float(b.w) - 20, 5, 2.5f); },
          Rgba(0.5f, 0.8f, 1.0f, 0.55f));
  const std::vector<TPt> hull = InBox(b, {{0.13f, 0.52f}, {0.2f, 0.74f}, {0.7f, 0.76f}, {0.9f, 0.6f},
                                          {0.88f, 0.5f}, {0.62f, 0.47f}, {0.45f, 0.38f}, {0.28f, 0.42f}});
  FillPolygon(c, b, hull, skin.body);
  const std::vector<TPt> stripe = InBox(b, {{0.17f, 0.6f}, {0.2f, 0.66f}, {0.84f, 0.62f}, {0.87f, 0.56f}});
  FillPolygon(c, b, stripe, skin.stripe);
  const std::vector<TPt> seat = InBox(b, {{0.26f, 0.43f}, {0.3f, 0.36f}, {0.52f, 0.36f}, {0.56f, 0.44f}});
  FillPolygon(c, b, seat, Rgba(0.12f, 0.12f, 0.14f));
  const TPt bar0{float(b.x) + 0.58f * float(b.w), float(b.y) + 0.44f * float(b.h)};
  const TPt bar1{float(b.x) + 0.54f * float(b.w), float(b.y) + 0.24f * float(b.h)};
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return Segment(x, y, bar0, bar1) - 1.6f; },
          Rgba(0.15f, 0.15f, 0.17f));
  // Outline, so light and dark skins both read on the plate.
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [&](float x, float y) { return std::abs(Polygon(x, y, hull)) - 0.6f; },
          Rgba(0.02f, 0.05f, 0.1f, 0.8f));
}

// How each track lies on the map, north up: the height of its loop over its width, how square
// its bends are (2 an ellipse, more squarer), where on the loop it starts (degrees from east,
// anticlockwise) and the way to the island from the loop's centre.
struct TTrackMap {
  float aspect, squareness, start;
  TPt island;
};

TTrackMap TrackMap(int track) {
  switch (track) {
    case 1: return {0.64f, 2.0f, -90.0f, {0.0f, -1.0f}};  // "Race1", south of the island
    case 2: return {0.63f, 2.0f, 180.0f, {-1.0f, 0.0f}};  // "Race2", east of it
    case 3: return {0.47f, 3.0f, 90.0f, {0.0f, 1.0f}};    // "Race3", north of it
    default: return {0.73f, 2.2f, 0.0f, {1.0f, 0.0f}};    // "Race4", west of it
  }
}

// The track's loop in the box (x0, y0, w, h), t = 0..1 once round from its start.
TPt Course(int track, float t, float x0, float y0, float w, float h) {
  const TTrackMap map = TrackMap(track);
  const float a = t * 6.2831853f + map.start * 0.017453293f;
  const float rx = std::min(0.36f * w, 0.33f * h / map.aspect), ry = rx * map.aspect;
  const auto bend = [&](float v) { return std::copysign(std::pow(std::abs(v), 2.0f / map.squareness), v); };
  return {x0 + 0.5f * w + rx * bend(std::cos(a)), y0 + 0.5f * h - ry * bend(std::sin(a))};
}

void TrackPicture(TCanvas& c, const TFrameBox& b, int track, bool dusk) {
  const float bx = float(b.x), by = float(b.y), bw = float(b.w), bh = float(b.h);
  const TRgba sea0 = dusk ? Rgba(0.2f, 0.3f, 0.55f) : Rgba(0.15f, 0.55f, 0.8f);
  const TRgba sea1 = dusk ? Rgba(0.1f, 0.15f, 0.35f) : Rgba(0.05f, 0.3f, 0.55f);
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return RoundRect(x, y, bx + 1, by + 1, bw - 2, bh - 2, 7); },
          [=](float, float y) { return Lerp(sea0, sea1, (y - by) / bh); });
  // The island whole, near the picture's edge on its side of the course; the course takes the
  // rest of the picture beside it.
  const TPt toIsland = TrackMap(track).island;
  const float margin = 4, sandY = bh * 0.13f, sandX = sandY * 1.6f;
  const float ix = bx + bw * 0.5f + toIsland.x * (bw * 0.5f - margin - sandX);
  const float iy = by + bh * 0.5f + toIsland.y * (bh * 0.5f - margin - sandY);
  const auto island = [=](float x, float y, float r) { return std::hypot((x - ix) / 1.6f, y - iy) - r; };
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return island(x, y, sandY); }, Rgba(0.93f, 0.85f, 0.6f));
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return island(x, y, bh * 0.08f); }, Rgba(0.3f, 0.62f, 0.3f));
  const float bandX = std::abs(toIsland.x) * (2 * sandX + margin), bandY = std::abs(toIsland.y) * (2 * sandY + margin);
  const float inset = 3;  // the start mark stays off the rim
  const float cx0 = bx + inset + (toIsland.x < 0 ? bandX : 0), cy0 = by + inset + (toIsland.y < 0 ? bandY : 0);
  const float cw = bw - 2 * inset - bandX, ch = bh - 2 * inset - bandY;
  std::vector<TPt> path;
  for (int i = 0; i <= 48; ++i) path.push_back(Course(track, float(i) / 48.0f, cx0, cy0, cw, ch));
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
          [&path](float x, float y) {
            float d = 1e9f;
            for (size_t i = 1; i < path.size(); ++i) d = std::min(d, Segment(x, y, path[i - 1], path[i]));
            return d - 1.6f;
          },
          Rgba(1, 1, 1, 0.95f));
  // The start: a chequered mark across the course, centred on it.
  const TPt s = path.front();
  for (int i = 0; i < 4; ++i)
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
            [=](float x, float y) { return std::max(std::abs(x - s.x - float(i % 2) * 3 + 1.5f) - 1.5f, std::abs(y - s.y + 4.5f - float(i) * 3) - 1.5f); },
            (i % 2) ? Rgba(0.05f, 0.05f, 0.05f) : Rgba(1, 1, 1));
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
          [=](float x, float y) { return std::abs(RoundRect(x, y, bx + 1, by + 1, bw - 2, bh - 2, 7) + 0.75f) - 0.75f; },
          kRim);
}

std::string MenuAtlas() {
  TCanvas c(1024, 1024);
  auto box = [](int frame) { return FrameBox(frame, kMenuFrameW, kMenuFrameH, kMenuColumns); };
  for (int i = 0; i < 16; ++i) CraftThumbnail(c, box(i), kSkins[size_t(i / 2)], i % 2 == 1);
  for (int kind = 0; kind < 3; ++kind)
    for (int focused = 0; focused < 2; ++focused) {
      const TFrameBox b = box(34 + kind * 2 + focused);
      Weather(c, b, kind, true);
      const float inset = 4, radius = 8;
      c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
              [=](float x, float y) {
                const float d = RoundRect(x, y, float(b.x) + inset, float(b.y) + inset, float(b.w) - 2 * inset, float(b.h) - 2 * inset, radius);
                const float width = focused ? 3.0f : 1.5f;
                return std::abs(d + width * 0.5f) - width * 0.5f;
              },
              focused ? kFocusRim : kRim);
    }
  {
    // The marker behind a chosen button: a glowing frame, clear inside.
    const TFrameBox b = box(40);
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
            [=](float x, float y) { return std::abs(RoundRect(x, y, float(b.x) + 3, float(b.y) + 3, float(b.w) - 6, float(b.h) - 6, 10) + 2.5f) - 2.5f; },
            Rgba(1.0f, 0.85f, 0.25f, 1.0f));
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
            [=](float x, float y) { return std::abs(RoundRect(x, y, float(b.x) + 8, float(b.y) + 8, float(b.w) - 16, float(b.h) - 16, 6) + 2.0f) - 2.0f; },
            Rgba(1.0f, 0.95f, 0.6f, 0.45f));
  }
  {
    // The keyboard's focus: a cool light line round the focused button, apart from the gold
    // marker of the chosen one, which lies further out.
    const TFrameBox b = box(41);
    const auto ring = [=](float x, float y) { return RoundRect(x, y, float(b.x) + 2, float(b.y) + 2, float(b.w) - 4, float(b.h) - 4, 9); };
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return std::abs(ring(x, y) + 2.0f) - 3.0f; },
            Rgba(0.35f, 0.85f, 1.0f, 0.35f));
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return std::abs(ring(x, y) + 2.0f) - 1.5f; },
            Rgba(0.8f, 0.98f, 1.0f, 1.0f));
  }
  const std::array<std::pair<int, int>, 6> tracks = {{{48, 1}, {58, 4}, {49, 2}, {50, 3}, {71, 1}, {74, 2}}};
  for (const auto& [frame, track] : tracks) TrackPicture(c, box(frame), track, frame >= 70);
  {
    // The disabled slot: a dim plate with a padlock.
    const TFrameBox b = box(62);
    Plate(c, b, 2, 9, Rgba(0.3f, 0.32f, 0.35f, 0.85f), Rgba(0.18f, 0.19f, 0.21f, 0.85f), Rgba(0.5f, 0.52f, 0.55f, 0.8f), 1.5f);
    Lock(c, b, float(b.x) + 64, float(b.y) + 30, 34, Rgba(0.55f, 0.56f, 0.58f), Rgba(0.45f, 0.46f, 0.48f));
  }
  return c.Tga();
}

// ---- Buttons, icons, panels, the cursor ---------------------------------------------------------

std::string ButtonAtlas() {
  TCanvas c(1024, 512);
  struct TLook {
    TRgba top, bottom, rim;
    float rimWidth;
  };
  const std::array<TLook, 7> looks = {{
      {Rgba(0.2f, 0.42f, 0.7f), Rgba(0.08f, 0.2f, 0.42f), kRim, 2},
      {Rgba(0.3f, 0.58f, 0.9f), Rgba(0.12f, 0.3f, 0.58f), kFocusRim, 3},
      {Rgba(0.32f, 0.34f, 0.37f, 0.85f), Rgba(0.2f, 0.21f, 0.23f, 0.85f), Rgba(0.45f, 0.47f, 0.5f, 0.8f), 2},
      {Rgba(0.25f, 0.68f, 0.3f), Rgba(0.1f, 0.4f, 0.15f), Rgba(0.6f, 0.95f, 0.6f), 2},
      {Rgba(0.35f, 0.85f, 0.4f), Rgba(0.15f, 0.55f, 0.2f), kFocusRim, 3},
      {Rgba(0.72f, 0.22f, 0.2f), Rgba(0.42f, 0.08f, 0.08f), Rgba(1.0f, 0.6f, 0.55f), 2},
      {Rgba(0.9f, 0.3f, 0.26f), Rgba(0.58f, 0.12f, 0.1f), kFocusRim, 3},
  }};
  for (size_t i = 0; i < looks.size(); ++i) {
    const TFrameBox b = FrameBox(int(i), 256, 64, 4);
    Plate(c, b, 3, 14, looks[i].top, looks[i].bottom, looks[i].rim, looks[i].rimWidth);
    // A soft gloss on the upper half.
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
            [=](float x, float y) { return RoundRect(x, y, float(b.x) + 10, float(b.y) + 7, float(b.w) - 20, 20, 10); },
            [=](float, float y) { return Rgba(1, 1, 1, 0.16f * (1 - (y - float(b.y) - 7) / 20)); });
  }
  return c.Tga();
}

std::string IconAtlas() {
  TCanvas c(256, 256);
  auto box = [](int frame) { return FrameBox(frame, 64, 64, 4); };
  {
    const TFrameBox b = box(0);
    Lock(c, b, float(b.x) + 32, float(b.y) + 30, 48, Rgba(0.95f, 0.75f, 0.2f), Rgba(0.8f, 0.82f, 0.85f));
  }
  {
    const TFrameBox b = box(1);
    const std::vector<TPt> star = Star(float(b.x) + 32, float(b.y) + 34, 28, 12);
    FillPolygon(c, b, star, Rgba(1.0f, 0.8f, 0.15f));
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [&](float x, float y) { return std::abs(Polygon(x, y, star)) - 1.0f; },
            Rgba(0.6f, 0.35f, 0.0f));
  }
  {
    const TFrameBox b = box(2);
    const std::vector<TPt> star = Star(float(b.x) + 32, float(b.y) + 34, 28, 12);
    FillPolygon(c, b, star, Rgba(0.2f, 0.25f, 0.3f, 0.6f));
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [&](float x, float y) { return std::abs(Polygon(x, y, star)) - 1.2f; },
            Rgba(0.8f, 0.85f, 0.9f, 0.9f));
  }
  {
    // Power: a lightning bolt.
    const TFrameBox b = box(3);
    FillPolygon(c, b, InBox(b, {{0.58f, 0.06f}, {0.22f, 0.56f}, {0.46f, 0.56f}, {0.38f, 0.94f}, {0.78f, 0.4f}, {0.54f, 0.4f}}),
                Rgba(0.4f, 0.9f, 1.0f));
  }
  {
    // Handling: a handlebar seen from the rider, grips at its ends.
    const TFrameBox b = box(4);
    const float x0 = float(b.x), y0 = float(b.y);
    const TRgba cyan = Rgba(0.4f, 0.9f, 1.0f);
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h,
            [=](float x, float y) {
              const float bar = Segment(x, y, {x0 + 14, y0 + 28}, {x0 + 50, y0 + 28}) - 3.0f;
              const float grips = std::min(Segment(x, y, {x0 + 5, y0 + 22}, {x0 + 14, y0 + 28}),
                                           Segment(x, y, {x0 + 50, y0 + 28}, {x0 + 59, y0 + 22})) - 5.0f;
              const float stem = Segment(x, y, {x0 + 32, y0 + 28}, {x0 + 32, y0 + 48}) - 3.5f;
              return std::min({bar, grips, stem, Circle(x, y, x0 + 32, y0 + 52, 7)});
            },
            cyan);
  }
  {
    // Turbo: two chevrons.
    const TFrameBox b = box(5);
    for (float dx : {0.0f, 0.26f})
      FillPolygon(c, b, InBox(b, {{0.14f + dx, 0.18f}, {0.34f + dx, 0.18f}, {0.6f + dx, 0.5f}, {0.34f + dx, 0.82f}, {0.14f + dx, 0.82f}, {0.4f + dx, 0.5f}}),
                  Rgba(1.0f, 0.7f, 0.05f));
  }
  for (int kind = 0; kind < 3; ++kind) Weather(c, box(6 + kind), kind, true);
  {
    // The badge of a new paint job: a burst.
    const TFrameBox b = box(9);
    std::vector<TPt> burst;
    for (int i = 0; i < 24; ++i) {
      const float a = float(i) * 0.2617994f, r = (i % 2) ? 24.0f : 31.0f;
      burst.push_back({float(b.x) + 32 + r * std::cos(a), float(b.y) + 32 + r * std::sin(a)});
    }
    FillPolygon(c, b, burst, Rgba(0.95f, 0.2f, 0.3f));
  }
  return c.Tga();
}

// A dark glass panel with a light rim; stretched over the screens' areas.
std::string PanelTexture(int width, int height, float radius, const TRgba& top, const TRgba& bottom) {
  TCanvas c(width, height);
  Plate(c, {0, 0, width, height}, 1, radius, top, bottom, Rgba(0.6f, 0.8f, 1.0f, 0.7f), 1.5f);
  return c.Tga();
}

// The highlight behind the chosen race.
std::string RaceBarTexture() {
  TCanvas c(256, 32);
  c.Paint(0, 0, 256, 32, [](float x, float y) { return RoundRect(x, y, 1, 1, 254, 30, 8); },
          [](float x, float) { return Rgba(1.0f, 0.8f, 0.25f, 0.55f * (1 - 0.6f * x / 256)); });
  c.Paint(0, 0, 256, 32, [](float x, float y) { return std::abs(RoundRect(x, y, 1, 1, 254, 30, 8) + 0.75f) - 0.75f; },
          Rgba(1.0f, 0.9f, 0.5f, 0.9f));
  return c.Tga();
}

// An arrow pointer whose tip is the top-left texel.
std::string CursorTexture() {
  TCanvas c(32, 32);
  const std::vector<TPt> arrow = {{1, 1}, {1, 24}, {7, 18.5f}, {11.5f, 28}, {15, 26.5f}, {10.5f, 17.5f}, {18, 17.5f}};
  c.Paint(0, 0, 32, 32, [&](float x, float y) { return Polygon(x, y, arrow) - 1.2f; }, Rgba(0.05f, 0.1f, 0.2f, 1));
  c.Paint(0, 0, 32, 32, [&](float x, float y) { return Polygon(x, y, arrow); }, Rgba(1, 1, 1, 1));
  return c.Tga();
}

// ---- The in-game display ------------------------------------------------------------------------

constexpr float kRingStart = 2.356194f, kRingSweep = 4.712389f;  // 135 degrees round 270

// A ring of eleven segments round the frame's centre, the first `lit` lit in colour(i).
void SegmentRing(TCanvas& c, const TFrameBox& b, int lit, const std::function<TRgba(int)>& colour,
                 const TRgba& unlit = Rgba(0.55f, 0.65f, 0.75f, 0.3f)) {
  const float cx = float(b.x) + 64, cy = float(b.y) + 64;
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return Circle(x, y, cx, cy, 44); },
          Rgba(0.03f, 0.08f, 0.16f, 0.7f));
  const float step = kRingSweep / 11, gap = 0.045f;
  for (int i = 0; i < 11; ++i) {
    const float a0 = kRingStart + float(i) * step + gap, a1 = kRingStart + float(i + 1) * step - gap;
    const TRgba col = i < lit ? colour(i) : unlit;
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return Arc(x, y, cx, cy, 48, 61, a0, a1); }, col);
  }
  c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return std::abs(Circle(x, y, cx, cy, 44)) - 0.8f; },
          Rgba(0.6f, 0.8f, 1.0f, 0.6f));
}

// Turbo levels 0..11 shown by the frames of this table (the display's lookup).
constexpr std::array<int, 12> kTurboFrames = {14, 13, 12, 17, 16, 15, 20, 19, 18, 23, 22, 21};

std::string GaugeAtlas() {
  TCanvas c(1024, 512);
  auto box = [](int frame) { return FrameBox(frame, 128, 128, 8); };
  for (int level = 0; level < 12; ++level)
    SegmentRing(c, box(level), level, [](int i) {
      const float t = float(i) / 10.0f;
      return t < 0.6f ? Lerp(Rgba(0.25f, 0.85f, 1.0f), Rgba(0.5f, 1.0f, 0.45f), t / 0.6f)
                      : Lerp(Rgba(1.0f, 0.9f, 0.2f), Rgba(1.0f, 0.3f, 0.15f), (t - 0.6f) / 0.4f);
    });
  // The turbo's empty segments are a pale neutral grey: the display tints the gauge red when a
  // turbo is asked for too early, and a tint shows only on what is light and not see-through.
  for (int level = 0; level < 12; ++level)
    SegmentRing(
        c, box(kTurboFrames[size_t(level)]), level,
        [](int i) { return Lerp(Rgba(1.0f, 0.55f, 0.05f), Rgba(1.0f, 0.85f, 0.2f), float(i) / 10.0f); },
        Rgba(0.85f, 0.85f, 0.85f, 0.6f));
  return c.Tga();
}

// Frame 2k shows a turn of 1 - k / 10 to the right, 2k + 1 the same to the left; 20 and 21 centred.
std::string HandlingAtlas() {
  TCanvas c(512, 512);
  for (int frame = 0; frame < 22; ++frame) {
    const TFrameBox b = FrameBox(frame, 256, 32, 2);
    const float x0 = float(b.x), y0 = float(b.y), mid = x0 + 128;
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return RoundRect(x, y, x0 + 4, y0 + 9, 248, 14, 7); },
            Rgba(0.03f, 0.08f, 0.16f, 0.7f));
    const float d = 1.0f - float(frame / 2) / 10.0f;
    const float side = frame % 2 == 0 ? 1.0f : -1.0f;
    if (d > 0) {
      const float end = mid + side * d * 116;
      const float l = std::min(mid, end), r = std::max(mid, end);
      c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return RoundRect(x, y, l, y0 + 11, r - l, 10, 5); },
              [=](float x, float) { return Lerp(Rgba(0.25f, 0.85f, 1.0f), Rgba(1.0f, 0.75f, 0.2f), std::abs(x - mid) / 116); });
    }
    c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return RoundRect(x, y, mid - 2, y0 + 5, 4, 22, 2); },
            Rgba(1, 1, 1, 0.95f));
  }
  return c.Tga();
}

// Lines of the results list: 4, 10, 11, 13 the computer racers' first, second, third and later
// places; 2, 6, 7, 12 the same for the human, lit up. Other frames are plain lines.
std::string ResultsAtlas() {
  TCanvas c(512, 512);
  const TRgba gold = Rgba(1.0f, 0.8f, 0.2f), silver = Rgba(0.82f, 0.86f, 0.92f), bronze = Rgba(0.85f, 0.52f, 0.25f);
  struct TLine {
    int frame;
    bool human;
    int medal;  // 0 none, 1..3
  };
  const std::array<TLine, 16> lines = {{{0, false, 0}, {1, false, 0}, {2, true, 1}, {3, false, 0},
                                        {4, false, 1}, {5, false, 0}, {6, true, 2}, {7, true, 3},
                                        {8, false, 0}, {9, false, 0}, {10, false, 2}, {11, false, 3},
                                        {12, true, 0}, {13, false, 0}, {14, false, 0}, {15, false, 0}}};
  for (const TLine& line : lines) {
    const TFrameBox b = FrameBox(line.frame, 512, 32, 1);
    const TRgba top = line.human ? Rgba(0.1f, 0.5f, 0.55f, 0.9f) : Rgba(0.1f, 0.18f, 0.3f, 0.8f);
    const TRgba bottom = line.human ? Rgba(0.05f, 0.3f, 0.36f, 0.9f) : Rgba(0.05f, 0.1f, 0.2f, 0.8f);
    Plate(c, b, 1, 8, top, bottom, line.human ? Rgba(0.5f, 1.0f, 0.95f, 0.95f) : Rgba(0.5f, 0.65f, 0.85f, 0.5f),
          line.human ? 2.0f : 1.0f);
    if (line.medal > 0) {
      const TRgba m = line.medal == 1 ? gold : line.medal == 2 ? silver : bronze;
      // Wider in the atlas than on screen: the lines are shown narrower and taller than stored.
      const float cx = float(b.x) + 22, cy = float(b.y) + 16;
      c.Paint(b.x, b.y, b.x + b.w, b.y + b.h, [=](float x, float y) { return std::hypot((x - cx) / 1.37f, y - cy) - 11; },
              [=](float, float y) { return Lerp(Brighter(m, 0.35f), Darker(m, 0.25f), (y - cy + 11) / 22); });
    }
  }
  return c.Tga();
}

// ---- The course arrows --------------------------------------------------------------------------

// A small texture shading from colour at the top to a lighter tone at the bottom.
std::string ArrowTexture(const TRgba& colour) {
  TCanvas c(16, 16);
  c.Paint(0, 0, 16, 16, [](float, float) { return -1.0f; }, [&](float, float y) { return Lerp(colour, Brighter(colour, 0.45f), y / 16); });
  return c.Tga();
}

// An arrow pointing along +y (the way an object faces), thickness thick, its plane turned up by
// tilt radians about x (its head rising) and lifted by lift: a chevron seen from behind.
void ArrowModel(const TAssetOutput& out, const std::string& path, const std::string& objType,
                const std::string& texture, float length, float width, float thickness, float tilt, float lift) {
  TGenModel m;
  m.Path = path;
  TMeshBuilder& b = m.Mesh;
  const float tail = -0.5f * length, neck = 0.1f * length, tip = 0.5f * length;
  const float shaft = 0.18f * width, half = 0.5f * width, h = 0.5f * thickness;
  // Counter-clockwise seen from above.
  const std::vector<TVec2> outline = {{-shaft, tail}, {shaft, tail}, {shaft, neck}, {half, neck},
                                      {0, tip},       {-half, neck}, {-shaft, neck}};
  const float c = std::cos(tilt), sn = std::sin(tilt);
  auto at = [&](const TVec2& p, float z) { return Vec3Make(p.x, p.y * c - z * sn, p.y * sn + z * c + lift); };
  b.BeginRange("arrow");
  for (size_t i = 0; i < outline.size(); ++i) {
    const TVec2& p = outline[i];
    const TVec2& q = outline[(i + 1) % outline.size()];
    b.AddQuad(at(p, -h), at(q, -h), at(q, h), at(p, h));
  }
  // Top and bottom: the shaft's quad and the head's triangle.
  for (float z : {h, -h}) {
    const bool top = z > 0;
    const TVec3 a = at(outline[0], z), bb = at(outline[1], z), cc = at(outline[2], z), d = at(outline[6], z);
    if (top)
      b.AddQuad(a, bb, cc, d);
    else
      b.AddQuad(a, d, cc, bb);
    TVec3 n = Vec3Make(0, -sn * (top ? 1.0f : -1.0f), c * (top ? 1.0f : -1.0f));
    const uint32_t i0 = b.AddVertex(at(outline[3], z), n, {1, 0});
    const uint32_t i1 = b.AddVertex(at(outline[4], z), n, {0.5f, 1});
    const uint32_t i2 = b.AddVertex(at(outline[5], z), n, {0, 0});
    if (top)
      b.AddTriangle(i0, i1, i2);
    else
      b.AddTriangle(i0, i2, i1);
  }
  b.EndRange();
  TGenMaterial material;
  material.ObjType = objType;
  material.Texture = texture;
  material.Cases = {"abovewater"};
  m.Lods[0] = {{"arrow", "", material}};
  WriteModel(out, m);
}

}  // namespace

void GenerateUiAssets(const TAssetOutput& out) {
  out.Write("gui/menu.tga", MenuAtlas());
  out.Write("gui/buttons.tga", ButtonAtlas());
  out.Write("gui/icons.tga", IconAtlas());
  out.Write("gui/gauges.tga", GaugeAtlas());
  out.Write("gui/handling.tga", HandlingAtlas());
  out.Write("gui/results.tga", ResultsAtlas());
  out.Write("gui/panel.tga", PanelTexture(256, 256, 18, Rgba(0.06f, 0.14f, 0.26f, 0.82f), Rgba(0.03f, 0.07f, 0.15f, 0.86f)));
  out.Write("gui/hudpanel.tga", PanelTexture(128, 64, 12, Rgba(0.04f, 0.1f, 0.2f, 0.7f), Rgba(0.02f, 0.05f, 0.12f, 0.75f)));
  out.Write("gui/widepanel.tga", PanelTexture(512, 64, 14, Rgba(0.04f, 0.1f, 0.2f, 0.75f), Rgba(0.02f, 0.05f, 0.12f, 0.8f)));
  // A dialog hides what lies under it: the same glass, but opaque.
  out.Write("gui/dialog.tga", PanelTexture(256, 256, 18, Rgba(0.06f, 0.14f, 0.26f, 1.0f), Rgba(0.03f, 0.07f, 0.15f, 1.0f)));
  out.Write("gui/racebar.tga", RaceBarTexture());
  out.Write("gui/cursor.tga", CursorTexture());

  out.Write("textures/arrows/checkpoint_arrow.tga", ArrowTexture(Rgba(0.95f, 0.9f, 0.15f)));
  out.Write("textures/arrows/checkpoint_arrow_turbo.tga", ArrowTexture(Rgba(1.0f, 0.5f, 0.05f)));
  out.Write("textures/arrows/hud_arrow.tga", ArrowTexture(Rgba(0.2f, 0.85f, 1.0f)));
  // Gate arrows turned up by 50 degrees over the gate; the HUD arrow flat about its origin.
  ArrowModel(out, "models/arrows/checkpoint_arrow", "Arrow", "textures\\arrows\\checkpoint_arrow.tga", 4.0f, 3.0f, 0.4f,
             0.87f, 3.5f);
  ArrowModel(out, "models/arrows/checkpoint_arrow_turbo", "Arrow", "textures\\arrows\\checkpoint_arrow_turbo.tga", 4.0f,
             3.0f, 0.4f, 0.87f, 3.5f);
  ArrowModel(out, "models/arrows/hud_arrow", "HudArrow", "textures\\arrows\\hud_arrow.tga", 0.7f, 0.5f, 0.12f, 0.0f, 0.0f);

  std::string printable;
  for (int c = 32; c < 127; ++c) printable += char(c);
  // Captions and labels; large readouts and titles; the countdown.
  BakeBitmapFont(out, {"fonts/UiBold", "DejaVu Sans:bold", 40, 46, 48, 1024, 512, 0.5f, printable});
  BakeBitmapFont(out, {"fonts/UiLarge", "DejaVu Sans:bold", 64, 72, 76, 1024, 512, 0.5f,
                       " !+-./0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
  BakeBitmapFont(out, {"fonts/UiHuge", "DejaVu Sans:bold", 180, 200, 210, 1024, 512, 0.75f, "0123GO!"});
}
