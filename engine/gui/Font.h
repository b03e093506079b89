#pragma once
// What GUI text is drawn with: a bitmap font handed out, counted, as IFont. Text is single-byte
// (Latin-1): one code is one glyph. Widths and line sizes are in design units of the GUI
// framework the font was made for.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/NonRefInterfacedObject.h"

enum TGuiTextAlign : uint8_t { taLeft = 0, taRight = 1, taCenter = 2 };

// Font style flags, in the bit order of the "Gui" file.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFontParameters {
  std::string XMLFilename;  // a "BitmapFont" description; empty = rasterise the system font
  std::string Name;         // the font's name in the font cache
  std::string Charset;      // characters of the atlas in atlas order; empty = codes 0..255
  std::string FontName;     // system font face
  int Size = 0;             // point size before scaling
  uint8_t Style = 0;        // TFontStyle flags
};

class IFont : public virtual IInterface {
public:
  // Draws the text at the current GL position (pen moving along +x); matrices and attributes
  // are left as found.
  virtual void DrawText(const std::string& text, bool useKerning) = 0;
  // Draws lines firstLine..lastLine one below the other, lineSize apart (0 = the font's), each
  // aligned in a box of the given width (a negative width: the widest of the drawn lines).
  // firstLine below 0 means 0; lastLine below 0 or past the end means the last line.
  virtual void DrawLines(const std::vector<std::string>& lines, int firstLine, int lastLine, float lineSize,
                         float width, TGuiTextAlign align, bool useKerning) = 0;
  virtual float GetTextWidth(const std::string& text, bool useKerning) = 0;
  virtual float GetLineSize() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetCharSet() = 0;
  virtual void GetParameters(TFontParameters& parameters) = 0;
};
