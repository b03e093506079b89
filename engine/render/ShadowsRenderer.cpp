/*
 * Per frame, Render draws sun shadows for each depth range that Ranges gives. For each range,
 * SetupRange builds a light basis from the sun and the camera's slice of the view frustum and
 * stores the matrices in members. RenderDepthPass and then RenderScreenPass read those members, so
 * they must run after a SetupRange that succeeded. RenderDepthPass draws the selected casters into
 * the depth target. RenderScreenPass draws the receivers into the shared mask in screenTarget1_.
 * BlurScreenShadows finally passes the mask through screenTarget2_ and back, so the result ends in
 * screenTarget1_.
 */
#include "engine/render/ShadowsRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/FileServices.h"
#include "core/SettingsReader.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureRenderTarget.h"
#include "engine/scene/Camera.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

namespace {

constexpr float kSelectionNear = -10000.0f;  // casters far toward the sun still count
// Passed as the only nonzero component of blurVec: first along x, then along y.
constexpr float kBlurStep = 0.002f;

// Returns false at the first NaN or infinite element; SetupRange uses it to reject a camera
// projection built from a zero field of view or aspect before inverting it.
bool IsFinite(const TMat4& m) {
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}


// Mat4Invert works in place, so the argument is copied first. A singular input is not detected
// here; SetupRange checks the transformed corners instead.
TMat4 Inverse(const TMat4& m) {
  TMat4 r = m;
  Mat4Invert(r);
  return r;
}

// The shader folder first (where the materials live; either separator and any letter case),
// then the search paths.
std::string FindShaderFile(const std::string& folder, const std::string& name) {
  TFileServices* files = FileServices();
  if (!folder.empty()) {
    // Without file services the path is a plain concatenation, so the folder must already end in a
    // separator.
    std::string path = files ? files->ResolvePath(folder + name) : folder + name;
    if (!path.empty() && std::filesystem::is_regular_file(path)) return path;
  }
  if (files) return files->FindFile(name);
  throw Exception(Format("File not found: %s", name.c_str()));
}

// Projection and model-view pushed and loaded; both popped however the drawing ends.
class TMatricesScope {
public:
  // Leaves GL_MODELVIEW as the current matrix mode, and so does the destructor.
  TMatricesScope(const TMat4& projection, const TMat4& modelView) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(projection.Data());
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(modelView.Data());
  }
  ~TMatricesScope() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  TMatricesScope(const TMatricesScope&) = delete;
  TMatricesScope& operator=(const TMatricesScope&) = delete;
};

// Casters above the slice's light box would be clipped by the depth map's near plane and lose
// their shadow: clamp their depth to the near plane instead, where the driver can.
class TDepthClampScope {
public:
  // Depth clamping is core from GL 3.2; older contexts need the ARB extension, else casters are
  // clipped as before.
  TDepthClampScope() : on_(epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_ARB_depth_clamp")) {
    if (on_) glEnable(GL_DEPTH_CLAMP);
  }
  ~TDepthClampScope() {
    if (on_) glDisable(GL_DEPTH_CLAMP);
  }
  TDepthClampScope(const TDepthClampScope&) = delete;
  TDepthClampScope& operator=(const TDepthClampScope&) = delete;

private:
  bool on_;
};

// The render case is set before anything is queued. With no initialized quadtree the renderer
// stays empty, and the depth pass then reports nothing drawn.
void SelectInto(const TShadowsScene& scene, TRenderCase renderCase, const TFrustum& frustum) {
  scene.classes->SetRenderCase(renderCase);
  scene.renderer->Clear();
  if (scene.quadtree && scene.quadtree->IsInitialized()) scene.quadtree->QueueVisible(frustum);
}

}  // namespace

TShadowsSettings TShadowsSettings::Read(const TIniFile& ini) {
  TShadowsSettings s;
  const TSettingsReader r(ini, "TShadowsRenderer.Create");
  s.qualitySection = r.SectionName("Shadows", "UseQuality", "", true);
  const std::string& q = s.qualitySection;
  s.screenTextureSize = r.Integer(q, "ScreenTextureSize", 512, 16, 8192);
  s.depthTextureSize = r.Integer(q, "DepthTextureSize", 1024, 16, 8192);
  s.dynamicShadowsDisabled = r.Bool(q, "DynamicShadowsDisabled", false);
  s.waterShadowsDisabled = r.Bool(q, "WaterShadowsDisabled", false);
  return s;
}

// Uses the quality section that was read at construction.
void TShadowsSettings::ReadInitKeys(const TIniFile& ini) {
  const TSettingsReader r(ini, "TShadowsRenderer.Initialize");
  preciseDepthTexture = r.Bool(qualitySection, "PreciseDepthTexture", false);
  blur = r.Bool(qualitySection, "Blur", true);
}

