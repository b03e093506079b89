/*
 * Sets up the flare's frame grid from an atlas, measures each frame how much of the sun is free,
 * and draws one compiled quad per element. Load and SetAtlas both start with Clear, so AddFlare
 * must follow them. Draw projects the sun, reads the depths SunSampleRect picks, turns FreeShare's
 * result into an alpha through Fade, and places each element along the line through the screen
 * centre.
 */
#include "engine/environment/LensFlare.h"

#include <epoxy/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/resources/TextureManager.h"
#include "engine/scene/Camera.h"
#include "platform/Exception.h"

namespace {
// At 60 frames a second one Fade step is 7/60, about 0.117.
constexpr float kFadeSpeed = 7.0f;  // full fade in 1/7 s
// Nothing drawn: the depth the frame was cleared to. A fixed threshold below it would let
// objects beyond a thousand near-plane distances through.
constexpr float kClearedDepth = 1.0f;
// The sun's bright core is about this share of the screen height across.
constexpr float kSunCoreShare = 0.04f;
}  // namespace

TRefPtr<ITexture> LoadFlareAtlas(const std::string& TextureFile, bool DisableCompression) {
  TTextureManager* textures = TextureManager();
  if (!textures) throw EEngineError("TLensFlare.Load: no texture manager");
  return textures->LoadTextureWithOptions(TextureFile, false, true, 0, DisableCompression);
}

void TLensFlare::Load(const std::string& TextureFile, int FrameSizeX, bool DisableCompression, int FrameSizeY) {
  // A load that throws leaves the flare already cleared and empty.
  Clear();
  SetAtlas(LoadFlareAtlas(TextureFile, DisableCompression), FrameSizeX, FrameSizeY);
}

void TLensFlare::SetAtlas(TRefPtr<ITexture> texture, int FrameSizeX, int FrameSizeY) {
  Clear();
  if (!texture) return;
  FrameSizeX = std::max(FrameSizeX, 1);
  FrameSizeY = std::max(FrameSizeY, 1);
  const int width = std::max(texture->GetWidth(), 1), height = std::max(texture->GetHeight(), 1);
  FlareTexture = std::move(texture);
  // Example: a 256 x 128 atlas of 64 x 64 frames gives 4 frames per row, FrameU 0.25 and FrameV
  // 0.5.
  FramesPerRow = std::max(width / FrameSizeX, 1);
  FrameU = static_cast<float>(FrameSizeX) / static_cast<float>(width);
  FrameV = static_cast<float>(FrameSizeY) / static_cast<float>(height);
  Empty = false;
}

void TLensFlare::SetSunPosition(const TVec3& P) {
  SunPosition = P;
  SunDirection = Vec3Normalized(P);
}

void TLensFlare::Clear() {
  Empty = true;
  FlareTexture = nullptr;
  // The list bakes in FrameU and FrameV, so dropping it makes the next Draw compile one for the
  // new atlas.
  if (quadList_ != 0) {
    glDeleteLists(quadList_, 1);
    quadList_ = 0;
  }
  Elements.clear();
}

TVec2 TLensFlare::FrameOffset(int i) const {
  const int perRow = std::max(FramesPerRow, 1);
  // Rows go downwards, hence the minus. With 4 per row, element 5 sits in column 1, row 1, at
  // offset (FrameU, -FrameV).
  return {static_cast<float>(i % perRow) * FrameU, -static_cast<float>(i / perRow) * FrameV};
}

bool TLensFlare::OnScreen(double wx, double wy, const int viewport[4]) {
  // A NaN coordinate fails every comparison and counts as off screen.
  return viewport[0] < wx && wx <= viewport[0] + viewport[2] && viewport[1] < wy && wy <= viewport[1] + viewport[3];
}

// A position on the right or top edge rounds to the pixel just outside the viewport; the read
// there would see another window's pixels or nothing.
void TLensFlare::DepthReadPixel(double wx, double wy, const int viewport[4], int& x, int& y) {
  auto clampRound = [](double v, int lo, int size) {
    // Example: viewport x 0 and width 800 give hi 799, so 800.0 becomes 799 and 12.6 rounds to 13.
    const double hi = static_cast<double>(lo) + std::max(size - 1, 0);
    if (!(v >= lo)) return lo;  // also NaN
    if (v >= hi) return static_cast<int>(hi);
    return static_cast<int>(std::nearbyint(v));
  };
  x = clampRound(wx, viewport[0], viewport[2]);
  y = clampRound(wy, viewport[1], viewport[3]);
}

int TLensFlare::SunSampleSide(int viewportHeight) {
  // Example: 720 pixels give 0.04 x 720 = 28.8, rounded to 29; 1080 pixels give 43.2, cut to 32.
  const int side = static_cast<int>(std::lround(kSunCoreShare * static_cast<float>(std::max(viewportHeight, 0))));
  return std::clamp(side, 1, kMaxSunSide);
}

TLensFlare::TPixelRect TLensFlare::SunSampleRect(double wx, double wy, const int viewport[4]) {
  int cx = 0, cy = 0;
  DepthReadPixel(wx, wy, viewport, cx, cy);
  const int side = SunSampleSide(viewport[3]);
  auto span = [side](int centre, int lo, int size, int& start, int& length) {
    // The length is never more than side, so w x h fits Draw's array. Example: side 29, centre 5,
    // viewport from 0: start 0, end 20, length 20.
    const int hi = lo + std::max(size, 1);  // one past the last pixel
    start = std::max(centre - side / 2, lo);
    length = std::max(std::min(centre - side / 2 + side, hi) - start, 1);
  };
  TPixelRect r{};
  span(cx, viewport[0], viewport[2], r.x, r.w);
  span(cy, viewport[1], viewport[3], r.y, r.h);
  return r;
}

