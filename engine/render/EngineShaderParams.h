#pragma once
// Values that materials ask the engine for by name: engine uniforms (per frame and pass),
// object uniforms (per drawn object, from its world matrix) and engine maps (textures other
// passes made), plus the define lines every material program is compiled with.
//
// The values come from one source (IEngineShaderParamSource): the camera, the sun, the water
// and the shadows. A subsystem that does not exist, or a simple water where the projected-grid
// water would be asked, gives neutral values (zeros, the identity matrix, texture 0), never an
// error: TNeutralShaderParamSource holds them, and the engine's source overrides what exists.
//
// One manager per process; the graphic-class manager creates and frees it. Main (GL) thread.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/ShaderProgram.h"

enum TEngineUniform : uint8_t {
  euCameraMatrix,
  euCameraWorldPos,
  euWaterBase,
  euWaterMin,
  euWaterMax,
  euWaterDeepColor,
  euLighting,
  euWaterDeepVisibility,
  euShadowNearFar,
  euShadowFallOffNearFar,
  euWaterWaveHeight,
  euWorldCameraPos,
};
inline constexpr int kEngineUniformCount = 12;

enum TObjUniform : uint8_t {
  ouObjectMatrix,
  ouLocalLighting,
  ouLocalCameraPos,
  ouBones,
  ouObjectLightViewProjMatrix,
  ouObjID,
  ouViewProjectionMatrix,
  ouObjectWaterShadowMatrix,
  ouObjectWaterHeight,
  ouObjectGameMatAnim,
  ouObjectGameMatAlpha,
};
inline constexpr int kObjUniformCount = 11;

enum TEngineMap : uint8_t {
  emCubeMap,
  emCaustic,
  emDepthTexture,
  emScreenShadows,
  emWaterHeightMap,
};
inline constexpr int kEngineMapCount = 5;

// Names compare after lower-casing; no match raises Exception:
//   "StrToEngineUniform: unknown engine uniform name \"%s\""
//   "StrToEngineUniform: unknown object uniform name \"%s\"" (StrToObjUniform)
//   "StrToEngineMap: unknown engine cubemap name \"%s\""
TEngineUniform StrToEngineUniform(const std::string& text);
TObjUniform StrToObjUniform(const std::string& text);
TEngineMap StrToEngineMap(const std::string& text);
// The uniform each value is set to ("Eng_CameraMatrix", ...); "" for the two game-material
// object uniforms, which have none.
const char* EngineUniformName(TEngineUniform u);
const char* ObjUniformName(TObjUniform u);

// Where the values come from. Every method is asked at the moment the value is set.
class IEngineShaderParamSource {
public:
  // Camera: its camera matrix (the inverse of its view) and world position.
  virtual TMat4 CameraMatrix() = 0;
  virtual TVec3 CameraWorldPos() = 0;
  // Sun direction 4-vector of the environment.
  virtual TVec4 SunVector() = 0;
  // Water: level, wave range, deep colour and visibility (projected-grid water only), the
  // wave height at a point (metres relative to the level), the texture matrix the water-shadow
  // pass left.
  virtual float WaterLevel() = 0;
  virtual float WaterWaveRange() = 0;
  virtual TVec4 WaterDeepColor() = 0;
  virtual float WaterDeepVisibility() = 0;
  virtual float WaveHeight(const TVec3& point) = 0;
  virtual TMat4 WaterShadowTextureMatrix() = 0;
  // Shadows: switches, texture sizes, the range being drawn, the fall-off and the light
  // view-projection of the current range.
  virtual bool DynamicShadowsDisabled() = 0;
  virtual bool WaterShadowsDisabled() = 0;
  virtual float ShadowDepthTextureSize() = 0;
  virtual float ShadowScreenTextureSize() = 0;
  virtual TVec2 ShadowNearFar() = 0;
  virtual TVec2 ShadowFallOffNearFar() = 0;
  virtual TMat4 LightViewProjMatrix() = 0;
  // Engine textures on the active texture unit.
  virtual void BindCaustic() = 0;
  virtual void BindDepthTexture() = 0;
  virtual void UnbindDepthTexture() = 0;
  virtual void BindScreenShadows() = 0;
  virtual void UnbindScreenShadows() = 0;
  virtual void BindWaterHeightMap() = 0;
  virtual void UnbindWaterHeightMap() = 0;

protected:
  ~IEngineShaderParamSource() = default;
};

