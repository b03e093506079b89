#pragma once
// What the GUI toolkit takes from outside: textures, the default font and the keyboard focus.
// The engine installs these at start-up (textures through the texture manager, the font through
// the font manager, the focus of the input manager); tests install their own. Each setter takes
// a plain pointer or function that must stay valid until it is replaced or cleared.
#include <functional>
#include <string>

#include "engine/resources/ITexture.h"
#include "engine/scene/RefPtr.h"

class IFont;
class TKeyboardFocus;
class TXmlNode;

// Texture options the GUI asks for; the rest stay at the texture manager's defaults.
struct TGuiTextureOptions {
  bool mipmaps = false;
  bool disableCompression = true;
  bool noResize = true;  // keep the image size even when it is not a power of two
};

class IGuiTextureLoader {
public:
  virtual ~IGuiTextureLoader() = default;
  // Loads (or shares) the texture of an image file with these options. A missing file raises
  // the texture manager's error.
  virtual TRefPtr<ITexture> LoadTextureWithOptions(const std::string& fileName,
                                                   const TGuiTextureOptions& options) = 0;
  // The texture of that file, shared by name, with the default options.
  virtual TRefPtr<ITexture> GetTexture(const std::string& fileName) = 0;
  // A texture of that file with the default options.
  virtual TRefPtr<ITexture> LoadTexture(const std::string& fileName) = 0;
};

void SetGuiTextureLoader(IGuiTextureLoader* loader);
// The installed loader; raises EEngineError when a texture is asked for and none is installed.
IGuiTextureLoader& GuiTextureLoader();

// The font buttons and edit boxes make their captions with (may answer null: no text drawn).
void SetGuiDefaultFontSource(std::function<TRefPtr<IFont>()> source);
TRefPtr<IFont> GuiDefaultFont();

// A data file the GUI names (a "Gui" file, a font description or its atlas): found through the
// file services' search paths, or taken as given when there are none. A missing file raises
// Exception "File not found: <name>".
std::string FindGuiDataFile(const std::string& name);

// The text of an XML element (UTF-8; "" for a null node) in the fonts' Latin-1, one byte a
// glyph. A character outside Latin-1, or a malformed sequence, raises EEngineError naming the
// file and element: it has no glyph, and dropping it would shift every glyph after it.
// Written text goes back through Latin1ToUtf8 (platform/Latin1.h).
std::string FontTextOf(const TXmlNode& element);

// The main window's keyboard focus that edit boxes take; without one installed a private
// focus object stands in (nothing then feeds it keys).
void SetGuiKeyboardFocus(TKeyboardFocus* focus);
TKeyboardFocus& GuiKeyboardFocus();
