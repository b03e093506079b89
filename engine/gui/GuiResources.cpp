#include "engine/gui/GuiResources.h"

#include "engine/gui/Font.h"
#include "engine/input/KeyboardFocus.h"
#include "platform/Exception.h"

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

void SetGuiKeyboardFocus(TKeyboardFocus* focus) { gKeyboardFocus = focus; }

TKeyboardFocus& GuiKeyboardFocus() {
  static TKeyboardFocus standIn;
  return gKeyboardFocus ? *gKeyboardFocus : standIn;
}