float TLensFlare::FreeShare(const float* depths, int count) {
  if (count <= 0) return 0.0f;
  int free = 0;
  for (int i = 0; i < count; ++i) free += depths[i] >= kClearedDepth ? 1 : 0;
  return static_cast<float>(free) / static_cast<float>(count);
}

// Example: frameTime 0.02 gives a step of 0.14; with share 0.5 and alpha 0.45 the alpha becomes
// 0.5 and stays there.
bool TLensFlare::Fade(float visibleShare, double frameTime) {
  const float step = kFadeSpeed * static_cast<float>(frameTime);
  const float share = visibleShare > 0.0f ? std::min(visibleShare, 1.0f) : 0.0f;  // NaN: hidden
  if (share <= 0.0f) {
    if (FlareAlpha > 0.0f) {
      FlareAlpha -= step;
      return true;
    }
    return false;
  }
  if (share >= 1.0f) {
    // Occluded goes false only once alpha has reached 1 in full view.
    if (FlareAlpha < 1.0f)
      FlareAlpha += step;
    else
      Occluded = false;
    return true;
  }
  if (FlareAlpha < share)
    FlareAlpha = std::min(FlareAlpha + step, share);
  else
    FlareAlpha = std::max(FlareAlpha - step, share);
  return FlareAlpha > 0.0f;
}

TVec3 TLensFlare::TiltSun(const TVec3& sun, const TVec3& cameraWorldX, float cameraHeight, float far) {
  if (!(far > 0.0f)) return sun;
  TVec3 axis{cameraWorldX.x, cameraWorldX.y, 0.0f};
  if (axis.x == 0.0f && axis.y == 0.0f)
    axis = {0, 0, 1};
  else
    Vec3Normalize(axis);
  TVec3 p = sun;
  // Example: camera height 100 and far 1000 turn the sun by atan(0.1), about 5.7 degrees.
  Vec3RotateAround(p, axis, std::atan(cameraHeight / far));
  return p;
}

// The quad spans -1..1, so SizeScale is a half size, and it shows the top-left frame until the
// texture matrix shifts it.
void TLensFlare::CompileQuad() {
  quadList_ = glGenLists(1);
  glNewList(quadList_, GL_COMPILE);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1 - FrameV);
  glVertex2f(-1, -1);
  glTexCoord2f(FrameU, 1 - FrameV);
  glVertex2f(1, -1);
  glTexCoord2f(FrameU, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glEndList();
}

namespace {
// Every matrix and the state the overlay changes, restored however the draw ends.
struct TFlareStateGuard {
  TFlareStateGuard() {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT |
                 GL_TEXTURE_BIT);
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
      glMatrixMode(mode);
      glPushMatrix();
    }
  }
  ~TFlareStateGuard() {
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
      glMatrixMode(mode);
      glPopMatrix();
    }
    glPopAttrib();
  }
};
}  // namespace

void TLensFlare::Draw(const TCamera& camera, double frameTime, bool keepHorizon) {
  if (Empty || !FlareTexture) return;
  GLdouble modelview[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Returning before Fade keeps the alpha as it was for when the sun is in front again.
  if (Vec3Dot(camera.GetLocalAxisY(), SunPosition) < 0.0f) return;

  const float far = camera.GetEffectiveFar();
  const TVec3 p = keepHorizon ? TiltSun(SunPosition, camera.GetWorldAxisX(), camera.GetWorldPosition().z, far)
                              : SunPosition;
  GLdouble wx = 0, wy = 0, wz = 0;
  float share = 0.0f;
  // Off screen, the share stays 0 and the flare fades out.
  if (gluProject(p.x, p.y, p.z, modelview, projection, viewport, &wx, &wy, &wz) == GL_TRUE &&
      OnScreen(wx, wy, viewport)) {
    // One small read a frame, into the stack: the read waits for the frame so far either way.
    const TPixelRect r = SunSampleRect(wx, wy, viewport);
    std::array<GLfloat, kMaxSunSide * kMaxSunSide> depths;
    // Pack state is reset so that a row length or skip set elsewhere cannot spread the depths past
    // the array.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(r.x, r.y, r.w, r.h, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    glPopClientAttrib();
    share = FreeShare(depths.data(), r.w * r.h);
    if (share < 1.0f) Occluded = true;
  }
  if (!Fade(share, frameTime)) return;

  const float aspect = camera.GetAspect();
  // Example: aspect 1.6 and a sun at the right edge of 800 x 500 at mid height give sx 1.6, sy 0.5
  // and cx 0.8; an element with LengthScale -1 then lands at 0.8, the centre.
  const float sx = static_cast<float>(wx / (viewport[0] + viewport[2])) * aspect;
  const float sy = static_cast<float>(wy / (viewport[1] + viewport[3]));
  const float cx = sx - aspect / 2, cy = sy - 0.5f;

  TFlareStateGuard guard;
  if (quadList_ == 0) CompileQuad();
  glEnable(GL_TEXTURE_2D);
  FlareTexture->Bind();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, aspect, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(sx, sy, 0);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Additive blending means the flare only brightens, with FlareAlpha scaling each texel.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(1, 1, 1, FlareAlpha);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.001f);
  for (size_t i = 0; i < Elements.size(); ++i) {
    const TVec2 offset = FrameOffset(static_cast<int>(i));
    // The texture matrix picks frame i, and the modelview push keeps the sun translation for the
    // next element.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(offset.x, offset.y, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(cx * Elements[i].LengthScale, cy * Elements[i].LengthScale, 0);
    glScalef(Elements[i].SizeScale, Elements[i].SizeScale, 1);
    glCallList(quadList_);
    glPopMatrix();
  }
}