// No camera, no water, no shadows: zeros, identity matrices, an overhead sun, shadows off
// with the default texture sizes, and texture 0 for every engine texture.
class TNeutralShaderParamSource : public IEngineShaderParamSource {
public:
  virtual ~TNeutralShaderParamSource() = default;
  TMat4 CameraMatrix() override { return Mat4Identity; }
  TVec3 CameraWorldPos() override { return Vec3Zero; }
  TVec4 SunVector() override { return {0, 0, 1, 0}; }
  float WaterLevel() override { return 0; }
  float WaterWaveRange() override { return 0; }
  TVec4 WaterDeepColor() override { return {}; }
  float WaterDeepVisibility() override { return 0; }
  float WaveHeight(const TVec3&) override { return 0; }
  TMat4 WaterShadowTextureMatrix() override { return Mat4Identity; }
  bool DynamicShadowsDisabled() override { return true; }
  bool WaterShadowsDisabled() override { return true; }
  float ShadowDepthTextureSize() override { return 1024; }
  float ShadowScreenTextureSize() override { return 512; }
  TVec2 ShadowNearFar() override { return {}; }
  TVec2 ShadowFallOffNearFar() override { return {}; }
  TMat4 LightViewProjMatrix() override { return Mat4Identity; }
  void BindCaustic() override;
  void BindDepthTexture() override;
  void UnbindDepthTexture() override {}
  void BindScreenShadows() override;
  void UnbindScreenShadows() override {}
  void BindWaterHeightMap() override;
  void UnbindWaterHeightMap() override {}
};

// The projection along the sun onto the plane z = h (row vectors): a point (x, y, z, 1) maps
// to (x Lz - z Lx + h Lx, y Lz - z Ly + h Ly, h Lz, Lz).
TMat4 WaterShadowProjection(const TVec3& sun, float h);

class TEngineShaderParamManager {
public:
  // source may be null: neutral values throughout. Asserts that no other manager exists.
  explicit TEngineShaderParamManager(IEngineShaderParamSource* source = nullptr);
  ~TEngineShaderParamManager();
  TEngineShaderParamManager(const TEngineShaderParamManager&) = delete;
  TEngineShaderParamManager& operator=(const TEngineShaderParamManager&) = delete;

  IEngineShaderParamSource& Source() { return *source_; }

  // The program must be in use.
  void SetUniform(TEngineUniform u, TShaderProgramObject& program);
  // ouBones and ouObjID (set by the object itself) and the two game-material uniforms raise
  // EEngineError "TEngineUniformManager.SetObjectUniform: unhandled uniform".
  void SetObjectUniform(TObjUniform u, TShaderProgramObject& program, const TMat4& objectWorld);
  // Switches an engine texture on or off on the active texture unit.
  void SetMap(TEngineMap map, bool on);
  // "_EngDef_ShadowsEnabled 1" unless dynamic shadows are off, "_EngDef_WaterShadowsEnabled 1"
  // unless water shadows are off, then the two texture sizes ("%0.1f").
  void GetDefines(TStringArr& lines);

  // Plain computations behind the object uniforms, for tests and callers without a program.
  TVec3 LocalLighting(const TMat4& objectWorld);
  TVec3 LocalCameraPos(const TMat4& objectWorld);
  TMat4 ObjectWaterShadowMatrix(const TMat4& objectWorld);

private:
  std::unique_ptr<TNeutralShaderParamSource> neutral_;
  IEngineShaderParamSource* source_;
};

// The manager of the process, or nullptr.
TEngineShaderParamManager* EngineShaderParams();
