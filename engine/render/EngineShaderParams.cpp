/*
 * Turns material names into engine uniforms, object uniforms and engine maps by lower-cased table
 * lookups. It sets their values on GL programs from the single source held by the one process-wide
 * manager. Object uniforms are derived from the object's world matrix: the sun and the camera are
 * moved into object space by its inverse, and the water shadow comes from projecting along the
 * sun. On construction the manager registers itself globally, and it substitutes a neutral source
 * it owns when given none.
 */
#include "engine/render/EngineShaderParams.h"

#include <epoxy/gl.h>

#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {
// Set by the constructor and cleared by the destructor only while it still points at that manager.
TEngineShaderParamManager* gParams = nullptr;

struct TNamed {
  const char* xml;
  const char* uniform;
};

// The row index is cast straight to the enum, so the order here must match TEngineUniform's.
const TNamed kEngineUniforms[kEngineUniformCount] = {
    {"cameramatrix", "Eng_CameraMatrix"},
    {"cameraworldpos", "Eng_CameraWorldPos"},
    {"waterbase", "Eng_WaterBase"},
    {"watermin", "Eng_WaterMin"},
    {"watermax", "Eng_WaterMax"},
    {"waterdeepcolor", "Eng_WaterDeepColor"},
    {"lighting", "Eng_Lighting"},
    {"waterdeepvisibility", "Eng_WaterDeepVisibility"},
    {"shadownearfar", "Eng_ShadowNearFar"},
    {"shadowfalloffnearfar", "Eng_ShadowFallOffNearFar"},
    {"waterwaveheight", "Eng_WaterWaveHeight"},
    {"worldcamerapos", "Eng_WorldCameraPos"},
};

// The same order rule applies against TObjUniform; the empty uniform names are what ObjUniformName
// returns for the two game-material entries.
const TNamed kObjUniforms[kObjUniformCount] = {
    {"objectmatrix", "Eng_ObjectMatrix"},
    {"locallighting", "Eng_LocalLighting"},
    {"localcamerapos", "Eng_LocalCameraPos"},
    {"bones", "Eng_Bones"},
    {"objectlightviewprojmatrix", "Eng_ObjectLightViewProjMatrix"},
    {"objid", "Eng_ObjID"},
    {"viewprojectionmatrix", "Eng_ViewProjectionMatrix"},
    {"objectwatershadowmatrix", "Eng_ObjectWaterShadowMatrix"},
    {"objectwaterheight", "Eng_ObjectWaterHeight"},
    {"objectgamematanim", ""},
    {"objectgamematalpha", ""},
};

const char* const kEngineMaps[kEngineMapCount] = {"envcubemap", "envcaustic", "envdepthtexture", "envscreenshadows",
                                                  "envwaterheightmap"};

// Only the input is lower-cased, so the table's names must already be lower case; "CameraMatrix"
// matches row 0, and no match gives -1.
template <size_t N>
int FindLower(const TNamed (&table)[N], const std::string& text) {
  std::string lower = LowerCase(text);
  for (size_t i = 0; i < N; ++i)
    if (lower == table[i].xml) return static_cast<int>(i);
  return -1;
}

void BindNoTexture() { glBindTexture(GL_TEXTURE_2D, 0); }

// Mat4Invert works in place, so the caller's matrix is copied first.
TMat4 Inverse(const TMat4& m) {
  TMat4 r = m;
  Mat4Invert(r);
  return r;
}
}  // namespace

TEngineUniform StrToEngineUniform(const std::string& text) {
  int i = FindLower(kEngineUniforms, text);
  if (i < 0) throw Exception(Format("StrToEngineUniform: unknown engine uniform name \"%s\"", text.c_str()));
  return static_cast<TEngineUniform>(i);
}

TObjUniform StrToObjUniform(const std::string& text) {
  int i = FindLower(kObjUniforms, text);
  if (i < 0) throw Exception(Format("StrToEngineUniform: unknown object uniform name \"%s\"", text.c_str()));
  return static_cast<TObjUniform>(i);
}

TEngineMap StrToEngineMap(const std::string& text) {
  std::string lower = LowerCase(text);
  for (int i = 0; i < kEngineMapCount; ++i)
    if (lower == kEngineMaps[i]) return static_cast<TEngineMap>(i);
  throw Exception(Format("StrToEngineMap: unknown engine cubemap name \"%s\"", text.c_str()));
}

