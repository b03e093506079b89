/*
 * Keeps a text sprite's lines, their word-wrapped copy and the matrix the text is drawn under.
 * Each line edit ends in LinesChanged, and a size change or switching WordWrap on rewraps as well,
 * so the wrapped copy follows the lines at the current width. WrapTextLines cuts each line into
 * tokens (a word with its trailing delimiters) and measures them. It breaks when their sum passes
 * the width or when the previous token ended in CR or LF. Drawing hands the font the drawn lines,
 * the visible window and a unit-scaled matrix, once more with an offset for the shadow.
 */
#include "engine/gui/TextSprite.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/gui/GuiFramework.h"
#include "engine/gui/GuiGL.h"
#include "platform/TextLines.h"

namespace {
bool IsWrapDelimiter(char c) {
  switch (c) {
    case '\0': case '\n': case '\r': case ' ': case '!': case ',': case '-': case ':': case ';': case '?':
      return true;
    default:
      return false;
  }
}

std::string WithoutControlCodes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
  return out;
}

// What a wrapped line loses at its end.
bool IsLineEndBlank(char c) { return c == '\n' || c == '\r' || c == ' '; }

bool IsBlankText(const std::string& text) {
  for (char c : text)
    if (!IsLineEndBlank(c)) return false;
  return true;
}

// The positions below count from 1, as the wrap rule is stated.
void WrapOne(const std::string& line, float limit, const std::function<float(const std::string&)>& measure,
             std::vector<std::string>& out) {
  // The appended CR LF makes the final token end in a line break, so the rest of the line is
  // flushed. It also keeps an empty line's piece non-empty until its blanks are stripped, so the
  // line yields one empty entry.
  const std::string s = line + "\r\n";
  const int n = int(s.size());
  auto at = [&s](int i) { return s[size_t(i - 1)]; };
  auto piece = [&s](int from, int to) {  // characters from..to inclusive
    return to < from ? std::string() : s.substr(size_t(from - 1), size_t(to - from + 1));
  };
  int scan = 1, lineStart = 1, tokenEnd = 1;
  float accumulated = 0;
  char previousDelimiter = 0, lastDelimiter = 0;
  bool hasPrevious = false, hasLast = false;
  while (tokenEnd <= n) {
    int breakAt = tokenEnd;
    const int tokenStart = scan;
    int i = scan;
    bool seenDelimiter = false;
    for (; i <= n; ++i) {
      const char c = at(i);
      if (IsWrapDelimiter(c)) {
        seenDelimiter = true;
        lastDelimiter = c;
        hasLast = true;
      } else if (seenDelimiter) {
        break;
      }
    }
    // At the end of the text, i runs to n+1. Capping it at n keeps the loop going one more round
    // so the last token's line break can flush it.
    tokenEnd = std::min(scan + (i - scan), n);
    const float w = measure(WithoutControlCodes(piece(scan, tokenEnd - 1)));
    accumulated += w;
    // A token wider than the limit stands on a line of its own: when words stand before it on
    // this line, they go out first and the token starts the next line.
    if (w > limit) breakAt = IsBlankText(piece(lineStart, tokenStart - 1)) ? tokenEnd : tokenStart;
    scan = tokenEnd;
    const bool afterLineBreak = hasPrevious && (previousDelimiter == '\r' || previousDelimiter == '\n');
    // A line break is noticed one token late, from the delimiter kept in the previous round.
    // Example: limit 5, each character 1 wide, "aaa bbb". The tokens "aaa " (4) and "bbb" (3) sum
    // to 7, so the line is cut where "bbb" starts. "aaa" goes out with its space dropped, and
    // "bbb" is measured again on the next line.
    if (accumulated > limit || afterLineBreak) {
      std::string taken = piece(lineStart, breakAt - 1);
      // An empty piece ends the walk; the appended CR LF brings the walk here once the last text
      // is out.
      if (taken.empty()) return;
      while (!taken.empty() && IsLineEndBlank(taken.back())) taken.pop_back();
      out.push_back(taken);
      lineStart = scan = breakAt;
      accumulated = 0;
      // Clearing hasLast makes the next round see no previous delimiter, so the break just taken
      // is not taken a second time.
      hasLast = false;
    }
    previousDelimiter = lastDelimiter;
    hasPrevious = hasLast;
  }
}
}  // namespace

