#include "engine/gui/GuiResources.h"

#include <cstdio>

#include "core/FileServices.h"
#include "engine/gui/Font.h"
#include "engine/input/KeyboardFocus.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace {
IGuiTextureLoader* gTextureLoader = nullptr;
std::function<TRefPtr<IFont>()> gDefaultFont;
TKeyboardFocus* gKeyboardFocus = nullptr;
}  // namespace

void SetGuiTextureLoader(IGuiTextureLoader* loader) { gTextureLoader = loader; }

IGuiTextureLoader& GuiTextureLoader() {
  if (!gTextureLoader) throw EEngineError("GuiTextureLoader: no texture loader installed");
  return *gTextureLoader;
}

void SetGuiDefaultFontSource(std::function<TRefPtr<IFont>()> source) { gDefaultFont = std::move(source); }

TRefPtr<IFont> GuiDefaultFont() { return gDefaultFont ? gDefaultFont() : TRefPtr<IFont>(); }

std::string FindGuiDataFile(const std::string& name) {
  if (TFileServices* fs = FileServices()) return fs->FindFile(name);
  if (FILE* f = std::fopen(name.c_str(), "rb")) {
    std::fclose(f);
    return name;
  }
  throw Exception(Format("File not found: %s", name.c_str()));
}

void SetGuiKeyboardFocus(TKeyboardFocus* focus) { gKeyboardFocus = focus; }

TKeyboardFocus& GuiKeyboardFocus() {
  static TKeyboardFocus standIn;
  return gKeyboardFocus ? *gKeyboardFocus : standIn;
}
