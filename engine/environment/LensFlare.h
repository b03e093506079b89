#pragma once
// TLensFlare draws the sun's flare: a row of textured quads along the line from the sun's
// screen position through the screen centre, faded in and out as the sun gets covered or free.
// The quads come from one atlas texture of equal frames, left to right and then row by row
// downwards; element i uses frame i.
//
// Whether the sun is covered is read from the depth buffer once per frame, over a small square
// of pixels round the sun's position (the size of the sun's bright core): the share of those
// pixels that nothing was drawn at is how much of the flare shows, so a sun half behind the
// rider's shoulder gives a dimmer flare and a hidden one none. The sky and the water write no
// depth; any drawn object covers the sun, however far.
//
// The atlas, visibility, depth-read square, fade and placement are plain code (tested without
// GL); Draw reads the GL matrices and the depth buffer and draws an additive overlay.
// Main (GL) thread only.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/resources/ITexture.h"
#include "engine/scene/RefPtr.h"

class TCamera;

// The atlas through the texture manager: no resizing, no mipmaps, anisotropy 0, compression as
// given.
TRefPtr<ITexture> LoadFlareAtlas(const std::string& TextureFile, bool DisableCompression);

class TLensFlare {
public:
  struct TElement {
    float LengthScale;  // 0 on the sun, -1 on the screen centre, -2 opposite the sun
    float SizeScale;    // half size in screen heights
  };

  TLensFlare() = default;
  ~TLensFlare() { Clear(); }
  TLensFlare(const TLensFlare&) = delete;
  TLensFlare& operator=(const TLensFlare&) = delete;

  // Clears, then loads the atlas through the texture manager (no resizing, compression as
  // given, no mipmaps, anisotropy 0) and sets it with SetAtlas.
  void Load(const std::string& TextureFile, int FrameSizeX, bool DisableCompression, int FrameSizeY);
  // Takes a loaded atlas of frames FrameSizeX x FrameSizeY texels (each at least 1).
  void SetAtlas(TRefPtr<ITexture> texture, int FrameSizeX, int FrameSizeY);
  void SetSunPosition(const TVec3& P);
  void AddFlare(float LengthScale, float SizeScale) { Elements.push_back({LengthScale, SizeScale}); }
  // No texture, no quad, no elements.
  void Clear();

  // Nothing when empty, with the sun behind the camera, or faded out. keepHorizon: the sky is
  // tilted, and so is the sun. frameTime drives the fade.
  void Draw(const TCamera& camera, double frameTime, bool keepHorizon);

  // ---- the logic of Draw ----
  // Atlas offset (texture units) of element i's frame.
  TVec2 FrameOffset(int i) const;
  // Window position inside the viewport (x, y, width, height): strict at the left and bottom.
  static bool OnScreen(double wx, double wy, const int viewport[4]);
  // The pixel nearest (wx, wy), kept inside the viewport.
  static void DepthReadPixel(double wx, double wy, const int viewport[4], int& x, int& y);
  struct TPixelRect {
    int x, y, w, h;
  };
  // Side of the square read round the sun: a share of the viewport height, 1 to kMaxSunSide.
  static constexpr int kMaxSunSide = 32;
  static int SunSampleSide(int viewportHeight);
  // The square whose depths are read for a sun at (wx, wy): centred on DepthReadPixel, cut to
  // the viewport (never empty for a viewport of at least one pixel).
  static TPixelRect SunSampleRect(double wx, double wy, const int viewport[4]);
  // Share (0..1) of count depths at which nothing was drawn (the cleared depth 1); 0 for none.
  static float FreeShare(const float* depths, int count);
  // One fade step towards the share of the sun in view (1 in full view, 0 hidden): up or down
  // by 7 per second. Fully in view or hidden it may pass 1 or 0 by one step; partly covered it
  // stops at the share, so the flare does not flicker about it. false when nothing is to be
  // drawn.
  bool Fade(float visibleShare, double frameTime);
  // The sun point turned by the sky's tilt at that camera height and far distance, about the
  // camera's horizontal right axis.
  static TVec3 TiltSun(const TVec3& sun, const TVec3& cameraWorldX, float cameraHeight, float far);

  float FlareAlpha = 0.0f;
  bool Occluded = false;
  bool Empty = true;
  int FramesPerRow = 1;
  std::vector<TElement> Elements;
  TRefPtr<ITexture> FlareTexture;
  float FrameU = 0.0f, FrameV = 0.0f;
  TVec3 SunPosition{};
  TVec3 SunDirection{};

private:
  void CompileQuad();
  unsigned quadList_ = 0;
};