std::vector<std::string> WrapTextLines(const std::vector<std::string>& lines, float limit,
                                       const std::function<float(const std::string&)>& measure) {
  std::vector<std::string> out;
  for (const std::string& line : lines) WrapOne(line, limit, measure, out);
  return out;
}

TMat4 TextDrawMatrix(const TMat4& drawMatrix, const TMat3& transform, float& width) {
  TMat4 m = drawMatrix;
  auto normalise = [&m, &transform](int row) {
    const float length = std::sqrt(m[row][0] * m[row][0] + m[row][1] * m[row][1] + m[row][2] * m[row][2]);
    if (length > 0) {
      for (int k = 0; k < 3; ++k) m[row][k] /= length;
      return length;
    }
    // A zero width or height leaves no direction in the draw matrix: the transform's axis
    // (the sprite's rotation) has it.
    const float tx = transform[row][0], ty = transform[row][1];
    const float axis = std::sqrt(tx * tx + ty * ty);
    // Example: a transform row of (0, 2) gives axis 2 and the unit direction (0, 1). With no axis
    // at all, x falls back to (1, 0) and y to (0, 1).
    m[row][0] = axis > 0 ? tx / axis : (row == 0 ? 1.0f : 0.0f);
    m[row][1] = axis > 0 ? ty / axis : (row == 0 ? 0.0f : 1.0f);
    m[row][2] = 0;
    return 0.0f;
  };
  width = normalise(0);
  normalise(1);
  // The z axis is made unit length as well, but its length is not reported.
  const float zLength = std::sqrt(m[2][0] * m[2][0] + m[2][1] * m[2][1] + m[2][2] * m[2][2]);
  if (zLength > 0)
    for (int k = 0; k < 3; ++k) m[2][k] /= zLength;
  return m;
}

void TTextSprite::Init(const std::string& name, TGuiComponent* parent) {
  TAbstractSprite::Init(name, parent);
  lines_.clear();
  useKerning_ = false;
  shadowDistance_ = 1;
  shadowColor_ = {0, 0, 0, 0.5f};
  firstVisibleLine_ = -1;
  countVisibleLines_ = -1;
  font_ = nullptr;
  SetAlphaTest(false);
  SetBlending(false);
}

void TTextSprite::Assign(const TGuiComponent& source) {
  auto* s = dynamic_cast<const TTextSprite*>(&source);
  if (!s) RaiseAssignError("TTextSprite");
  TAbstractSprite::Assign(source);
  font_ = s->font_;
  lines_ = s->lines_;
  shadowDistance_ = s->shadowDistance_;
  lineSize_ = s->lineSize_;
  drawShadow_ = s->drawShadow_;
  useKerning_ = s->useKerning_;
  textAlign_ = s->textAlign_;
  shadowColor_ = s->shadowColor_;
  // When both sprites wrap, SetWordWrap returns at once. LinesChanged then rewraps the copied
  // lines at this sprite's own width.
  SetWordWrap(s->WordWrap());
  LinesChanged();
  countVisibleLines_ = s->countVisibleLines_;
  firstVisibleLine_ = s->firstVisibleLine_;
  localize_ = s->localize_;
}

void TTextSprite::LinesChanged() {
  if (wrappedLines_) WrapLines();
}

void TTextSprite::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  LinesChanged();
}

void TTextSprite::AddLine(const std::string& line) {
  lines_.push_back(line);
  LinesChanged();
}

void TTextSprite::SetLine(int index, const std::string& line) {
  if (index < 0) return;
  // An index past the end grows the list with empty lines: index 3 on a one-line text gives four
  // lines, two of them empty.
  if (size_t(index) >= lines_.size()) lines_.resize(size_t(index) + 1);
  lines_[size_t(index)] = line;
  LinesChanged();
}

