/*
 * Draws the minimap in stencil-bounded layers and places its icons. DrawSprite marks the mask in
 * the stencil through WriteMask, then draws the map child and the colour tint where the stencil is
 * 1. Next it draws each visible icon by moving the one shared icon sprite through PlaceIcon, and
 * finally it zeroes the stencil. LayoutIcons runs the same placement without GL. Placement relies
 * on three free helpers: MinimapEdges gives the frame's edge lines, PlaceMinimapIcon pins
 * edge-clamped icons to a circle, and MinimapSkipsIcon drops icons lying too far outside.
 */
#include "engine/gui/Minimap.h"

#include <epoxy/gl.h>

#include <cmath>

#include "engine/gui/GuiGL.h"
#include "engine/gui/GuiResources.h"

// With limit 100, an icon at distance 103 is drawn at distance 100 but Clamped keeps its old
// value. At 106 Clamped becomes true, and at 90 it becomes false. The returned point lies on the
// line from the centre to the icon.
TVec2 PlaceMinimapIcon(TMinimapIcon& icon, const TVec2& centre, float limit) {
  const TVec2 v{icon.Position.x - centre.x, icon.Position.y - centre.y};
  const float dist = std::sqrt(v.x * v.x + v.y * v.y);
  if (dist > limit) {
    if (dist > 1.05f * limit) icon.Clamped = true;
    const float k = dist > 0 ? limit / dist : 0.0f;
    return {centre.x + v.x * k, centre.y + v.y * k};
  }
  icon.Clamped = false;
  return icon.Position;
}

void MinimapEdges(const TVec2 corners[4], TMinimapEdge edges[4]) {
  const TVec2 centre{(corners[0].x + corners[1].x + corners[2].x + corners[3].x) * 0.25f,
                     (corners[0].y + corners[1].y + corners[2].y + corners[3].y) * 0.25f};
  for (int i = 0; i < 4; ++i) {
    const TVec2& p = corners[i];
    const TVec2& q = corners[(i + 1) % 4];
    // (a, b) is the edge turned a quarter turn, so a x + b y + c is zero along the edge.
    // Normalising makes the value a distance in frame units, which can then be compared with half
    // an icon's size. A zero-length edge keeps zero coefficients.
    float a = q.y - p.y, b = p.x - q.x;
    const float length = std::sqrt(a * a + b * b);
    if (length > 0) {
      a /= length;
      b /= length;
    }
    TMinimapEdge e{a, b, -(a * p.x + b * p.y)};
    // Inside is negative.
    if (e.At(centre) > 0) e = {-e.a, -e.b, -e.c};
    edges[i] = e;
  }
}

bool MinimapSkipsIcon(const TMinimapEdge edges[4], const TVec2& p, float size) {
  // An icon is skipped once its centre lies half its size or more beyond any one edge. For
  // example, an icon of size 16 is skipped when its centre is 8 units outside.
  for (int i = 0; i < 4; ++i)
    if (edges[i].At(p) >= size * 0.5f) return true;
  return false;
}

void TMinimap::Init(const std::string& name, TGuiComponent* parent) {
  TAbstractSprite::Init(name, parent);
  map_ = NewGuiComponent<TSprite>("", this);
  // The children let the mouse pass and redirect selection to the minimap, so a pick names the
  // minimap rather than a child.
  map_->SetMouseTransparent(true);
  map_->SetRedirectTarget(this);
  map_->SetVisible(false);  // drawn by the minimap only
  iconSprite_ = NewGuiComponent<TFrameSprite>("", map_);
  iconSprite_->SetMouseTransparent(true);
  iconSprite_->SetRedirectTarget(this);
  iconSprite_->SetAlphaTest(true);
  iconSprite_->SetBlending(true);
  iconSprite_->SetVisible(false);
  marginDist_ = 0;
}

void TMinimap::BeforeDestroy() {
  icons_.clear();
  TAbstractSprite::BeforeDestroy();
}

void TMinimap::Assign(const TGuiComponent& source) {
  TAbstractSprite::Assign(source);
  auto* s = dynamic_cast<const TMinimap*>(&source);
  if (!s) RaiseAssignError("TMinimap");
  map_->Assign(*s->map_);
  iconSprite_->Assign(*s->iconSprite_);
  maskFile_ = s->maskFile_;
  maskTexture_ = s->maskTexture_;
  icons_.clear();
  // Icons are copied through AddIcon, so the copy owns separate icon objects and later edits do
  // not reach the source.
  for (const auto& icon : s->icons_) AddIcon(*icon);
}

void TMinimap::SetMaskFile(const std::string& fileName) {
  maskFile_ = fileName;
  maskTexture_ = fileName.empty() ? nullptr : GuiTextureLoader().LoadTexture(fileName);
}

