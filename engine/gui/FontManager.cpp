/*
 * Keeps a process-wide font cache sorted by case-insensitive name, reachable through a global
 * pointer that the constructor sets and the destructor clears. Entries hold raw font pointers
 * without a reference: each font's destructor calls RemoveFont, so a freed font leaves the cache.
 * AddFont creates fonts through TBitmapFont and inserts them at their sorted place, and lookups
 * use that order. The default font is made lazily and held counted in defaultFont_.
 * CreateFontManager and FreeFontManager own one instance, which also keeps the list of registered
 * font resource files.
 */
#include "engine/gui/FontManager.h"

#include <algorithm>
#include <memory>

#include "engine/gui/BitmapFont.h"
#include "engine/gui/GuiResources.h"
#include "engine/gui/SystemFont.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/TextCase.h"

namespace {
// Set by whichever TFontManager was constructed last, owned or not.
TFontManager* gFontManager = nullptr;
// Not a static object: it must not be destroyed after the GUI's own statics at exit.
TFontManager* gOwnedManager = nullptr;
}  // namespace

TFontManager* FontManager() { return gFontManager; }

const std::vector<std::string>& RegisteredFontFiles() {
  // Callers get an empty list when no manager exists.
  static const std::vector<std::string> none;
  return gFontManager ? gFontManager->ResourceFiles() : none;
}

void CreateFontManager() {
  // A second call keeps the existing manager.
  if (!gOwnedManager) gOwnedManager = new TFontManager();
}

void FreeFontManager() {
  delete gOwnedManager;
  gOwnedManager = nullptr;
}

TFontManager::TFontManager() {
  gFontManager = this;
  // The source captures this, so the destructor must clear it.
  SetGuiDefaultFontSource([this] { return GetDefaultFont(); });
}

TFontManager::~TFontManager() {
  SetGuiDefaultFontSource(nullptr);
  // Fonts still held elsewhere outlive the manager; they must not reach back into it.
  gFontManager = nullptr;
  defaultFont_ = nullptr;
}

std::vector<TFontManager::TEntry>::const_iterator TFontManager::Locate(const std::string& name) const {
  // fonts_ is kept sorted by CompareText, so lower_bound gives the match or the insertion point,
  // and callers confirm equality with SameText.
  return std::lower_bound(fonts_.begin(), fonts_.end(), name,
                          [](const TEntry& e, const std::string& n) { return CompareText(e.name, n) < 0; });
}

bool TFontManager::HasFont(const std::string& name) const {
  auto it = Locate(name);
  return it != fonts_.end() && SameText(it->name, name);
}

TRefPtr<IFont> TFontManager::AddFont(const TFontParameters& parameters) {
  // Checked before creating, so a duplicate name builds no font.
  if (HasFont(parameters.Name))
    throw EEngineError(Format("String list does not allow duplicates (%s)", parameters.Name.c_str()));
  TRefPtr<IFont> font = TBitmapFont::Create(parameters);
  // Made with the name free: a font made meanwhile under it would be a programming error.
  fonts_.insert(fonts_.begin() + (Locate(parameters.Name) - fonts_.begin()), TEntry{parameters.Name, font.get()});
  return font;
}

std::string TFontManager::FreeGdiFontName(const std::string& faceName, int size) const {
  std::string name = Format("%s_%d", faceName.c_str(), size);
  // "Arial", 12 tries "Arial_12", then "Arial_12_1", "Arial_12_2" and so on until one is free.
  for (int n = 1; HasFont(name); ++n) name = Format("%s_%d_%d", faceName.c_str(), size, n);
  return name;
}

TRefPtr<IFont> TFontManager::AddGdiFont(const std::string& faceName, int size, uint8_t style,
                                        const std::string& charset) {
  TFontParameters p;
  p.Name = FreeGdiFontName(faceName, size);
  p.Charset = charset;
  p.FontName = faceName;
  p.Size = size;
  p.Style = style;
  return AddFont(p);
}

TRefPtr<IFont> TFontManager::GetFont(const std::string& name) const {
  auto it = Locate(name);
  if (it == fonts_.end() || !SameText(it->name, name))
    throw Exception(Format("TFontManager.GetFont: %s not found. ", name.c_str()));
  // The wrapper gives the caller its own reference; the cache itself holds none.
  return TRefPtr<IFont>(it->font);
}

TRefPtr<IFont> TFontManager::GetFont(int index) const {
  if (index < 0 || index >= int(fonts_.size())) throw EEngineError(Format("List index out of bounds (%d)", index));
  return TRefPtr<IFont>(fonts_[size_t(index)].font);
}

void TFontManager::RemoveFont(const IFont* font) {
  // Searched by pointer, since a font does not hold its cache name; an unknown pointer is ignored.
  auto it = std::find_if(fonts_.begin(), fonts_.end(), [font](const TEntry& e) { return e.font == font; });
  if (it != fonts_.end()) fonts_.erase(it);
}

TRefPtr<IFont> TFontManager::GetDefaultFont() {
  if (!defaultFont_)
    defaultFont_ = fonts_.empty() ? AddGdiFont(kMainWindowFace, kMainWindowFontSize, 0, {}) : GetFont(0);
  return defaultFont_;
}

void TFontManager::RegisterFontResources(const TIniFile& engineIni, const std::string& baseFolder) {
  for (const std::string& key : engineIni.ReadSection("FontResources")) {
    // Plain concatenation, so baseFolder needs its trailing separator.
    const std::string file = baseFolder + engineIni.ReadString("FontResources", key, "");
    // The first bad file throws, and files registered before it stay in the list.
    if (!IsFontFile(file)) throw EEngineError(Format("Can't add font resource %s", file.c_str()));
    resourceFiles_.push_back(file);
  }
}

void TFontManager::UnregisterFontResources() {
  // Registration only lists the files for this process's face lookup: forgetting them cannot fail.
  resourceFiles_.clear();
}