// Values past the table give "" rather than reading out of bounds.
const char* EngineUniformName(TEngineUniform u) { return u < kEngineUniformCount ? kEngineUniforms[u].uniform : ""; }
const char* ObjUniformName(TObjUniform u) { return u < kObjUniformCount ? kObjUniforms[u].uniform : ""; }

void TNeutralShaderParamSource::BindCaustic() { BindNoTexture(); }
void TNeutralShaderParamSource::BindDepthTexture() { BindNoTexture(); }
void TNeutralShaderParamSource::BindScreenShadows() { BindNoTexture(); }
void TNeutralShaderParamSource::BindWaterHeightMap() { BindNoTexture(); }

// With sun (0,0,1) and h = 2, a point (x, y, z, 1) maps to (x, y, 2, 1): straight down onto the
// plane z = 2.
TMat4 WaterShadowProjection(const TVec3& L, float h) {
  return TMat4{{{L.z, 0, 0, 0}, {0, L.z, 0, 0}, {-L.x, -L.y, 0, 0}, {h * L.x, h * L.y, h * L.z, L.z}}};
}

TEngineShaderParamManager::TEngineShaderParamManager(IEngineShaderParamSource* source) {
  if (gParams != nullptr)
    RaiseAssertionFailed("TEngineShaderParamManager: a manager exists already", __FILE__, __LINE__);
  if (source == nullptr) {
    // Owning a neutral source keeps source_ non-null, so every method dereferences it without a
    // check.
    neutral_ = std::make_unique<TNeutralShaderParamSource>();
    source = neutral_.get();
  }
  source_ = source;
  gParams = this;
}

TEngineShaderParamManager::~TEngineShaderParamManager() {
  if (gParams == this) gParams = nullptr;
}

void TEngineShaderParamManager::SetUniform(TEngineUniform u, TShaderProgramObject& program) {
  IEngineShaderParamSource& s = *source_;
  const char* name = EngineUniformName(u);
  switch (u) {
    case euCameraMatrix: program.SetUniformMatrix(name, s.CameraMatrix()); return;
    case euCameraWorldPos:
    // Both names receive the same world position.
    case euWorldCameraPos: program.SetUniform(name, s.CameraWorldPos()); return;
    case euWaterBase: program.SetUniform(name, s.WaterLevel()); return;
    // With level 10 and range 0.5, min is 9.5, max is 10.5, and euWaterWaveHeight is the full
    // span, 1.
    case euWaterMin: program.SetUniform(name, s.WaterLevel() - s.WaterWaveRange()); return;
    case euWaterMax: program.SetUniform(name, s.WaterLevel() + s.WaterWaveRange()); return;
    case euWaterDeepColor: program.SetUniform(name, s.WaterDeepColor()); return;
    case euLighting: program.SetUniform(name, s.SunVector()); return;
    case euWaterDeepVisibility: program.SetUniform(name, s.WaterDeepVisibility()); return;
    case euShadowNearFar: program.SetUniform(name, s.ShadowNearFar()); return;
    case euShadowFallOffNearFar: program.SetUniform(name, s.ShadowFallOffNearFar()); return;
    case euWaterWaveHeight: program.SetUniform(name, 2.0f * s.WaterWaveRange()); return;
  }
  // Every case returns, so only a value outside the enum gets here.
  throw EEngineError("TEngineUniformManager.SetUniform: unhandled uniform");
}

TVec3 TEngineShaderParamManager::LocalLighting(const TMat4& objectWorld) {
  TVec4 local;
  // The direction is normalised after the inverse transform because scaling in the world matrix
  // changes its length.
  Vec4Transform(source_->SunVector(), Inverse(objectWorld), local);
  TVec3 v = Vec3FromVec4(local);
  float length = Vec3Length(v);
  // A zero sun (none set) stays zero instead of becoming NaN.
  return length > 0 ? Vec3Scale(v, 1.0f / length) : Vec3Zero;
}

TVec3 TEngineShaderParamManager::LocalCameraPos(const TMat4& objectWorld) {
  TVec4 local;
  // A w of 1 makes the translation apply, so this is a point, unlike the sun direction.
  Vec4Transform(Vec4FromVec3(source_->CameraWorldPos(), 1.0f), Inverse(objectWorld), local);
  return Vec3FromVec4(local);
}

