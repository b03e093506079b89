/*
 * Sprite drawing. TAbstractSprite::Draw loads the sprite's matrix, applies colour, alpha test and
 * blending under an attribute guard, calls the virtual DrawSprite, and then draws the children. In
 * the selection pass it loads a GL name instead of the colour state. TSprite binds a whole texture
 * over the unit quad. TFrameSprite compiles frame 0 of an atlas into a display list and reaches
 * the other frames by shifting the texture matrix. Both load their images through the GUI texture
 * loader with clamped edges.
 */
#include "engine/gui/Sprite.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/gui/GuiFramework.h"
#include "engine/gui/GuiGL.h"
#include "engine/gui/GuiResources.h"

namespace {
// The texture has no mipmaps and no resizing, so it keeps the image's own size. Clamped wrapping
// stops border filtering from picking up texels on the opposite side; without GL the wrap mode is
// left as loaded.
TRefPtr<ITexture> LoadClampedTexture(const std::string& fileName, bool disableCompression) {
  TGuiTextureOptions options;
  options.mipmaps = false;
  options.disableCompression = disableCompression;
  options.noResize = true;
  TRefPtr<ITexture> texture = GuiTextureLoader().LoadTextureWithOptions(fileName, options);
  if (texture && GuiHasGL()) {
    texture->Bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return texture;
}
}  // namespace

// ---- TAbstractSprite --------------------------------------------------------------------------

void TAbstractSprite::Init(const std::string& name, TGuiComponent* parent) {
  TGuiControl::Init(name, parent);
  color_ = {1, 1, 1, 1};
  alphaTest_ = false;
  blending_ = false;
  blendMode_ = sbTransparency;
}

bool TAbstractSprite::HitTest(const TVec2& point) const {
  return !mouseTransparent_ && TGuiControl::HitTest(point);
}

void TAbstractSprite::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TAbstractSprite*>(&source);
  // The type is checked before the base Assign runs, so a mismatched source raises before anything
  // is copied.
  if (!s) RaiseAssignError("TAbstractSprite");
  TGuiControl::Assign(source);
  alphaTest_ = s->alphaTest_;
  blendMode_ = s->blendMode_;
  color_ = s->color_;
  blending_ = s->blending_;
}

void TAbstractSprite::Draw(bool selectionPass) {
  if (!Visible()) return;
  TGLMatrixGuard matrix;  // BeginDraw's push, popped however the drawing ends
  glLoadMatrixf(DrawMatrix().Data());
  if (!selectionPass) {
    TGLAttribGuard state(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);  // BeginSpriteState's push
    ApplySpriteState();
    DrawSprite();
  } else if (!mouseTransparent_) {
    // The selection name is the component's address, or its redirect target's, so picking a child
    // maps back to its owner.
    const TGuiComponent* named = RedirectTarget() ? RedirectTarget() : this;
    glLoadName(GLuint(reinterpret_cast<uintptr_t>(named)));
    DrawSprite();
  }
  TGuiComponent::Draw(selectionPass);
}

void TAbstractSprite::BeginSpriteState() const {
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  ApplySpriteState();
}

void TAbstractSprite::ApplySpriteState() const {
  if (alphaTest_) glEnable(GL_ALPHA_TEST);
  if (NeedsBlending()) {
    glEnable(GL_BLEND);
    // Transparency mode leaves the current blend function unchanged; only additive mode sets one
    // of its own.
    if (blendMode_ == sbAdditive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  }
  glColor4fv(color_.Data());
}

void TAbstractSprite::EndSpriteState() const { glPopAttrib(); }

void TAbstractSprite::DrawUnitQuad() {
  if (TGuiFramework* framework = GetActiveGuiFramework()) glCallList(framework->UnitQuadList());
}

// ---- TSprite ----------------------------------------------------------------------------------

void TSprite::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TSprite*>(&source);
  if (!s) RaiseAssignError("TSprite");
  TAbstractSprite::Assign(source);
  image_ = s->image_;
  texture_ = s->texture_;
  disableCompression_ = s->disableCompression_;
}

void TSprite::SetImage(const std::string& fileName) {
  image_ = fileName;
  if (fileName.empty()) {
    texture_ = nullptr;
    return;
  }
  texture_ = LoadClampedTexture(fileName, disableCompression_);
}

void TSprite::DrawSprite() {
  // The guard turns GL_TEXTURE_2D back on after a texture-less sprite draws its plain quad in the
  // sprite's colour.
  TGLAttribGuard state(GL_TEXTURE_BIT | GL_ENABLE_BIT);
  if (texture_)
    texture_->Bind();
  else
    glDisable(GL_TEXTURE_2D);
  DrawUnitQuad();
}

// ---- TFrameSprite -----------------------------------------------------------------------------

TFrameSprite* TFrameSprite::CreateWithImage(const std::string& name, TGuiComponent* parent, bool disableCompression,
                                            int frameTexSizeX, int frameTexSizeY, const std::string& image) {
  TFrameSprite* sprite = NewGuiComponent<TFrameSprite>(name, parent);
  // If SetImage throws, the half-made sprite is destroyed and the exception passes on, so the
  // caller never receives it.
  try {
    sprite->disableCompression_ = disableCompression;
    sprite->frameTexSizeX_ = frameTexSizeX;
    sprite->frameTexSizeY_ = frameTexSizeY;
    sprite->SetImage(image);
  } catch (...) {
    DestroyGuiComponent(sprite);
    throw;
  }
  return sprite;
}

