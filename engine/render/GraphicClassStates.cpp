/*
 * Turns the texts of the graphic-class definitions into GL values and builds, masks and applies
 * the fixed-function state block of one render case. ReadGLStates starts from the block's defaults
 * and overwrites only what the element gives. PushAttribMask picks the attribute groups that block
 * changes so glPushAttrib can save them. ApplyGLStateBlock then issues only the calls that depart
 * from the defaults and relies on the matching glPopAttrib to undo them. ReadUniformComponents
 * reads one constant uniform's components.
 */
#include "engine/render/GraphicClassStates.h"

#include <epoxy/gl.h>

#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {
// Index i is the name of render case i; StrToRenderCase casts the index back to the enum, so the
// order must follow TRenderCase.
const char* const kRenderCaseNames[kRenderCaseCount] = {"abovewater", "refraction", "reflection", "depthmap",
                                                        "shadows",    "waterclip",  "watershadow"};

struct TComparison {
  const char* name;
  const char* symbol;
  uint32_t func;
};
// Each entry matches by its word or its symbol; "NONE" yields 0, which the state block reads as no
// test.
const TComparison kComparisons[] = {
    {"NEVER", "FALSE", GL_NEVER},   {"LESS", "<", GL_LESS},         {"EQUAL", "=", GL_EQUAL},
    {"LEQUAL", "<=", GL_LEQUAL},    {"GREATER", ">", GL_GREATER},   {"NOTEQUAL", "!=", GL_NOTEQUAL},
    {"GEQUAL", ">=", GL_GEQUAL},    {"ALWAYS", "TRUE", GL_ALWAYS},  {"NONE", "NONE", 0},
};
}  // namespace

TRenderCase StrToRenderCase(const std::string& text) {
  for (int i = 0; i < kRenderCaseCount; ++i)
    if (SameText(text, kRenderCaseNames[i])) return static_cast<TRenderCase>(i);
  throw Exception(Format("StrToRenderCase: unknown render case name \"%s\"", text.c_str()));
}

const char* RenderCaseName(TRenderCase renderCase) {
  // A value at or past kRenderCaseCount gets an empty name instead of reading past the table.
  return renderCase < kRenderCaseCount ? kRenderCaseNames[renderCase] : "";
}

uint32_t StrToGLTextureTarget(const std::string& text) {
  if (SameText(text, "1D")) return GL_TEXTURE_1D;
  if (SameText(text, "2D")) return GL_TEXTURE_2D;
  if (SameText(text, "3D")) return GL_TEXTURE_3D;
  if (SameText(text, "Cube")) return GL_TEXTURE_CUBE_MAP;
  throw Exception(Format("StrToGLTextureTarget: unknown texture type \"%s\"", text.c_str()));
}

uint32_t StrToGLComparsionFunc(const std::string& text) {
  for (const TComparison& c : kComparisons)
    if (SameText(text, c.name) || SameText(text, c.symbol)) return c.func;
  throw Exception(Format("StrToGLComparsionFunc: unknown compare func \"%s\"", text.c_str()));
}

uint8_t StrToPolygonMode(const std::string& text) {
  // Lower-casing once makes the comparisons below ignore letter case.
  const std::string lower = LowerCase(text);
  if (lower == "front") return pmFront;
  if (lower == "back") return pmBack;
  if (lower == "twoside") return pmTwoSide;
  throw Exception(Format("StrToPolygonMode: unsupported polygon mode \"%s\"", text.c_str()));
}

