/*
 * Asks fontconfig for the closest face to a family, weight and slant and returns its file path, or
 * an empty string when it cannot start, match or give a file.
 */
#include "engine/render/FontLookup.h"

#include <fontconfig/fontconfig.h>

std::string FindFontFile(const std::string& family, bool bold, bool italic) {
  if (!FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The substitution steps fill unset pattern fields before FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* text = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text)
    file = reinterpret_cast<const char*>(text);
  if (match) FcPatternDestroy(match);
  return file;
}