TMat4 TEngineShaderParamManager::ObjectWaterShadowMatrix(const TMat4& objectWorld) {
  const TVec3 sun = Vec3FromVec4(source_->SunVector());
  // The wave height is sampled once at the object's translation, so the whole object shares one
  // shadow plane.
  const float h = source_->WaveHeight(objectWorld.Translation());
  return Mat4Multiply(WaterShadowProjection(sun, h), source_->WaterShadowTextureMatrix());
}

void TEngineShaderParamManager::SetObjectUniform(TObjUniform u, TShaderProgramObject& program,
                                                 const TMat4& objectWorld) {
  IEngineShaderParamSource& s = *source_;
  const char* name = ObjUniformName(u);
  switch (u) {
    case ouObjectMatrix: program.SetUniformMatrix(name, objectWorld); return;
    case ouLocalLighting: program.SetUniform(name, LocalLighting(objectWorld)); return;
    case ouLocalCameraPos: program.SetUniform(name, LocalCameraPos(objectWorld)); return;
    case ouObjectLightViewProjMatrix:
      program.SetUniformMatrix(name, Mat4Multiply(objectWorld, s.LightViewProjMatrix()));
      return;
    case ouViewProjectionMatrix: {
      TMat4 modelView, projection;
      // Reads the GL matrices in force now; when the modelview already includes objectWorld, the
      // inverse cancels it and leaves view times projection.
      glGetFloatv(GL_MODELVIEW_MATRIX, modelView.Data());
      glGetFloatv(GL_PROJECTION_MATRIX, projection.Data());
      program.SetUniformMatrix(name, Mat4Multiply(Mat4Multiply(Inverse(objectWorld), modelView), projection));
      return;
    }
    case ouObjectWaterShadowMatrix: program.SetUniformMatrix(name, ObjectWaterShadowMatrix(objectWorld)); return;
    case ouObjectWaterHeight: program.SetUniform(name, s.WaveHeight(objectWorld.Translation())); return;
    case ouBones:
    case ouObjID:
    case ouObjectGameMatAnim:
    // These are set elsewhere and fall through to the throw.
    case ouObjectGameMatAlpha: break;
  }
  throw EEngineError("TEngineUniformManager.SetObjectUniform: unhandled uniform");
}

void TEngineShaderParamManager::SetMap(TEngineMap map, bool on) {
  IEngineShaderParamSource& s = *source_;
  switch (map) {
    case emCubeMap:
      // Off as well as on: a cube-map enable left on the unit would override 2D textures there.
      if (on)
        glEnable(GL_TEXTURE_CUBE_MAP);
      else
        glDisable(GL_TEXTURE_CUBE_MAP);
      return;
    case emCaustic:
      // Caustics have no unbind, so switching them off does nothing.
      if (on) s.BindCaustic();
      return;
    case emDepthTexture:
      if (on)
        s.BindDepthTexture();
      else
        s.UnbindDepthTexture();
      return;
    case emScreenShadows:
      if (on)
        s.BindScreenShadows();
      else
        s.UnbindScreenShadows();
      return;
    case emWaterHeightMap:
      if (on)
        s.BindWaterHeightMap();
      else
        s.UnbindWaterHeightMap();
      return;
  }
  throw EEngineError("TEngineUniformManager.SetMap: unhandled map type");
}

void TEngineShaderParamManager::GetDefines(TStringArr& lines) {
  // Earlier contents are dropped, so the array holds only these defines.
  lines.clear();
  if (!source_->DynamicShadowsDisabled()) lines.push_back("_EngDef_ShadowsEnabled 1");
  if (!source_->WaterShadowsDisabled()) lines.push_back("_EngDef_WaterShadowsEnabled 1");
  // The sizes are printed with one decimal: 1024 becomes "_EngDef_ShadowsDepthTextureSize 1024.0".
  lines.push_back(Format("_EngDef_ShadowsDepthTextureSize %0.1f", static_cast<double>(source_->ShadowDepthTextureSize())));
  lines.push_back(Format("_EngDef_ShadowsScreenTextureSize %0.1f", static_cast<double>(source_->ShadowScreenTextureSize())));
}

TEngineShaderParamManager* EngineShaderParams() { return gParams; }
