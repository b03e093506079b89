#pragma once
// The font cache: fonts by name (without letter case), a default font, and the font files of
// "Engine.ini" [FontResources] registered for this process. The cache holds no references: a
// font lives through its users' IFont references and leaves the cache when it goes; the
// default font is held by the manager.
//
// One manager per process (FontManager()), made at start-up with the GUI classes and freed at
// the end; it also serves as the GUI's default font source while it exists.
#include <string>
#include <vector>

#include "engine/gui/Font.h"
#include "engine/scene/RefPtr.h"

class TBitmapFont;
class TIniFile;

class TFontManager {
public:
  // Becomes FontManager() and the GUI's default font source.
  TFontManager();
  ~TFontManager();
  TFontManager(const TFontManager&) = delete;
  TFontManager& operator=(const TFontManager&) = delete;

  // Makes a font and lists it under its name; a name already listed raises EEngineError
  // "Duplicates not allowed" and makes nothing.
  TRefPtr<IFont> AddFont(const TFontParameters& parameters);
  // A system font of a face, size and style, named "<face>_<size>", or "<face>_<size>_<n>" with
  // the first free n from 1 while the name is taken.
  TRefPtr<IFont> AddGdiFont(const std::string& faceName, int size, uint8_t style, const std::string& charset);
  // The name AddGdiFont would use.
  std::string FreeGdiFontName(const std::string& faceName, int size) const;
  // By name (without letter case); a missing one raises Exception "TFontManager.GetFont: %s not found. ".
  TRefPtr<IFont> GetFont(const std::string& name) const;
  // By index in name order; a bad index raises EEngineError "List index out of bounds (%d)".
  TRefPtr<IFont> GetFont(int index) const;
  bool HasFont(const std::string& name) const;
  int FontCount() const { return int(fonts_.size()); }
  // Takes the entry of that font out of the list (a font's last release calls this).
  void RemoveFont(const IFont* font);
  // The default font: once chosen it stays; the first font in name order, else a new system
  // font of the main window's face ("DejaVu Sans" at 8 points).
  TRefPtr<IFont> GetDefaultFont();
  IFont* DefaultFontIfSet() const { return defaultFont_.get(); }
  // Lets go of the default font (its GL objects go with the context that made them); the next
  // GetDefaultFont chooses again.
  void DropDefaultFont() { defaultFont_ = nullptr; }

  // Every value of [FontResources] (keys are free), prefixed with baseFolder, is checked to be
  // a font file and registered; a failure raises EEngineError "Can't add font resource %s".
  void RegisterFontResources(const TIniFile& engineIni, const std::string& baseFolder);
  // Forgets the registered files.
  void UnregisterFontResources();
  const std::vector<std::string>& ResourceFiles() const { return resourceFiles_; }

  static constexpr const char* kMainWindowFace = "DejaVu Sans";
  static constexpr int kMainWindowFontSize = 8;

private:
  struct TEntry {
    std::string name;
    IFont* font;  // not counted
  };
  std::vector<TEntry>::const_iterator Locate(const std::string& name) const;

  std::vector<std::string> resourceFiles_;
  TRefPtr<IFont> defaultFont_;
  std::vector<TEntry> fonts_;  // sorted by name without letter case
};

// The manager of the process, or null.
TFontManager* FontManager();
// The registered font files (empty without a manager).
const std::vector<std::string>& RegisteredFontFiles();
// Start-up and end of the program: make and free the process's manager.
void CreateFontManager();
void FreeFontManager();