TShadowsRenderer::TShadowsRenderer(const TIniFile& engineIni) : settings_(TShadowsSettings::Read(engineIni)) {}

TShadowsRenderer::~TShadowsRenderer() { Finalize(); }

void TShadowsRenderer::Initialize(const TIniFile& engineIni, const std::string& shaderFolder) {
  settings_.ReadInitKeys(engineIni);
  if (settings_.dynamicShadowsDisabled) return;
  // Releases the targets of an earlier Initialize, so calling Initialize again does not leak them.
  Finalize();
  try {
    const int depthSide = settings_.depthTextureSize;
    depthTarget_ = std::make_unique<TTextureRenderTarget>(
        depthSide, depthSide, false, settings_.preciseDepthTexture ? rtfRGBA16F : rtfRGBA8, true, true);
    // Packed depths must not be filtered between texels.
    depthTarget_->Bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    depthTarget_->Unbind();
    // Unbinding the target alone may leave the texture on the unit; binding 0 clears it.
    glBindTexture(GL_TEXTURE_2D, 0);

    const int screenSide = settings_.screenTextureSize;
    screenTarget1_ = std::make_unique<TTextureRenderTarget>(screenSide, screenSide, false, rtfRGB8, true, true);
    screenTarget2_ = std::make_unique<TTextureRenderTarget>(screenSide, screenSide, false, rtfRGB8, false, true);

    if (settings_.blur) {
      const std::string vertexFile = FindShaderFile(shaderFolder, "Blur.vs");
      const std::string fragmentFile = FindShaderFile(shaderFolder, "Blur.fs");
      blurProgram_ = TShaderProgramObject::CreateFromFiles(vertexFile, fragmentFile, true);
      // A full-screen quad in clip coordinates, with texture coordinates 0..1 across it. BlurPass
      // draws it with identity matrices.
      quadList_ = glGenLists(1);
      glNewList(quadList_, GL_COMPILE);
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0);
      glVertex3f(-1, -1, 0);
      glTexCoord2f(1, 0);
      glVertex3f(1, -1, 0);
      glTexCoord2f(1, 1);
      glVertex3f(1, 1, 0);
      glTexCoord2f(0, 1);
      glVertex3f(-1, 1, 0);
      glEnd();
      glEndList();
    }
  } catch (...) {
    // Releases whatever was made before the failure, so Initialized() stays false.
    Finalize();
    throw;
  }
}

void TShadowsRenderer::Finalize() {
  // glIsList guards against deleting a name the context no longer knows.
  if (quadList_ != 0 && glIsList(quadList_)) glDeleteLists(quadList_, 1);
  quadList_ = 0;
  blurProgram_.reset();
  screenTarget2_.reset();
  screenTarget1_.reset();
  depthTarget_.reset();
}

