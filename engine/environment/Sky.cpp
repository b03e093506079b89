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
  glColor4fv(SkyColor.Data());
  model_->DrawSubObjects(rcAboveWater);
}
