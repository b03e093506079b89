#pragma once
// Dynamic sun shadows in two depth ranges in front of the camera.
//
// Per range: the scene is drawn from the sun into a depth map (render case rcDepthMap), then
// the camera's view of that range is drawn into a screen-space shadow mask (rcShadows) whose
// materials compare against the depth map. Both ranges write into the same mask, which is
// finally blurred. Main-pass materials read the mask as "envscreenshadows" and the depth map
// as "envdepthtexture"; the engine parameter source reports the range, the fall-off and the
// light view-projection of the range drawn last.
//
// Settings ("Engine.ini"): [Shadows] UseQuality names the quality section, which holds
// ScreenTextureSize (512), DepthTextureSize (1024), DynamicShadowsDisabled (0),
// WaterShadowsDisabled (0) - read at construction - and PreciseDepthTexture (0), Blur (1) -
// read by Initialize. A missing UseQuality leaves every quality key at its default; one that
// names no section of the file, or a texture size outside 16..8192, is refused
// (core/SettingsReader.h).
//
// Lifecycle: construct (settings only, no GL) -> Initialize (targets, blur program and quad;
// nothing with dynamic shadows disabled) -> Render once per frame before the main pass ->
// Finalize (also from the destructor; harmless twice). Main (GL) thread only.
#include <array>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Frustum.h"

class TIniFile;
class TCamera;
class TTextureRenderTarget;
class TShaderProgramObject;
class TQuadtreeScene;
class TGeometryRenderer;
class TGraphicClassManager;

struct TShadowsSettings {
  std::string qualitySection;  // as read from [Shadows] UseQuality
  int screenTextureSize = 512;
  int depthTextureSize = 1024;
  bool dynamicShadowsDisabled = false;
  bool waterShadowsDisabled = false;
  bool preciseDepthTexture = false;
  bool blur = true;

  // The construction-time keys; ReadInitKeys adds PreciseDepthTexture and Blur.
  static TShadowsSettings Read(const TIniFile& ini);
  void ReadInitKeys(const TIniFile& ini);
};

// What the passes draw with; any member may be null (then nothing is selected or drawn).
struct TShadowsScene {
  TQuadtreeScene* quadtree = nullptr;
  TGeometryRenderer* renderer = nullptr;
  TGraphicClassManager* classes = nullptr;  // sets the render case
};

class TShadowsRenderer {
public:
  // The two ranges: near plane to 25, 25 to 60; the shadow fades out between 50 and 60.
  static constexpr float kRangeSplit = 25.0f;
  static constexpr float kRangeEnd = 60.0f;
  static constexpr float kFallOffNear = 50.0f;
  static constexpr float kFallOffFar = 60.0f;

  // The (near, far) of the two ranges for a camera near plane.
  static std::array<TVec2, 2> Ranges(float cameraNear) {
    return {TVec2{cameraNear, kRangeSplit}, TVec2{kRangeSplit, kRangeEnd}};
  }

  explicit TShadowsRenderer(const TIniFile& engineIni);
  ~TShadowsRenderer();
  TShadowsRenderer(const TShadowsRenderer&) = delete;
  TShadowsRenderer& operator=(const TShadowsRenderer&) = delete;

  // Creates the targets and, with Blur, the program from "Blur.vs" / "Blur.fs" (looked up in
  // shaderFolder first, then through the search paths; "File not found: %s" when missing) and
  // the quad list. Errors of the targets and the program propagate, leaving nothing made.
  void Initialize(const TIniFile& engineIni, const std::string& shaderFolder);
  void Finalize();
  bool Initialized() const { return depthTarget_ != nullptr; }

  // The sun direction 4-vector (first three components used). Until an environment sets it,
  // the midday sun straight overhead.
  void SetSunVector(const TVec4& sun) { sun_ = sun; }
  const TVec4& SunVector() const { return sun_; }

  // The per-frame passes for the camera, whose view matrix and projection are current. The
  // mask is cleared by the first screen pass that runs, and to white when no range draws; when
  // the camera's projection for a range is not finite (no field of view, no aspect) that range
  // is skipped, and with no finite range at all nothing is drawn. Casters nearer the sun than
  // the range's depth box are clamped onto its near plane (where the driver has depth clamping)
  // rather than clipped away; the blur ignores the mask's depth buffer. The caller's clear
  // colour and matrices are kept.
  void Render(const TCamera& camera, const TShadowsScene& scene);

  // The steps of Render. SetupRange is plain math (no GL); false when the range cannot be set
  // up (non-finite projection, zero sun), leaving the previous matrices.
  bool SetupRange(const TCamera& camera, float rangeNear, float rangeFar);
  bool RenderDepthPass(const TShadowsScene& scene);
  void RenderScreenPass(const TShadowsScene& scene, bool clear);
  void BlurScreenShadows();

  // Engine maps: each does nothing with dynamic shadows disabled or before Initialize. The
  // unbinds also release the texture from the unit, as the targets are drawn into again.
  void BindDepthTexture();
  void UnbindDepthTexture();
  void BindScreenShadows();
  void UnbindScreenShadows();

  // What the engine parameters read.
  const TShadowsSettings& Settings() const { return settings_; }
  TVec2 RangeNearFar() const { return {rangeNear_, rangeFar_}; }
  TVec2 FallOffNearFar() const { return {fallOffNear_, fallOffFar_}; }
  const TMat4& LightViewProjMatrix() const { return lightViewProj_; }

  // The matrices of the last SetupRange.
  const TMat4& LightBasis() const { return basis_; }
  const TMat4& LightView() const { return lightView_; }
  const TMat4& DepthProjection() const { return depthProjection_; }
  const TMat4& SelectionProjection() const { return selectionProjection_; }
  const TMat4& RangeProjection() const { return rangeProjection_; }
  // The world-space corners of the range's slice of the view frustum.
  const std::array<TVec3, 8>& SliceCorners() const { return sliceCorners_; }

  TTextureRenderTarget* DepthTarget() const { return depthTarget_.get(); }
  TTextureRenderTarget* ScreenTarget() const { return screenTarget1_.get(); }
  TTextureRenderTarget* BlurTarget() const { return screenTarget2_.get(); }
  TShaderProgramObject* BlurProgram() const { return blurProgram_.get(); }
  unsigned QuadList() const { return quadList_; }

private:
  void ClearMaskToWhite();
  void BlurPass(TTextureRenderTarget& source, TTextureRenderTarget& destination, const TVec2& blurVec,
                const TVec2& textureDivViewport);

  std::unique_ptr<TTextureRenderTarget> depthTarget_;
  TMat4 basis_ = Mat4Identity;
  TMat4 lightView_ = Mat4Identity;
  TMat4 depthProjection_ = Mat4Identity;
  TMat4 selectionProjection_ = Mat4Identity;
  TMat4 lightViewProj_ = Mat4Identity;
  TMat4 rangeProjection_ = Mat4Identity;
  TMat4 cameraView_ = Mat4Identity;
  TMat4 inverseRangeViewProj_ = Mat4Identity;
  TFrustum casterFrustum_;
  TFrustum receiverFrustum_;
  float fallOffNear_ = 0, fallOffFar_ = 0;
  float rangeNear_ = 0, rangeFar_ = 0;
  std::unique_ptr<TTextureRenderTarget> screenTarget1_;
  std::unique_ptr<TTextureRenderTarget> screenTarget2_;
  std::unique_ptr<TShaderProgramObject> blurProgram_;
  unsigned quadList_ = 0;
  TShadowsSettings settings_;
  TVec4 sun_{0, 0, 1, 0};
  std::array<TVec3, 8> sliceCorners_{};
};
