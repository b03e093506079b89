#include "GuiTestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/gui/GuiGL.h"
#include "platform/Exception.h"

void TFakeFont::DrawText(const std::string& text, bool) {
  if (!drawWithGL || text.empty()) return;
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    const float x0 = advance_ * float(i) + 1, x1 = advance_ * float(i + 1) - 1;
    const float y0 = lineSize_ * 0.1f, y1 = lineSize_ * 0.9f;
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glVertex2f(x0, y0);
  }
  glEnd();
  glPopAttrib();
}

void TFakeFont::DrawLines(const std::vector<std::string>& lines, int firstLine, int lastLine, float lineSize,
                          float width, TGuiTextAlign align, bool useKerning) {
  // The call is recorded before the failure check, so a test that sets throwOnDraw still sees what
  // was asked for.
  calls.push_back({lines, firstLine, lastLine, lineSize, width, align});
  if (throwOnDraw) throw EEngineError("TFakeFont.DrawLines: asked to fail");
  if (!drawWithGL) return;
  const TDrawCall& call = calls.back();
  // A caller's line size of zero falls back to the font's own, and each shown line is placed that
  // far below the one before.
  const float advance = lineSize != 0 ? lineSize : lineSize_;
  int i = 0;
  for (const std::string& line : Shown(call)) {
    float x = 0;
    const float w = GetTextWidth(line, useKerning);
    // Right alignment ends the text at width, and centring splits the spare room evenly: width 100
    // with three characters of 10 starts at x 35.
    if (align == taRight) x = width - w;
    if (align == taCenter) x = (width - w) * 0.5f;
    glPushMatrix();
    glTranslatef(x, float(i++) * advance, 0);
    DrawText(line, useKerning);
    glPopMatrix();
  }
}

std::vector<std::string> TFakeFont::Shown(const TDrawCall& call) {
  const int count = int(call.lines.size());
  int first = std::max(call.first, 0);
  int last = call.last;
  if (last < 0 || last >= count) last = count - 1;
  std::vector<std::string> shown;
  for (int i = first; i <= last; ++i) shown.push_back(call.lines[size_t(i)]);
  return shown;
}

TTestTexture::TTestTexture(int width, int height, const std::vector<uint32_t>& rgbaPixels)
    : width_(width), height_(height) {
  // Without GL the name stays 0, so Bind binds nothing and the destructor deletes nothing, while
  // width and height still serve layout tests.
  if (!GuiHasGL()) return;
  glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_2D, name_);
  // Nearest filtering keeps texel colours exact at frame borders, so pixel comparisons in GL tests
  // are not blurred.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgbaPixels.data());
}

TTestTexture::~TTestTexture() {
  if (name_ && GuiHasGL()) glDeleteTextures(1, &name_);
}

void TTestTexture::Bind() {
  if (name_) glBindTexture(GL_TEXTURE_2D, name_);
}

TRefPtr<ITexture> SolidTexture(int width, int height, uint32_t rgba) {
  return TRefPtr<ITexture>(new TTestTexture(width, height, std::vector<uint32_t>(size_t(width * height), rgba)));
}

TRefPtr<ITexture> TTestTextureLoader::LoadTextureWithOptions(const std::string& fileName,
                                                             const TGuiTextureOptions& options) {
  optionsSeen.push_back(options);
  return GetTexture(fileName);
}

TRefPtr<ITexture> TTestTextureLoader::GetTexture(const std::string& fileName) {
  auto it = textures_.find(fileName);
  if (it == textures_.end()) throw Exception("File not found: " + fileName);
  return it->second;
}

THeadlessFramework::THeadlessFramework(float width, float height, int viewportWidth, int viewportHeight)
    : framework(width, height), viewport{viewportWidth, viewportHeight} {
  // The lambda reads the member on every call, so a test that later assigns a new viewport changes
  // what the framework reads next.
  framework.SetViewportSource([this] { return viewport; });
  framework.RefreshViewportScale();
}

// A failure is added only when Assign returns normally; an exception of another type passes out of
// the helper.
void ExpectAssignError(TGuiComponent& target, const TGuiComponent& source, const char* message) {
  try {
    target.Assign(source);
    ADD_FAILURE() << "no error: " << message;
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), message);
  }
}
