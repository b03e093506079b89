/*
 * Runs the one-line edit box. Init builds the background and caption children and wires the text
 * holder's callbacks into this box, and BeforeDestroy unwires them. Typing goes from the holder to
 * EditorKeyPress, which can veto a character, and then to EditorChanged, which copies the text to
 * the caption and marks the caret dirty. Draw clips the children with two OpenGL clip planes that
 * UpdateTransform recomputes from the corners, then draws the caret, which UpdateCaret measures
 * again only while dirty_ is set. SizeChanged stores the margins as fractions of the size, and
 * SetFontSize, Draw and EditorKeyPress scale them back.
 */
#include "engine/gui/GuiEdit.h"

#include <epoxy/gl.h>

#include <cmath>

#include "engine/gui/GuiFramework.h"
#include "engine/gui/GuiGL.h"
#include "engine/gui/GuiResources.h"

namespace {
// The plane through point with the normal pointing from point towards toward.
void PlaneTowards(const TVec2& point, const TVec2& toward, double plane[4]) {
  // Example: point (0,0) and toward (3,4) give length 5 and normal (0.6,0.8). Coincident points
  // give an all-zero plane.
  double nx = double(toward.x) - point.x, ny = double(toward.y) - point.y;
  const double length = std::sqrt(nx * nx + ny * ny);
  if (length > 0) {
    nx /= length;
    ny /= length;
  }
  plane[0] = nx;
  plane[1] = ny;
  plane[2] = 0;
  // d puts point itself on the plane: nx*x + ny*y + d is 0 there and grows toward the other point.
  plane[3] = -(point.x * nx + point.y * ny);
}
}  // namespace

void TGuiEdit::Init(const std::string& name, TGuiComponent* parent) {
  TGuiControl::Init(name, parent);
  background_ = NewGuiComponent<TSprite>("", this);
  // A redirect target also makes WriteToXml skip these children, since Init builds them again on
  // every load.
  background_->SetRedirectTarget(this);
  caption_ = TTextSprite::CreateWithFont("", this, GuiDefaultFont());
  caption_->SetAlphaTest(true);
  caption_->SetBlending(true);
  caption_->SetRedirectTarget(this);
  caption_->SetLines({""});
  SetWidth(100);
  SetHeight(21);
  caption_->SetColor({0, 0, 0, 1});
  fontSize_ = 1;  // the box keeps its 21 units until a font size is asked for
  editor_.OnChange = [this] { EditorChanged(); };
  editor_.OnKeyDown = [this](int key) { EditorKeyDown(key); };
  editor_.OnKeyPress = [this](char& key) { EditorKeyPress(key); };
}

void TGuiEdit::BeforeDestroy() {
  // The holder gives back the keyboard focus first, then loses its links to this box.
  editor_.LeaveFocus(GuiKeyboardFocus());
  editor_.OnChange = nullptr;
  editor_.OnKeyDown = nullptr;
  editor_.OnKeyPress = nullptr;
  TGuiControl::BeforeDestroy();
}

void TGuiEdit::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TGuiEdit*>(&source);
  if (!s) RaiseAssignError("TGuiEdit");
  TGuiControl::Assign(source);
  backImage_ = s->backImage_;
  std::copy(s->clipBottom_, s->clipBottom_ + 4, clipBottom_);
  std::copy(s->clipRight_, s->clipRight_ + 4, clipRight_);
  if (caption_ && s->caption_) caption_->Assign(*s->caption_);
  if (background_ && s->background_) background_->Assign(*s->background_);
  fontSize_ = s->fontSize_;
  marginX_ = s->marginX_;
  marginY_ = s->marginY_;
  caretX_ = s->caretX_;
  editor_.SetText(s->editor_.Text());
  dirty_ = true;  // the caret of the copied text is measured anew
}

void TGuiEdit::SetText(const std::string& value) {
  if (caption_) caption_->SetText(value);
  editor_.SetText(value);
  // Selection start at the text's size with length 0 puts the caret after the last character.
  editor_.SetSelection(int(value.size()), 0);
  dirty_ = true;
}

void TGuiEdit::SetBackImage(const std::string& fileName) {
  backImage_ = fileName;
  if (!background_) return;
  background_->SetTexture(fileName.empty() ? TRefPtr<ITexture>() : GuiTextureLoader().GetTexture(fileName));
}

void TGuiEdit::SetFontSize(float value) {
  fontSize_ = value;
  if (!caption_) return;
  caption_->SetSize({value, value});
  // marginY_ is a fraction of Height, so it is scaled back to units. Example: line size 16 and
  // 2-unit margins give height 16 + 2*2 = 20.
  if (IFont* font = caption_->Font()) SetHeight(font->GetLineSize() + 2 * marginY_ * Height());
}

