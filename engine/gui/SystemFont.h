#pragma once
// System fonts rasterised with FreeType at 96 dots per inch into a grey atlas. Faces are found by
// family name and style: the registered font files first (FontManager.h), then fontconfig; a
// face without the asked-for weight or slant is made bold or slanted by FreeType.
#include <string>
#include <vector>

#include "engine/gui/BitmapFont.h"

// The point size a font of `size` is rasterised at: size x viewport height / design width,
// rounded (the GUI scales text with the screen's height).
int SystemFontPointSize(int size, int viewportHeight, float designWidth);

// The atlas of a system font: cells as wide as the widest glyph's black box plus 2 (a space, or
// a code without a glyph, its advance), as high as ascent plus descent; underline and strike-out
// drawn into the cells; kerning pairs in pixels.
TFontRaster RasteriseSystemFont(const TFontParameters& parameters, int viewportWidth, int viewportHeight,
                                float designWidth, float designHeight);

// The file of a face: the registered files first, then fontconfig. Raises EEngineError
// "Font %s not found" when neither knows the family.
std::string FindFontFaceFile(const std::string& family, bool bold, bool italic,
                             const std::vector<std::string>& registeredFiles);

// Whether FreeType can open the file as a face.
bool IsFontFile(const std::string& fileName);