TGLStateBlock ReadGLStates(const TXMLGLStatesType& states) {
  TGLStateBlock b;
  // A null element keeps every default, so such a case changes no GL state.
  if (states.IsNull()) return b;
  if (states.HasBlending()) {
    const std::string blending = states.Blending();
    // Blending texts are compared with their exact letter case; "none" or no Blending element
    // leave blending off.
    if (blending == "transparency") {
      b.blending = true;
      b.blendSrc = GL_SRC_ALPHA;
      b.blendDst = GL_ONE_MINUS_SRC_ALPHA;
      b.blendEquation = GL_FUNC_ADD;
    } else if (blending == "additive") {
      b.blending = true;
      b.blendSrc = GL_ONE;
      b.blendDst = GL_ONE_MINUS_SRC_ALPHA;
      b.blendEquation = GL_FUNC_ADD;
    } else if (blending != "none") {
      throw EEngineError(
          Format("TRenderCaseStuffs.SetBlendingByXML: unsupported blending type \"%s\".", blending.c_str()));
    }
  }
  // AlphaRef is read only together with AlphaFunc; "NONE" gives alphaFunc 0, which means no alpha
  // test.
  if (states.HasAlphaFunc()) {
    b.alphaFunc = StrToGLComparsionFunc(states.AlphaFunc());
    b.alphaRef = states.AlphaRef();
  }
  if (states.HasPolygonMode()) b.polygonMode = StrToPolygonMode(states.PolygonMode());
  if (states.HasDepthFunc()) {
    // Example: "NONE" gives depthFunc 0, so depthTest is false and ApplyGLStateBlock disables the
    // depth test; "<=" gives GL_LEQUAL with the test kept.
    b.depthStateAbsent = false;
    b.depthFunc = StrToGLComparsionFunc(states.DepthFunc());
    b.depthTest = b.depthFunc != 0;
  }
  // The depth and colour masks are read whether or not the element names them, unlike the optional
  // settings above.
  b.depthMask = states.DepthMask();
  b.colorMask[0] = states.ColorMaskR();
  b.colorMask[1] = states.ColorMaskG();
  b.colorMask[2] = states.ColorMaskB();
  b.colorMask[3] = states.ColorMaskA();
  return b;
}

uint32_t PushAttribMask(const TGLStateBlock& b, bool hasMaps, bool hasEngineMaps) {
  uint32_t mask = 0;
  // Engine maps switch texture targets and bindings on their units too.
  if (hasMaps || hasEngineMaps) mask |= GL_TEXTURE_BIT;
  // Example: a "transparency" block with maps gives GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT.
  if (b.alphaFunc != 0 || b.blending || b.AnyColorMaskOff()) mask |= GL_COLOR_BUFFER_BIT;
  if (!b.depthStateAbsent || !b.depthMask) mask |= GL_DEPTH_BUFFER_BIT;
  // The pmFront winding is the default, so only back and twoside touch polygon state.
  if (b.polygonMode != pmFront) mask |= GL_POLYGON_BIT;
  return mask;
}

void ApplyGLStateBlock(const TGLStateBlock& b) {
  // Only settings that depart from the defaults are issued; each one must be covered by a group in
  // PushAttribMask, or glPopAttrib would not undo it.
  if (b.alphaFunc != 0) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(b.alphaFunc, b.alphaRef);
  }
  if (b.blending) {
    glEnable(GL_BLEND);
    glBlendFunc(b.blendSrc, b.blendDst);
    glBlendEquation(b.blendEquation);
  }
  if (!b.depthStateAbsent) {
    // The depth function is set without enabling GL_DEPTH_TEST, so the test stays as the caller
    // left it.
    if (b.depthTest)
      glDepthFunc(b.depthFunc);
    else
      glDisable(GL_DEPTH_TEST);
  }
  if (!b.depthMask) glDepthMask(GL_FALSE);
  if (b.AnyColorMaskOff()) glColorMask(b.colorMask[0], b.colorMask[1], b.colorMask[2], b.colorMask[3]);
  // Back flips the front winding so the other side is culled; twoside switches culling off.
  switch (b.polygonMode) {
    case pmFront: glFrontFace(GL_CCW); break;
    case pmBack: glFrontFace(GL_CW); break;
    default: glDisable(GL_CULL_FACE); break;
  }
}

// Example: float attributes X="1" Z="3" give f {1, 0, 3, 0} and count 3.
TUniformValue ReadUniformComponents(const TXmlNode& element, bool isFloat) {
  static const char* const kColor[4] = {"R", "G", "B", "A"};
  static const char* const kAxis[4] = {"X", "Y", "Z", "W"};
  TUniformValue v;
  v.isFloat = isFloat;
  v.name = element.RequiredString("Name");
  for (int c = 0; c < 4; ++c) {
    const bool color = element.HasAttribute(kColor[c]);
    const bool axis = element.HasAttribute(kAxis[c]);
    // Each component may come from its colour name or its axis name, not both.
    if (color && axis) {
      const std::string what = Format("%s \"%s\": both %s and %s given", element.Name().c_str(), v.name.c_str(),
                                      kColor[c], kAxis[c]);
      RaiseAssertionFailed(what.c_str(), __FILE__, __LINE__);
    }
    // A component not given keeps its 0.
    if (!color && !axis) continue;
    const char* attribute = color ? kColor[c] : kAxis[c];
    if (isFloat)
      v.f[c] = element.RequiredFloat(attribute);
    else
      v.i[c] = element.RequiredInteger(attribute);
    // Components are visited in order, so count ends at the highest one given plus one.
    v.count = c + 1;
  }
  return v;
}
