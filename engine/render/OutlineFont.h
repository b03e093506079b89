#pragma once
// A 3D outline font for labels in the scene: 256 display lists, one per character code of the
// Windows-1252 code page, each drawing the glyph as flat polygons in the z = 0 plane (normal
// +Z) at one unit per em and then moving the current position right by the glyph's advance, so
// calling the lists of a text lines the glyphs up. Codes without a glyph, and code 255, draw
// nothing.
//
// The glyphs are the outlines of the system's bold sans face (found through fontconfig, or the
// given file) tessellated with the non-zero winding rule; the face is freed once the lists are
// built. Needs a current GL context from construction to destruction; main thread only.
#include <cstdint>
#include <string>

// Metrics of the face in em units.
struct TOutlineTextMetrics {
  float ascent = 0;      // above the base line
  float descent = 0;     // below the base line, positive
  float height = 0;      // ascent + descent
  float maxAdvance = 0;  // widest advance of the built glyphs
};

class TOutlineFont {
public:
  static constexpr int kListCount = 256;

  // Builds the lists; faceFile empty: the bold sans face fontconfig matches. A face that
  // cannot be found or read, or a GL without free lists, raises EEngineError.
  explicit TOutlineFont(std::string faceFile = {});
  ~TOutlineFont();
  TOutlineFont(const TOutlineFont&) = delete;
  TOutlineFont& operator=(const TOutlineFont&) = delete;

  void BuildLists();
  void DeleteLists();
  // Draws the text's bytes from the current position in the current modelview space; the
  // list base and current attributes (colour, raster position) are restored afterwards. An
  // empty text touches no GL state.
  void TextOut(const std::string& text);
  // Sum of the advances of the text's glyphs, in em.
  float TextWidth(const std::string& text) const;

  const TOutlineTextMetrics& Metrics() const { return metrics_; }
  uint32_t ListBase() const { return listBase_; }
  const std::string& FaceFile() const { return faceFile_; }

private:
  std::string faceFile_;
  TOutlineTextMetrics metrics_;
  uint32_t listBase_ = 0;
  float advances_[kListCount] = {};
};

// The file of the system's bold sans face as fontconfig matches it; EEngineError when none.
std::string FindBoldSansFaceFile();
