#include "engine/environment/Sky.h"

#include <epoxy/gl.h>

#include <cmath>

#include "engine/scene/Camera.h"

TVec3 SkyTiltAxis(const TVec3& cameraWorldX, const TVec3& cameraWorldY) {
  const TVec3 axis = Vec3Cross(TVec3{0, 0, 1}, cameraWorldY);
  if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) return cameraWorldX;
  return axis;
}

float SkyTiltDegrees(float cameraHeight, float far) {
  if (!(far > 0.0f)) return 0.0f;
  return -static_cast<float>(std::atan(cameraHeight / far) * 180.0 / M_PI);
}

// A mesh of radius 0 would scale the dome to infinity and draw nothing sensible.
float SkyScale(float far, float radius) {
  if (!(radius > 0.0f) || !std::isfinite(radius)) return 1.0f;
  return far / radius;
}

float SkyBandDegrees(bool keepHorizon, float cameraHeight, float far) {
  constexpr float kMargin = 1.0f;
  if (keepHorizon || !(far > 0.0f) || !std::isfinite(cameraHeight)) return kMargin;
  return kMargin + static_cast<float>(std::atan(std::fabs(cameraHeight) / far) * 180.0 / M_PI);
}

TSky::~TSky() {
  Clear();
  if (bandList_ != 0) glDeleteLists(bandList_, 1);
}

void TSky::LoadModel(const std::string& FileName, const TModelLoader& loader) {
  Clear();
  if (loader) model_ = loader(FileName);
}

namespace {
// Restores the modelview matrix and the pushed state however the draw ends.
struct TSkyStateGuard {
  TSkyStateGuard() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT |
                 GL_ENABLE_BIT);
  }
  ~TSkyStateGuard() {
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
};
}  // namespace

void TSky::Draw(const TCamera& camera) {
  if (!model_) return;
  TSkyStateGuard guard;
  // The sky turns with the camera but never moves with it.
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  m[12] = m[13] = m[14] = 0.0f;
  glLoadMatrixf(m);
  glEnable(GL_TEXTURE_2D);
  const float far = camera.GetEffectiveFar();
  if (KeepHorizon) {
    const TVec3 axis = SkyTiltAxis(camera.GetWorldAxisX(), camera.GetWorldAxisY());
    const float a = SkyTiltDegrees(camera.GetWorldPosition().z, far);
    GLint cullMode = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glRotatef(cullMode == GL_FRONT ? a : -a, axis.x, axis.y, axis.z);
  }
  const float scale = SkyScale(far, model_->BoundingRadius());
  glScalef(scale, scale, scale);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  // The mirrored reflection pass looks at the sky from below the sea: no sea edge to meet.
  GLint cullMode = GL_BACK;
  glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
  if (HorizonBandColor && cullMode != GL_FRONT)
    DrawHorizonBand(SkyBandDegrees(KeepHorizon, camera.GetWorldPosition().z, far));
  glColor4fv(SkyColor.Data());
  model_->DrawSubObjects(rcAboveWater);
}

namespace {
constexpr int kBandSegments = 64;
// The band starts this far above the rim, under the dome drawn next: two edges drawn apart on
// one screen line leave pixels that neither covers.
constexpr float kBandOverlapDegrees = 0.5f;
// Just inside the far plane: the band's points straight ahead would lie on it.
constexpr float kBandRadiusShare = 0.98f;
}  // namespace

// In the dome's frame (turned, tilted and scaled as the model): a ring from just above the
// rim's plane, which holds the eye and falls on the rim's screen line, to the given angle below.
void TSky::DrawHorizonBand(float degrees) {
  if (bandList_ == 0) {
    bandList_ = glGenLists(1);
    glNewList(bandList_, GL_COMPILE);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= kBandSegments; ++i) {
      const double a = 2.0 * M_PI * (i % kBandSegments) / kBandSegments;
      const float x = static_cast<float>(std::cos(a)), y = static_cast<float>(std::sin(a));
      glVertex3f(x, y, 1.0f);
      glVertex3f(x, y, -1.0f);
    }
    glEnd();
    glEndList();
  }
  // The unit ring's z runs from 1 (the top, above the rim) to -1 (the bottom).
  const double top = kBandOverlapDegrees * M_PI / 180.0, bottom = -degrees * M_PI / 180.0;
  const float r = kBandRadiusShare * model_->BoundingRadius();
  const float across = r * static_cast<float>(std::cos(std::max(top, -bottom)));
  const float rise = r * static_cast<float>(std::sin(top) - std::sin(bottom)) * 0.5f;
  const float centre = r * static_cast<float>(std::sin(top) + std::sin(bottom)) * 0.5f;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, centre);
  glScalef(across, across, rise);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glColor4fv(HorizonBandColor().Data());
  glCallList(bandList_);
  glPopMatrix();
  glPopAttrib();
}
