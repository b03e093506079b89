/*
 * Holds the hooks the GUI reads from outside, each in a file-local variable that its setter
 * overwrites: a texture loader, a default-font source and a keyboard focus. The getters behave
 * differently when nothing is set. The loader getter throws, the font getter answers null, and the
 * focus getter falls back to a local object.
 */
#include "engine/gui/GuiResources.h"

#include <cstdio>

#include "core/FileServices.h"
#include "engine/gui/Font.h"
#include "engine/input/KeyboardFocus.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Latin1.h"
#include "platform/Xml.h"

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

std::string FontTextOf(const TXmlNode& element) {
  TLatin1Text text = DecodeUtf8ToLatin1(element.Text());
  // The converted text is returned only when nothing was dropped; otherwise the first dropped code
  // picks the message to raise.
  if (text.dropped == 0) return std::move(text.text);
  if (text.firstDropped == kMalformedUtf8) element.RaiseError("", "the text is not valid UTF-8");
  element.RaiseError("", Format("the character U+%04X has no place in the fonts' Latin-1 codes", unsigned(text.firstDropped)));
}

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
  // The fallback is a function-local static, built on first use. Every caller without an installed
  // focus shares it.
  return gKeyboardFocus ? *gKeyboardFocus : standIn;
}