// Example: the default sun (0,0,1) gives L=(0,0,1). Z×L is zero, so X=(1,0,0), Y=L×X=(0,1,0) and
// Z=(0,0,-1).
bool TShadowsRenderer::SetupRange(const TCamera& camera, float rangeNear, float rangeFar) {
  TVec3 L = Vec3FromVec4(sun_);
  const float sunLength = Vec3Length(L);
  // The negated test also rejects a NaN length.
  if (!(sunLength > 0) || !std::isfinite(sunLength)) return false;
  L = Vec3Scale(L, 1.0f / sunLength);

  TVec3 X = Vec3Cross(Vec3ZAxis, L);
  const float xLength = Vec3Length(X);
  // A sun straight above or below: any horizontal axis will do.
  X = xLength > 1e-6f ? Vec3Scale(X, 1.0f / xLength) : Vec3XAxis;
  const TVec3 Y = Vec3Normalized(Vec3Cross(L, X));
  const TVec3 Z = Vec3Scale(L, -1.0f);

  TMat4 rangeProjection;
  Mat4CreatePerspective(camera.GetFovY(), camera.GetAspect(), rangeNear, rangeFar, rangeProjection);
  const TMat4& view = camera.GetViewMatrix();
  if (!IsFinite(rangeProjection) || !IsFinite(view)) return false;
  const TMat4 inverseViewProj = Inverse(Mat4Multiply(view, rangeProjection));

  std::array<TVec3, 8> corners;
  TVec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  TVec3 hi = Vec3Scale(lo, -1.0f);
  for (int i = 0; i < 8; ++i) {
    // Bit 0 of i picks x, bit 1 picks y, bit 2 picks z of the clip cube; i=5 gives (1,-1,1).
    const TVec4 clip{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1.0f};
    TVec4 world;
    Vec4Transform(clip, inverseViewProj, world);
    // Written negated so that a NaN w is refused as well as zero.
    if (!(world.w != 0)) return false;
    corners[i] = Vec3Scale(Vec3FromVec4(world), 1.0f / world.w);
    if (!Vec3IsFinite(corners[i])) return false;
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], corners[i][k]);
      hi[k] = std::max(hi[k], corners[i][k]);
    }
  }

  TMat4 basis = Mat4Identity;
  basis.SetRow(0, X);
  basis.SetRow(1, Y);
  basis.SetRow(2, Z);
  // Centred on the slice's world bounding box, so light-space coordinates stay small around the
  // origin.
  basis.SetTranslation(Vec3Scale(Vec3Add(lo, hi), 0.5f));
  const TMat4 lightView = Inverse(basis);

  // Overwritten by the first corner; keeping zero as a start would wrongly put the origin inside
  // the box.
  TVec3 llo = Vec3Scale(hi, 0.0f), lhi = llo;
  for (int i = 0; i < 8; ++i) {
    const TVec3 p = Vec3TransformPoint(corners[i], lightView);
    if (i == 0) llo = lhi = p;
    for (int k = 0; k < 3; ++k) {
      llo[k] = std::min(llo[k], p[k]);
      lhi[k] = std::max(lhi[k], p[k]);
    }
  }
  // A slice without extent on some axis has no usable projection.
  if (!(lhi.x > llo.x && lhi.y > llo.y && lhi.z > llo.z)) return false;

  // Members are written only after every check passes, so a failed range leaves the previous
  // range's matrices for the later passes.
  rangeNear_ = rangeNear;
  rangeFar_ = rangeFar;
  basis_ = basis;
  lightView_ = lightView;
  rangeProjection_ = rangeProjection;
  cameraView_ = view;
  inverseRangeViewProj_ = inverseViewProj;
  sliceCorners_ = corners;
  Mat4CreateOrtho(llo.x, lhi.x, llo.y, lhi.y, llo.z, lhi.z, depthProjection_);
  // Same x and y bounds as the depth box, with only the near bound pushed out. Casters outside the
  // slice are selected, and the depth clamp then places them on the depth box's near plane.
  Mat4CreateOrtho(llo.x, lhi.x, llo.y, lhi.y, kSelectionNear, lhi.z, selectionProjection_);
  // Row-vector order: a world point goes into light space first, then through the depth
  // projection.
  lightViewProj_ = Mat4Multiply(lightView_, depthProjection_);
  return true;
}