void TFrameSprite::BeforeDestroy() {
  texture_ = nullptr;
  DeleteFrameList();
  TAbstractSprite::BeforeDestroy();
}

void TFrameSprite::DeleteFrameList() {
  if (frameList_ && GuiHasGL()) glDeleteLists(frameList_, 1);
  frameList_ = 0;
}

void TFrameSprite::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TFrameSprite*>(&source);
  if (!s) RaiseAssignError("TFrameSprite");
  TAbstractSprite::Assign(source);
  disableCompression_ = s->disableCompression_;
  texture_ = s->texture_;
  frameU_ = s->frameU_;
  frameV_ = s->frameV_;
  activeFrame_ = s->activeFrame_;
  frameCount_ = s->frameCount_;
  columns_ = s->columns_;
  textureWidth_ = s->textureWidth_;
  textureHeight_ = s->textureHeight_;
  frameTexSizeX_ = s->frameTexSizeX_;
  frameTexSizeY_ = s->frameTexSizeY_;
  image_ = s->image_;
  // The display list is not copied. It is rebuilt from the copied sizes, so each sprite deletes
  // only its own list.
  RebuildFrames();
}

void TFrameSprite::SetImage(const std::string& fileName) {
  image_ = fileName;
  if (fileName.empty()) {
    texture_ = nullptr;
  } else {
    texture_ = LoadClampedTexture(fileName, disableCompression_);
    textureWidth_ = texture_ ? texture_->GetWidth() : 0;
    textureHeight_ = texture_ ? texture_->GetHeight() : 0;
  }
  RebuildFrames();
}

void TFrameSprite::SetTexture(TRefPtr<ITexture> texture) {
  texture_ = std::move(texture);
  textureWidth_ = texture_ ? texture_->GetWidth() : 0;
  textureHeight_ = texture_ ? texture_->GetHeight() : 0;
  RebuildFrames();
}

void TFrameSprite::SetFrameTexSizeX(int value) {
  frameTexSizeX_ = value;
  RebuildFrames();
}

void TFrameSprite::SetFrameTexSizeY(int value) {
  frameTexSizeY_ = value;
  RebuildFrames();
}

void TFrameSprite::SetActiveFrame(int value) {
  // With 12 frames, 15 becomes 11 and -3 becomes 0; with no frames, any value becomes -1.
  activeFrame_ = frameCount_ > 0 ? std::clamp(value, 0, frameCount_ - 1) : -1;
}

void TFrameSprite::RebuildFrames() {
  // While any size is 0, the old list and layout are kept.
  if (textureWidth_ == 0 || textureHeight_ == 0 || frameTexSizeX_ == 0 || frameTexSizeY_ == 0) return;
  DeleteFrameList();
  // Integer division drops partial frames. A 256 x 128 atlas with 48 x 32 frames gives 5 columns,
  // 4 rows and 20 frames, with frameU 0.1875 and frameV 0.25.
  columns_ = textureWidth_ / frameTexSizeX_;
  frameU_ = float(frameTexSizeX_) / float(textureWidth_);
  frameV_ = float(frameTexSizeY_) / float(textureHeight_);
  frameCount_ = (textureHeight_ / frameTexSizeY_) * columns_;
  if (!GuiHasGL()) return;
  frameList_ = glGenLists(1);
  glNewList(frameList_, GL_COMPILE);
  glBegin(GL_QUADS);
  // Frame 0 is the atlas's top-left cell: t runs from 1 - frameV up to 1, because t = 0 is the
  // bottom row.
  glTexCoord2f(0, 1 - frameV_);
  glVertex2f(0, 1);
  glTexCoord2f(frameU_, 1 - frameV_);
  glVertex2f(1, 1);
  glTexCoord2f(frameU_, 1);
  glVertex2f(1, 0);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glEnd();
  glEndList();
}

void TFrameSprite::FrameOffset(int frame, float& ds, float& dt) const {
  ds = dt = 0;
  // Frame 0 and out-of-range frames get no offset. Frame 7 with 5 columns is column 2, row 1,
  // giving ds = 2 frameU and dt = -frameV.
  if (frame > 0 && frame < frameCount_ && columns_ > 0) {
    ds = float(frame % columns_) * frameU_;
    dt = -float(frame / columns_) * frameV_;
  }
}

TFrameTexRect TFrameSprite::FrameTexRect(int frame) const {
  float ds, dt;
  FrameOffset(frame, ds, dt);
  return {ds, 1 - frameV_ + dt, frameU_ + ds, 1 + dt};
}

void TFrameSprite::DrawSprite() {
  if (texture_)
    texture_->Bind();
  else
    glBindTexture(GL_TEXTURE_2D, 0);
  if (!frameList_) return;
  float ds, dt;
  FrameOffset(activeFrame_, ds, dt);
  // Frame 0 skips the texture-matrix push; the other frames translate the texture matrix inside a
  // guard that restores it.
  if (ds == 0 && dt == 0) {
    glCallList(frameList_);
    return;
  }
  TGLMatrixGuard textureMatrix(GL_TEXTURE);
  glTranslatef(ds, dt, 0);
  glCallList(frameList_);
}