void TTextSprite::ClearLines() {
  lines_.clear();
  LinesChanged();
}

std::string TTextSprite::Text() const { return JoinLines(lines_, "\r\n"); }

void TTextSprite::SetText(const std::string& text) { SetLines(SplitLines(text)); }

void TTextSprite::SetWordWrap(bool value) {
  if (value == WordWrap()) return;
  if (value) {
    wrappedLines_ = std::make_unique<std::vector<std::string>>();
    WrapLines();
  } else {
    wrappedLines_.reset();
  }
}

void TTextSprite::WrapLines() {
  if (!wrappedLines_) return;
  *wrappedLines_ = WrapTextLines(lines_, Width(), [this](const std::string& t) { return GetTextWidth(t); });
}

void TTextSprite::SizeChanged() {
  TAbstractSprite::SizeChanged();
  if (WordWrap()) WrapLines();
}

float TTextSprite::GetTextWidth(const std::string& text) const {
  return font_ ? font_->GetTextWidth(text, useKerning_) : 0.0f;
}

float TTextSprite::GetTextHeight() const {
  if (!font_) return 0;
  // A line size of 0 takes the font's own advance: three drawn lines with a font advance of 16
  // give 48.
  const float advance = lineSize_ != 0 ? lineSize_ : font_->GetLineSize();
  return advance * float(DrawnLines().size());
}

void TTextSprite::VisibleLineRange(int& first, int& last) const {
  first = firstVisibleLine_;
  // A negative count shows everything from the first visible line on; counting it into the
  // last line would hide a scrolled text.
  // Widened and clamped: a window scrolled near INT_MAX lies past the last line, not before 0.
  const int64_t sum = int64_t(firstVisibleLine_) + int64_t(countVisibleLines_) - 1;
  last = countVisibleLines_ < 0 ? -1 : int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

void TTextSprite::UpdateTransform() {
  TAbstractSprite::UpdateTransform();
  TGuiFramework* framework = GetActiveGuiFramework();
  if (!framework) return;
  TMat3& t = MutableTransform();
  // Both the 2D transform and the draw matrix carry the translation, so both are snapped to keep
  // them in step.
  t[2][0] = framework->SnapX(t[2][0]);
  t[2][1] = framework->SnapY(t[2][1]);
  TMat4& d = MutableDrawMatrix();
  d[3][0] = framework->SnapX(d[3][0]);
  d[3][1] = framework->SnapY(d[3][1]);
}

void TTextSprite::Draw(bool selectionPass) {
  // The flag is kept because DrawSprite gets no parameter.
  selectionPassFlag_ = selectionPass;
  TAbstractSprite::Draw(selectionPass);
}

void TTextSprite::DrawSprite() {
  // In the selection pass the unit quad is drawn before the font check, so a sprite without a font
  // still covers its area.
  if (selectionPassFlag_) DrawUnitQuad();
  if (!font_) return;
  float width = 0;
  const TMat4 m = TextDrawMatrix(DrawMatrix(), Transform(), width);
  TGLMatrixGuard matrix;
  glLoadMatrixf(m.Data());
  int first, last;
  VisibleLineRange(first, last);
  const std::vector<std::string>& lines = DrawnLines();
  if (drawShadow_) {
    TGuiFramework* framework = GetActiveGuiFramework();
    const float dx = framework ? framework->SnapX(shadowDistance_) : shadowDistance_;
    const float dy = framework ? framework->SnapY(shadowDistance_) : shadowDistance_;
    TGLMatrixGuard shadowMatrix;
    // The guards restore the matrix and the current colour when the shadow block ends. The main
    // text is then drawn unshifted, in the colour set before this call.
    TGLAttribGuard shadowColour(GL_CURRENT_BIT);
    glColor4fv(shadowColor_.Data());
    glTranslatef(dx, dy, 0);
    font_->DrawLines(lines, first, last, lineSize_, width, textAlign_, useKerning_);
  }
  font_->DrawLines(lines, first, last, lineSize_, width, textAlign_, useKerning_);
}
