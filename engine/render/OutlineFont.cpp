#include "engine/render/OutlineFont.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "engine/render/FontLookup.h"
#include "platform/Exception.h"

namespace {

// Windows-1252 code points of 0x80..0x9F (0: no character).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePoint(int code) { return code >= 0x80 && code < 0xA0 ? kCp1252High[code - 0x80] : uint32_t(code); }

using TPoint = std::array<GLdouble, 3>;

// One glyph's contours flattened to polygons, in em units.
struct TContours {
  double scale = 1;
  int curveSteps = 8;
  std::vector<std::vector<TPoint>> polys;
  TPoint last{};

  void Point(double x, double y) {
    last = {x * scale, y * scale, 0};
    polys.back().push_back(last);
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<TContours*>(user);
  c->polys.emplace_back();
  c->Point(double(to->x), double(to->y));
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  static_cast<TContours*>(user)->Point(double(to->x), double(to->y));
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* c = static_cast<TContours*>(user);
  const double x0 = c->last[0] / c->scale, y0 = c->last[1] / c->scale;
  for (int i = 1; i <= c->curveSteps; ++i) {
    const double t = double(i) / c->curveSteps, u = 1 - t;
    c->Point(u * u * x0 + 2 * u * t * double(control->x) + t * t * double(to->x),
             u * u * y0 + 2 * u * t * double(control->y) + t * t * double(to->y));
  }
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* c = static_cast<TContours*>(user);
  const double x0 = c->last[0] / c->scale, y0 = c->last[1] / c->scale;
  for (int i = 1; i <= c->curveSteps; ++i) {
    const double t = double(i) / c->curveSteps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    c->Point(a * x0 + b * double(c1->x) + d * double(c2->x) + e * double(to->x),
             a * y0 + b * double(c1->y) + d * double(c2->y) + e * double(to->y));
  }
  return 0;
}

// What the tessellator's callbacks work on while one glyph is compiled into a list.
struct TTessState {
  std::deque<TPoint> extra;  // vertices made at intersections; must live until the polygon ends
  GLenum error = 0;
};

void GLAPIENTRY TessBegin(GLenum type) { glBegin(type); }
void GLAPIENTRY TessVertex(void* v) { glVertex3dv(static_cast<const GLdouble*>(v)); }
void GLAPIENTRY TessEnd() { glEnd(); }
// Having an edge-flag callback makes the tessellator emit plain triangles only, no fans or
// strips, which every driver replays alike (also in feedback and selection mode).
void GLAPIENTRY TessEdgeFlag(GLboolean) {}
void GLAPIENTRY TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data) {
  auto* state = static_cast<TTessState*>(data);
  state->extra.push_back({coords[0], coords[1], coords[2]});
  *out = state->extra.back().data();
}
void GLAPIENTRY TessError(GLenum error, void* data) { static_cast<TTessState*>(data)->error = error; }

struct TFreeTypeLib {
  FT_Library lib = nullptr;
  ~TFreeTypeLib() {
    if (lib) FT_Done_FreeType(lib);
  }
};
struct TFace {
  FT_Face face = nullptr;
  ~TFace() {
    if (face) FT_Done_Face(face);
  }
};
struct TTess {
  GLUtesselator* tess = gluNewTess();
  ~TTess() {
    if (tess) gluDeleteTess(tess);
  }
};

}  // namespace

std::string FindBoldSansFaceFile() {
  std::string file = FindFontFile("sans-serif", true, false);
  if (file.empty()) throw EEngineError("TOutlineFont.BuildLists: no bold sans face found");
  return file;
}

TOutlineFont::TOutlineFont(std::string faceFile) : faceFile_(std::move(faceFile)) { BuildLists(); }

TOutlineFont::~TOutlineFont() { DeleteLists(); }

void TOutlineFont::DeleteLists() {
  // With no context current the lists went with their context.
  if (listBase_ != 0 && SDL_GL_GetCurrentContext() != nullptr && glIsList(listBase_))
    glDeleteLists(listBase_, kListCount);
  listBase_ = 0;
}

