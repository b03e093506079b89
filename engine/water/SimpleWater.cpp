/*
 * Builds and draws the fallback sea. Setup loads the wave frames, turns some of them into
 * mipmapped normal-map textures on the CPU, loads an ARB program pair and prepares the reflection
 * textures. RenderTextures refreshes the reflection before the scene is drawn. Render advances a
 * phase through the normal maps, binds two maps and the reflection, and draws one display-list
 * quad at the level, centred under the camera. Clear frees the GL objects only while initialized_
 * is set.
 */
#include "engine/water/SimpleWater.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/render/RenderCamera.h"
#include "engine/render/TextureRenderTarget.h"
#include "engine/resources/TextureManager.h"
#include "engine/resources/TextureUpload.h"
#include "engine/scene/Camera.h"
#include "engine/water/ProjGridWater.h"
#include "engine/water/WaterMath.h"

TSimpleWater::~TSimpleWater() {
  Clear();
  if (CurrentWater() == this) SetCurrentWater(nullptr);
}

void TSimpleWater::Setup(const std::string& WavesFile, int GridSizeValue, int FrameCountValue, int PointCount,
                         float AnimSpeed, float InvSize, float HeightMultValue, float WaveRangeValue, float WaveBase) {
  Clear();
  try {
    SetupSteps(WavesFile, GridSizeValue, FrameCountValue, PointCount, AnimSpeed, InvSize, HeightMultValue,
               WaveRangeValue, WaveBase);
  } catch (...) {
    initialized_ = true;  // so Clear frees what the failed setup made
    Clear();
    // The original error reaches the caller, and the water is left cleared and uninitialised.
    throw;
  }
}

void TSimpleWater::SetupSteps(const std::string& wavesFile, int gridSize, int frameCount, int pointCount,
                              float animSpeed, float invSize, float heightMult, float waveRange, float waveBase) {
  Initialize(waveBase, waveRange);
  int width = 0, height = 0;
  RenderTargetClientSize(width, height);
  // The reflection target is square, with at least 16 texels a side even when the client area
  // reports nothing.
  const int size = std::max(CopyTargetSide(width, height), 16);
  Textures.Initialize(size, size, waveRange, waveBase, false, true);
  Textures.ReflectSky = true;
  Textures.ReflectionOffset = 0.1f;
  HeightMult = heightMult;
  WavesInvSize1 = invSize;
  LoadWaveFrames(wavesFile, gridSize, frameCount, pointCount);
  CreateNormalMaps();
  NormalMapSpeed = animSpeed;
  WaterShader = std::make_unique<TAsmShader>();
  WaterShader->Load(ResolveWaterFile("simplewater\\WaterShader.avs"), ResolveWaterFile("simplewater\\WaterShader.afs"));
  WaterShader->AddParameter("CameraPos", 0, -1);
  WaterShader->AddParameter("NMapBlend", -1, 0);
  // Set last, so any throw above leaves it false until the catch in Setup sets it for the cleanup.
  initialized_ = true;
}

void TSimpleWater::CreateNormalMaps() {
  NormalMapCount = SimpleWaterNormalMapCount(FrameCount);
  const TTextureLimits limits = TextureManager() ? TextureManager()->Limits() : TTextureLimits{};
  // The unpack alignment is saved here and restored after the loop.
  GLint unpack = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  // The rows are GridSize tightly packed RGB bytes, which need not be a multiple of 4 (GridSize 10
  // gives 30-byte rows).
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int frame : SimpleWaterNormalMapFrames(FrameCount)) {
    const std::vector<uint8_t> bytes = SimpleWaterNormalMap(Frames[static_cast<size_t>(frame)], GridSize);
    GLuint id = 0;
    glGenTextures(1, &id);
    NormalMaps.push_back(id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    ApplyWaterAnisotropy(4, limits);
    // Set before the upload, so the upload builds the mip chain that the mipmapped min filter
    // needs.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GridSize, GridSize, 0, GL_BGR, GL_UNSIGNED_BYTE, bytes.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
}

void TSimpleWater::Clear() {
  if (initialized_) {
    initialized_ = false;
    // Without a current context the GL deletes are skipped, but the handles and vectors are still
    // reset.
    const bool context = SDL_GL_GetCurrentContext() != nullptr;
    if (context && !NormalMaps.empty()) glDeleteTextures(static_cast<GLsizei>(NormalMaps.size()), NormalMaps.data());
    NormalMaps.clear();
    NormalMapCount = 0;
    WaterShader.reset();
    Textures.Finalize();
    if (context && QuadList) glDeleteLists(QuadList, 1);
    // With a zero list and QuadBuilt false, the next Render builds a new quad.
    QuadList = 0;
    QuadHalfSize = 0;
    QuadBuilt = false;
  }
  // The base is cleared even when this water was never set up.
  TWaterBase::Clear();
}

void TSimpleWater::RenderTextures() {
  if (initialized_) Textures.Render();
}

void TSimpleWater::BuildQuad(float f) {
  if (!QuadList) QuadList = glGenLists(1);
  glNewList(QuadList, GL_COMPILE);
  glBegin(GL_QUADS);
  const float corners[4][2] = {{-f, -f}, {f, -f}, {f, f}, {-f, f}};
  for (const auto& c : corners) {
    glMultiTexCoord1f(GL_TEXTURE0, 0.25f);
    // The corners lie at ±f in local x and y, at height Level; Render shifts only x and y.
    glVertex3f(c[0], c[1], Level);
  }
  glEnd();
  glEndList();
  QuadHalfSize = f;
  QuadBuilt = true;
}

void TSimpleWater::Render(double FrameTime) {
  if (!initialized_) return;
  const TCamera* camera = RenderCamera();
  if (!camera) return;
  Animate(FrameTime);
  NormalMapPhase = AdvanceNormalMapPhase(NormalMapPhase, FrameTime, NormalMapSpeed, NormalMapCount);
  int first = 0, second = 0;
  SimpleWaterMapPair(NormalMapPhase, NormalMapCount, first, second);

  // Restores the enables, the current colour and the texture state changed below.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_POLYGON_BIT);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, NormalMaps[static_cast<size_t>(first)]);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, NormalMaps[static_cast<size_t>(second)]);
  glActiveTexture(GL_TEXTURE2);
  Textures.BindReflection();
  glActiveTexture(GL_TEXTURE0);
  glColor4f(1, 1, 1, 1);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  {
    TAsmShaderEnable enable(*WaterShader);
    WaterShader->SetParameter("CameraPos", camera->GetWorldPosition());
    // The fractional part of the phase (2.3 gives 0.3) mixes the two maps of the pair.
    WaterShader->SetParameter("NMapBlend", FracSingle(NormalMapPhase));
    // The camera's last effective far is used when positive, else its current effective far.
    const float far = camera->GetLastEffectiveFar() > 0 ? camera->GetLastEffectiveFar() : camera->GetEffectiveFar();
    // The quad only grows: if it was built for 500, a far of 800 rebuilds it at 800, while a far
    // of 300 keeps it.
    if (QuadNeedsRebuild(QuadBuilt, QuadHalfSize, far)) BuildQuad(far);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const TVec3 c = camera->GetWorldPosition();
    // There is no z shift, so the quad stays at the level whatever the camera height.
    glTranslatef(c.x, c.y, 0.0f);
    glCallList(QuadList);
    glPopMatrix();
  }
  // The program is already off here, because the scoped enable ended with the block.
  glActiveTexture(GL_TEXTURE2);
  Textures.UnbindReflection();
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopAttrib();
}