bool TShadowsRenderer::RenderDepthPass(const TShadowsScene& scene) {
  if (!depthTarget_ || !scene.renderer || !scene.classes) return false;
  // Casters are chosen with the extended selection box, not the depth box.
  casterFrustum_.ExtractPlanes(lightView_, selectionProjection_);
  SelectInto(scene, rcDepthMap, casterFrustum_);
  // With nothing queued the depth map is not redrawn, and Render skips this range's screen pass.
  if (scene.renderer->OpaqueCount() == 0 && scene.renderer->TransparentCount() == 0) return false;

  TRenderTargetScope target(*depthTarget_);
  TMatricesScope matrices(depthProjection_, lightView_);
  TDepthClampScope clamp;
  // Texels that no caster covers keep this clear colour.
  glClearColor(1, 1, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.renderer->DrawAll();
  return true;
}

void TShadowsRenderer::RenderScreenPass(const TShadowsScene& scene, bool clear) {
  if (!screenTarget1_ || !scene.renderer || !scene.classes) return;
  // Only receivers inside this range's slice of the camera frustum are queued.
  receiverFrustum_.ExtractPlanes(cameraView_, rangeProjection_);
  SelectInto(scene, rcShadows, receiverFrustum_);

  TRenderTargetScope target(*screenTarget1_);
  // Only the first drawn range clears, so the second range draws into the first one's mask and
  // depth buffer.
  if (clear) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Drawn with the camera's own matrices (Render loads them): the range only limits the
  // selection and reaches the materials as Eng_ShadowNearFar.
  scene.renderer->DrawAll();
}

// Clears colour and depth of the mask only; the blur target is left as it is.
void TShadowsRenderer::ClearMaskToWhite() {
  if (!screenTarget1_) return;
  TRenderTargetScope target(*screenTarget1_);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void TShadowsRenderer::Render(const TCamera& camera, const TShadowsScene& scene) {
  if (settings_.dynamicShadowsDisabled || !depthTarget_) return;
  // Reset every frame; the engine parameters read these values.
  fallOffNear_ = kFallOffNear;
  fallOffFar_ = kFallOffFar;
  // The frame's own clear colour survives the passes' white clears.
  struct TClearColorKept {
    // Pushes GL_COLOR_BUFFER_BIT, which saves the clear colour; the passes change it with
    // glClearColor.
    TClearColorKept() { glPushAttrib(GL_COLOR_BUFFER_BIT); }
    ~TClearColorKept() { glPopAttrib(); }
  } kept;
  bool anyRange = false, drawn = false;
  {
    // The screen passes draw with the camera's matrices, whatever the passes before left.
    TMatricesScope matrices(camera.GetProjectionMatrix(), camera.GetViewMatrix());
    // Example: camera near 0.1 gives ranges (0.1, 25) and (25, 60).
    for (const TVec2& range : Ranges(camera.GetNearPlane())) {
      if (!SetupRange(camera, range.x, range.y)) continue;
      anyRange = true;
      if (!RenderDepthPass(scene)) continue;
      // !drawn is true only for the first range that draws, so the mask is cleared once per frame.
      RenderScreenPass(scene, !drawn);
      drawn = true;
    }
  }
  // Nothing to draw from (a minimised window): the mask is not looked at either.
  if (!anyRange) return;
  // No caster anywhere: last frame's shadows must not linger.
  if (!drawn) {
    ClearMaskToWhite();
    return;
  }
  // Reached only when at least one screen pass drew.
  if (settings_.blur) BlurScreenShadows();
}

void TShadowsRenderer::BlurPass(TTextureRenderTarget& source, TTextureRenderTarget& destination,
                                const TVec2& blurVec, const TVec2& textureDivViewport) {
  TRenderTargetScope target(destination);
  // The mask's depth buffer still holds the scene: the full-screen quad must not be tested
  // against it.
  glPushAttrib(GL_ENABLE_BIT);
  // glPushAttrib(GL_ENABLE_BIT) above restores depth test, culling, lighting and GL_TEXTURE_2D at
  // the end.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  // Uses the clear colour the caller set (white in BlurScreenShadows).
  glClear(GL_COLOR_BUFFER_BIT);
  {
    TShaderProgramUse use(*blurProgram_);
    blurProgram_->SetUniform("Texture", 0);
    blurProgram_->SetUniform("blurVec", blurVec);
    blurProgram_->SetUniform("TextureDivViewport", textureDivViewport);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    source.Bind();
    // Identity matrices make the quad's clip coordinates cover the whole viewport of the target.
    TMatricesScope matrices(Mat4Identity, Mat4Identity);
    glCallList(quadList_);
  }
  // Runs after the guard has unused the program.
  glDisable(GL_TEXTURE_2D);
  source.Unbind();
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopAttrib();
}

void TShadowsRenderer::BlurScreenShadows() {
  if (!blurProgram_ || !screenTarget1_ || !screenTarget2_) return;
  int clientWidth = 0, clientHeight = 0;
  RenderTargetClientSize(clientWidth, clientHeight);
  // Example: a 512 mask with a 1024-wide client gives 0.5; a non-positive client size gives 1.
  const TVec2 divViewport{clientWidth > 0 ? float(screenTarget1_->GetWidth()) / float(clientWidth) : 1.0f,
                          clientHeight > 0 ? float(screenTarget1_->GetHeight()) / float(clientHeight) : 1.0f};
  glClearColor(1, 1, 1, 1);
  // Horizontal into the second target, then vertical back into the first, so BindScreenShadows
  // binds the blurred mask.
  BlurPass(*screenTarget1_, *screenTarget2_, {kBlurStep, 0}, divViewport);
  BlurPass(*screenTarget2_, *screenTarget1_, {0, kBlurStep}, divViewport);
}

void TShadowsRenderer::BindDepthTexture() {
  if (!settings_.dynamicShadowsDisabled && depthTarget_) depthTarget_->Bind();
}

// The targets are rendered into again next frame: their textures must not stay bound where a
// later draw could sample them while they are being written.
void TShadowsRenderer::UnbindDepthTexture() {
  if (settings_.dynamicShadowsDisabled || !depthTarget_) return;
  depthTarget_->Unbind();
  glBindTexture(GL_TEXTURE_2D, 0);
}

void TShadowsRenderer::BindScreenShadows() {
  // Binds the mask target, which holds the blurred result when Blur is on.
  if (!settings_.dynamicShadowsDisabled && screenTarget1_) screenTarget1_->Bind();
}

void TShadowsRenderer::UnbindScreenShadows() {
  if (settings_.dynamicShadowsDisabled || !screenTarget1_) return;
  screenTarget1_->Unbind();
  glBindTexture(GL_TEXTURE_2D, 0);
}