void TGuiEdit::SizeChanged() {
  TGuiControl::SizeChanged();
  if (background_) background_->SetSize({Width(), Height()});
  TGuiFramework* framework = GetActiveGuiFramework();
  // Margins are 2 units snapped by the active framework, or a plain 2 without one. They position
  // the caption in units first and are then stored as fractions. Example: width 100 gives marginX_
  // 0.02.
  marginX_ = framework ? framework->SnapX(2) : 2.0f;
  marginY_ = framework ? framework->SnapY(2) : 2.0f;
  if (caption_) caption_->SetPosition({marginX_, marginY_});
  if (Width() != 0) marginX_ /= Width();
  if (Height() != 0) marginY_ /= Height();
}

void TGuiEdit::UpdateTransform() {
  TGuiControl::UpdateTransform();
  TVec2 c0, c1, c2, c3;
  GetCorners(c0, c1, c2, c3);
  // The bottom plane passes through c2 and keeps c3's side. The right plane passes through c3 and
  // keeps c0's side.
  PlaneTowards(c2, c3, clipBottom_);
  PlaneTowards(c3, c0, clipRight_);
}

void TGuiEdit::SetFocused(bool value) {
  // The base ignores the call while disabled, but the keyboard focus below is still taken or given
  // back.
  TGuiControl::SetFocused(value);
  if (value) {
    editor_.TakeFocus(GuiKeyboardFocus());
    // Collapses any selection to its end, so the caret sits after the selected text.
    editor_.SetSelection(editor_.SelStart() + editor_.SelLength(), 0);
    dirty_ = true;
  } else {
    editor_.LeaveFocus(GuiKeyboardFocus());
  }
}

bool TGuiEdit::TooTall() const { return caption_ && caption_->GetTextHeight() * fontSize_ > Height(); }

void TGuiEdit::UpdateCaret() {
  if (!dirty_) return;
  const std::string& text = editor_.Text();
  // The caret's offset is the caption's width of the text before the selection start, in caption
  // units.
  caretX_ = caption_ ? caption_->GetTextWidth(text.substr(0, size_t(editor_.SelStart()))) : 0.0f;
  dirty_ = false;
}

void TGuiEdit::Draw(bool selectionPass) {
  if (!Visible()) return;
  const bool tooTall = TooTall();
  // Clip plane equations and enables belong to the GL_TRANSFORM_BIT state that this guard covers.
  TGLAttribGuard clipState(GL_TRANSFORM_BIT);
  // The planes are in frame coordinates: under another sprite, take them without its matrix.
  const bool ownMatrix = dynamic_cast<TGuiFrame*>(Parent()) == nullptr;
  if (ownMatrix) {
    glPushMatrix();
    glLoadIdentity();
  }
  if (tooTall) {
    // glClipPlane applies the modelview matrix current at the call, which is why the identity is
    // loaded before the call and popped after it.
    glClipPlane(GL_CLIP_PLANE0, clipBottom_);
    glEnable(GL_CLIP_PLANE0);
  }
  glClipPlane(GL_CLIP_PLANE1, clipRight_);
  glEnable(GL_CLIP_PLANE1);
  if (ownMatrix) glPopMatrix();
  DrawChildren(selectionPass);
  // Children are drawn clipped whether or not the box is focused; only the caret needs focus.
  if (!Focused()) return;
  UpdateCaret();
  TGLMatrixGuard matrix;
  glLoadMatrixf(DrawMatrix().Data());
  TGLAttribGuard caretState(GL_CURRENT_BIT | GL_ENABLE_BIT);
  // The caret is a plain line in the caption's colour, not textured by the last glyph atlas.
  glDisable(GL_TEXTURE_2D);
  if (caption_) glColor4fv(caption_->Color().Data());
  // Caret x in box coordinates: caretX_ divided by the width, plus the left margin fraction.
  // Example: caretX_ 30, width 100 and marginX_ 0.02 give 0.32.
  const float x = Width() != 0 ? caretX_ / Width() + marginX_ : marginX_;
  glBegin(GL_LINES);
  glVertex2f(x, 1 - marginY_);
  glVertex2f(x, marginY_);
  glEnd();
}

void TGuiEdit::EditorChanged() {
  if (caption_) caption_->SetLine(0, editor_.Text());
  dirty_ = true;
}

void TGuiEdit::EditorKeyDown(int) {
  dirty_ = true;
  // Each key down collapses the selection to its end and has the caret measured again.
  editor_.SetSelection(editor_.SelStart() + editor_.SelLength(), 0);
}

void TGuiEdit::EditorKeyPress(char& key) {
  // Backspace (8) is always let through, since it never widens the text.
  if (key == 8) return;
  const std::string grown = editor_.Text() + key;
  // Setting key to 0 drops the character when the grown text plus both margins would reach the
  // width. Example: width 100, 2-unit margins and grown text 97 wide give 100 <= 101, so the key
  // is dropped.
  if (Width() <= (caption_ ? caption_->GetTextWidth(grown) : 0.0f) + 2 * marginX_ * Width()) key = 0;
}