int TMinimap::IconTexSize(int index) const {
  if (index == 0) return iconSprite_->FrameTexSizeX();
  if (index == 1) return iconSprite_->FrameTexSizeY();
  return -1;
}

void TMinimap::SetIconTexSize(int index, int value) {
  if (index == 0) iconSprite_->SetFrameTexSizeX(value);
  if (index == 1) iconSprite_->SetFrameTexSizeY(value);
}

bool TMinimap::PlaceIcon(TMinimapIcon& icon, const TMinimapEdge edges[4]) {
  TVec2 place = icon.Position;
  if (icon.ClampToEdge) {
    // The minimap's middle is moved into map coordinates by taking away the map's offset (position
    // minus pivot). The clamp radius is half of the width less the margin and icon size: width
    // 200, margin 20 and size 16 give 82.
    const TVec2 centre{Width() * 0.5f - (map_->Left() - map_->PivotLeft()),
                       Height() * 0.5f - (map_->Top() - map_->PivotTop())};
    place = PlaceMinimapIcon(icon, centre, (Width() - float(marginDist_) - icon.Size) * 0.5f);
  }
  iconSprite_->SetPosition(place);
  // The skip test reads the sprite's real frame position, so the position has to be set first.
  if (MinimapSkipsIcon(edges, iconSprite_->GetRealPosition(), icon.Size)) return false;
  iconSprite_->SetActiveFrame(icon.Frame);
  // One sprite serves every icon: its transform is recomputed only when an icon differs.
  if (iconSprite_->Width() != icon.Size || iconSprite_->Height() != icon.Size) {
    iconSprite_->SetSize({icon.Size, icon.Size});
    iconSprite_->SetPivot({icon.Size * 0.5f, icon.Size * 0.5f});
  }
  if (iconSprite_->Rotation() != icon.Rotation) iconSprite_->SetRotation(icon.Rotation);
  return true;
}

std::vector<bool> TMinimap::LayoutIcons() {
  TVec2 corners[4];
  GetCorners(corners[0], corners[1], corners[2], corners[3]);
  TMinimapEdge edges[4];
  MinimapEdges(corners, edges);
  std::vector<bool> drawn(icons_.size(), false);
  for (size_t i = 0; i < icons_.size(); ++i)
    if (icons_[i]->Visible) drawn[i] = PlaceIcon(*icons_[i], edges);
  return drawn;
}

void TMinimap::WriteMask() const {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glColor4f(1, 1, 1, 1);
  // The stencil becomes 1 wherever the quad reaches, whether or not the depth test passes. With a
  // mask texture, the alpha test drops zero-alpha texels, so only the mask's visible part is
  // marked.
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
  if (maskTexture_) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    maskTexture_->Bind();
    DrawUnitQuad();
    glDisable(GL_ALPHA_TEST);
  } else {
    glDisable(GL_TEXTURE_2D);
    DrawUnitQuad();
    glEnable(GL_TEXTURE_2D);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
}

void TMinimap::DrawSprite() {
  if (!GuiHasGL()) return;
  TGLAttribGuard state(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                       GL_CURRENT_BIT | GL_ENABLE_BIT);
  glEnable(GL_STENCIL_TEST);
  WriteMask();
  // Content only where the mask marked the stencil.
  glStencilFunc(GL_EQUAL, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  {
    TGLMatrixGuard matrix;
    glLoadMatrixf(map_->DrawMatrix().Data());
    map_->DrawSprite();
  }
  {
    // The tint over the map, in the minimap's own colour and blending.
    TGLAttribGuard tint(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT);
    ApplySpriteState();
    glDisable(GL_TEXTURE_2D);
    DrawUnitQuad();
  }
  {
    TGLAttribGuard iconState(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT);
    // Alpha test and blending are set once for all icons, since every icon draws through the same
    // sprite.
    if (iconSprite_->AlphaTest()) glEnable(GL_ALPHA_TEST);
    if (iconSprite_->NeedsBlending()) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, iconSprite_->BlendMode() == sbAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    TGLMatrixGuard matrix;
    TVec2 corners[4];
    GetCorners(corners[0], corners[1], corners[2], corners[3]);
    TMinimapEdge edges[4];
    MinimapEdges(corners, edges);
    for (const auto& icon : icons_) {
      if (!icon->Visible || !PlaceIcon(*icon, edges)) continue;
      glColor4fv(icon->Color.Data());
      glLoadMatrixf(iconSprite_->DrawMatrix().Data());
      iconSprite_->DrawSprite();
    }
  }
  // Leave the stencil clean: the next frame, and any other masked drawing, start from zero.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
  // Reference 0 with GL_ALWAYS overwrites the marks WriteMask made. Colour and depth writes are
  // off, so only the stencil changes.
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
  DrawUnitQuad();
}
