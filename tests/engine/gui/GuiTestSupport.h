#pragma once
// Stand-ins for the GUI toolkit's outside services: a fixed-advance font, generated textures
// and a texture loader that makes them, and a headless framework with an injected viewport.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/gui/Gui.h"

// Counted like the real resources: frees itself when the last reference goes.
class TCountedTestObject : public virtual IInterface {
public:
  int32_t _AddRef() override { return ++count_; }
  int32_t _Release() override {
    const int32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }

protected:
  virtual ~TCountedTestObject() = default;

private:
  int32_t count_ = 0;
};

// Every character (control codes too) advances `advance`; lines are `lineSize` apart. With GL,
// each character draws a block of its advance and 80 % of the line in the current colour.
class TFakeFont : public IFont, public TCountedTestObject {
public:
  struct TDrawCall {
    std::vector<std::string> lines;
    int first, last;
    float lineSize, width;
    TGuiTextAlign align;
  };
  TFakeFont(float advance, float lineSize) : advance_(advance), lineSize_(lineSize) {}
  static TRefPtr<IFont> Make(float advance = 10, float lineSize = 20) {
    return TRefPtr<IFont>(new TFakeFont(advance, lineSize));
  }

  void DrawText(const std::string& text, bool useKerning) override;
  void DrawLines(const std::vector<std::string>& lines, int firstLine, int lastLine, float lineSize, float width,
                 TGuiTextAlign align, bool useKerning) override;
  float GetTextWidth(const std::string& text, bool) override { return advance_ * float(text.size()); }
  float GetLineSize() override { return lineSize_; }
  std::string GetName() override { return "Fake"; }
  std::string GetCharSet() override { return {}; }
  void GetParameters(TFontParameters& p) override { p = TFontParameters{}; p.Name = "Fake"; }

  // The lines a DrawLines call shows after the font's own clamping of first and last.
  static std::vector<std::string> Shown(const TDrawCall& call);
  std::vector<TDrawCall> calls;
  bool drawWithGL = false;
  bool throwOnDraw = false;  // DrawLines raises EEngineError

private:
  float advance_, lineSize_;
};

// A texture of one colour per quadrant (or one colour), made in GL when a context is current.
class TTestTexture : public ITexture, public TCountedTestObject {
public:
  TTestTexture(int width, int height, const std::vector<uint32_t>& rgbaPixels);
  ~TTestTexture() override;
  void Bind() override;
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  unsigned Name() const { return name_; }

private:
  int width_, height_;
  unsigned name_ = 0;
};

// RGBA as 0xAABBGGRR little-endian bytes r, g, b, a.
constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}
TRefPtr<ITexture> SolidTexture(int width, int height, uint32_t rgba);

// Hands out registered textures by file name; an unknown name raises "File not found: %s".
class TTestTextureLoader : public IGuiTextureLoader {
public:
  TTestTextureLoader() { SetGuiTextureLoader(this); }
  ~TTestTextureLoader() override { SetGuiTextureLoader(nullptr); }
  void Add(const std::string& name, TRefPtr<ITexture> texture) { textures_[name] = std::move(texture); }
  TRefPtr<ITexture> LoadTextureWithOptions(const std::string& fileName, const TGuiTextureOptions& options) override;
  TRefPtr<ITexture> GetTexture(const std::string& fileName) override;
  TRefPtr<ITexture> LoadTexture(const std::string& fileName) override { return GetTexture(fileName); }
  std::vector<TGuiTextureOptions> optionsSeen;

private:
  std::map<std::string, TRefPtr<ITexture>> textures_;
};

// Installs a default font for the test's lifetime.
class TDefaultFontScope {
public:
  explicit TDefaultFontScope(TRefPtr<IFont> font) : font_(std::move(font)) {
    SetGuiDefaultFontSource([this] { return font_; });
  }
  ~TDefaultFontScope() { SetGuiDefaultFontSource(nullptr); }
  IFont* Font() const { return font_.get(); }

private:
  TRefPtr<IFont> font_;
};

// Assign from a source of another class fails with exactly this message.
void ExpectAssignError(TGuiComponent& target, const TGuiComponent& source, const char* message);

// A framework of the given design size on an injected viewport (no GL needed).
struct THeadlessFramework {
  THeadlessFramework(float width, float height, int viewportWidth, int viewportHeight);
  TGuiFramework framework;
  TGuiViewport viewport;
  TGuiFrame* Frame() { return framework.ActiveFrame(); }
};
