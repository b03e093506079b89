#pragma once
// TLensFlare draws the sun's flare: a row of textured quads along the line from the sun's
// screen position through the screen centre, faded in and out as the sun's pixel gets covered
// or free. The quads come from one atlas texture of equal frames, left to right and then row by
// row downwards; element i uses frame i.
//
// The atlas, visibility, depth-read position, fade and placement are plain code (tested without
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
  // The pixel whose depth is read for (wx, wy), kept inside the viewport.
  static void DepthReadPixel(double wx, double wy, const int viewport[4], int& x, int& y);
  // One fade step; false when nothing is to be drawn.
  bool Fade(bool visible, double frameTime);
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
