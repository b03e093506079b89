#pragma once
// The wave height map of the projected-grid water read back for the wake tests: its red (the
// height) and green (the wakes' foam), at any world point of the water plane, through the
// projection the water laid the map out with.
#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/TextureRenderTarget.h"

class TWakeHeightMap {
public:
  TWakeHeightMap(TTextureRenderTarget& target, const TMat4& worldToMap, float level)
      : width_(target.GetWidth()), height_(target.GetHeight()), worldToMap_(worldToMap), level_(level) {
    texels_.resize(size_t(width_) * size_t(height_) * 4);
    TRenderTargetScope scope(target);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_FLOAT, texels_.data());
  }

  // Bilinear, as the normal-map pass reads it; NaN off the map.
  float At(const TVec3& p) const { return Sample(p, 0); }
  float FoamAt(const TVec3& p) const { return Sample(p, 1); }

private:
  float Sample(const TVec3& p, int channel) const {
    TVec4 clip;
    Vec4Transform({p.x, p.y, level_, 1.0f}, worldToMap_, clip);
    if (!(clip.w > 0)) return NAN;
    const float tx = (clip.x / clip.w * 0.5f + 0.5f) * float(width_) - 0.5f;
    const float ty = (clip.y / clip.w * 0.5f + 0.5f) * float(height_) - 0.5f;
    if (!(tx >= 0 && ty >= 0 && tx < float(width_ - 1) && ty < float(height_ - 1))) return NAN;
    const int x = int(tx), y = int(ty);
    const float fx = tx - float(x), fy = ty - float(y);
    auto texel = [&](int i, int j) { return texels_[(size_t(j) * size_t(width_) + size_t(i)) * 4 + size_t(channel)]; };
    const float a = texel(x, y) + (texel(x + 1, y) - texel(x, y)) * fx;
    const float b = texel(x, y + 1) + (texel(x + 1, y + 1) - texel(x, y + 1)) * fx;
    return a + (b - a) * fy;
  }

  int width_, height_;
  TMat4 worldToMap_;
  float level_;
  std::vector<float> texels_;
};

// A line of points from a to b, `count` of them, ends included.
inline std::vector<TVec3> WakeTestLine(const TVec3& a, const TVec3& b, int count) {
  std::vector<TVec3> points;
  for (int i = 0; i < count; ++i) points.push_back(Vec3Add(a, Vec3Scale(Vec3Sub(b, a), float(i) / float(count - 1))));
  return points;
}
