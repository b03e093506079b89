#pragma once
// What the "Gui" file tests stand on: textures by file name without GL, a framework on an
// injected viewport with its own font manager, and temporary files that go with the test.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/Gui.h"

// A texture of a fixed size that counts its references (no GL object).
class TSizedTexture : public ITexture {
public:
  TSizedTexture(int width, int height) : width_(width), height_(height) {}
  int32_t _AddRef() override { return ++count_; }
  int32_t _Release() override;
  void Bind() override;
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }

private:
  int32_t count_ = 0;
  int width_, height_;
};

// Known names give 64 x 64 textures; others raise "File not found: <name>". Installed while it lives.
class TNamedTextureLoader : public IGuiTextureLoader {
public:
  explicit TNamedTextureLoader(std::vector<std::string> names);
  ~TNamedTextureLoader() override { SetGuiTextureLoader(nullptr); }
  TRefPtr<ITexture> LoadTextureWithOptions(const std::string& fileName, const TGuiTextureOptions&) override {
    return GetTexture(fileName);
  }
  TRefPtr<ITexture> GetTexture(const std::string& fileName) override;
  TRefPtr<ITexture> LoadTexture(const std::string& fileName) override { return GetTexture(fileName); }

private:
  std::map<std::string, TRefPtr<ITexture>> textures_;
};

// The images the fixture names.
std::vector<std::string> FixtureImages();

// An 800 x 600 design on an 800 x 600 viewport, a font manager and the fixture's textures.
struct TGuiFileScene {
  TGuiFileScene();
  TGuiFramework framework{800, 600};
  TGuiViewport viewport{800, 600};
  TFontManager fonts;
  TNamedTextureLoader textures{FixtureImages()};
};

// A temporary folder removed with the object.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  // Writes name with text; returns the path.
  std::string Write(const std::string& name, const std::string& text) const;
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// The fixture that uses every class.
std::string FixturePath();
// A "Gui" document of the framework: its size, the given font elements and every frame.
std::string WriteGuiDocument(const TGuiFramework& framework, const std::string& activeFrame,
                             const std::vector<TFontParameters>& fonts);