void TOutlineFont::BuildLists() {
  DeleteLists();
  if (faceFile_.empty()) faceFile_ = FindBoldSansFaceFile();
  TFreeTypeLib ft;
  if (FT_Init_FreeType(&ft.lib) != 0) throw EEngineError("TOutlineFont.BuildLists: FreeType could not be initialized");
  TFace face;
  if (FT_New_Face(ft.lib, faceFile_.c_str(), 0, &face.face) != 0 || !FT_IS_SCALABLE(face.face) ||
      face.face->units_per_EM == 0)
    throw EEngineError("TOutlineFont.BuildLists: can't read the outline face \"" + faceFile_ + "\"");
  FT_Select_Charmap(face.face, FT_ENCODING_UNICODE);
  const double scale = 1.0 / double(face.face->units_per_EM);

  TTess tess;
  if (!tess.tess) throw EEngineError("TOutlineFont.BuildLists: no tessellator");
  const GLuint base = glGenLists(kListCount);
  if (base == 0) throw EEngineError("TOutlineFont.BuildLists: no display lists available");
  listBase_ = base;

  using TCallback = _GLUfuncptr;
  gluTessCallback(tess.tess, GLU_TESS_BEGIN, reinterpret_cast<TCallback>(&TessBegin));
  gluTessCallback(tess.tess, GLU_TESS_VERTEX, reinterpret_cast<TCallback>(&TessVertex));
  gluTessCallback(tess.tess, GLU_TESS_END, reinterpret_cast<TCallback>(&TessEnd));
  gluTessCallback(tess.tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<TCallback>(&TessEdgeFlag));
  gluTessCallback(tess.tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TCallback>(&TessCombine));
  gluTessCallback(tess.tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TCallback>(&TessError));
  gluTessProperty(tess.tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess.tess, 0, 0, 1);

  FT_Outline_Funcs funcs{};
  funcs.move_to = &MoveTo;
  funcs.line_to = &LineTo;
  funcs.conic_to = &ConicTo;
  funcs.cubic_to = &CubicTo;

  metrics_ = {};
  std::fill(std::begin(advances_), std::end(advances_), 0.0f);
  // Code 255 keeps an empty list: the glyphs cover the codes 0 to 254.
  for (int code = 0; code < kListCount - 1; ++code) {
    const uint32_t cp = CodePoint(code);
    const FT_UInt index = cp ? FT_Get_Char_Index(face.face, cp) : 0;
    if (index == 0) continue;
    if (FT_Load_Glyph(face.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    const FT_GlyphSlot slot = face.face->glyph;
    TContours contours;
    contours.scale = scale;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && FT_Outline_Decompose(&slot->outline, &funcs, &contours) != 0)
      contours.polys.clear();
    const float advance = float(double(slot->advance.x) * scale);
    advances_[code] = advance;
    metrics_.maxAdvance = std::max(metrics_.maxAdvance, advance);

    TTessState state;
    glNewList(base + GLuint(code), GL_COMPILE);
    glNormal3f(0, 0, 1);
    if (!contours.polys.empty()) {
      gluTessBeginPolygon(tess.tess, &state);
      for (auto& poly : contours.polys) {
        // A closed contour repeats its start point; the tessellator closes contours itself.
        if (poly.size() > 1 && poly.front() == poly.back()) poly.pop_back();
        if (poly.size() < 3) continue;
        gluTessBeginContour(tess.tess);
        for (auto& p : poly) gluTessVertex(tess.tess, p.data(), p.data());
        gluTessEndContour(tess.tess);
      }
      gluTessEndPolygon(tess.tess);
    }
    glTranslatef(advance, 0, 0);
    glEndList();
  }
  // Code 255 and codes without a glyph get empty lists: a reserved list that was never
  // compiled is not safe to call on every driver.
  for (int code = 0; code < kListCount; ++code)
    if (!glIsList(base + GLuint(code))) {
      glNewList(base + GLuint(code), GL_COMPILE);
      glEndList();
    }
  metrics_.ascent = float(double(face.face->ascender) * scale);
  metrics_.descent = float(-double(face.face->descender) * scale);
  metrics_.height = metrics_.ascent + metrics_.descent;
  // The face and the library are released here, by their guards: the lists are all that stays.
}

void TOutlineFont::TextOut(const std::string& text) {
  if (text.empty() || listBase_ == 0) return;
  // Some drivers copy the lists' normal into the current state after the attributes are
  // popped, so the normal is put back by hand as well.
  GLfloat normal[3];
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  glPushAttrib(GL_LIST_BIT | GL_CURRENT_BIT);
  glListBase(listBase_);
  glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
  glPopAttrib();
  glNormal3fv(normal);
}

float TOutlineFont::TextWidth(const std::string& text) const {
  float width = 0;
  for (unsigned char c : text) width += advances_[c];
  return width;
}
