#pragma once
// The texts of the "GraphicClasses" file that turn into GL values, the fixed-function state
// block of one render case, and the component rules of constant uniforms. Plain code: only
// ApplyGLStateBlock touches GL.
#include <cstdint>
#include <string>

#include "engine/render/GraphicClassesFile.h"
#include "engine/render/RenderCase.h"

// Each raises Exception with the message shown when the text is none of its names.
// "abovewater", "refraction", ... without regard to letter case:
//   "StrToRenderCase: unknown render case name \"%s\""
TRenderCase StrToRenderCase(const std::string& text);
// The XML name of a render case ("abovewater").
const char* RenderCaseName(TRenderCase renderCase);
// "1D", "2D", "3D", "Cube" without regard to letter case, to the GL texture target:
//   "StrToGLTextureTarget: unknown texture type \"%s\""
uint32_t StrToGLTextureTarget(const std::string& text);
// "NEVER"/"FALSE", "LESS"/"<", "EQUAL"/"=", "LEQUAL"/"<=", "GREATER"/">", "NOTEQUAL"/"!=",
// "GEQUAL"/">=", "ALWAYS"/"TRUE" without regard to letter case; "NONE" is 0 (no test):
//   "StrToGLComparsionFunc: unknown compare func \"%s\""
uint32_t StrToGLComparsionFunc(const std::string& text);
// "front" 0, "back" 1, "twoside" 2 (lower-cased first):
//   "StrToPolygonMode: unsupported polygon mode \"%s\""
uint8_t StrToPolygonMode(const std::string& text);

enum : uint8_t { pmFront = 0, pmBack = 1, pmTwoSide = 2 };

// The "GLStates" of one case with its defaults: no blending, no alpha test, front faces
// counter-clockwise, depth state untouched, depth and colour writes on.
struct TGLStateBlock {
  uint32_t alphaFunc = 0;  // 0: no alpha test
  float alphaRef = 0.0f;
  bool blending = false;
  uint32_t blendSrc = 0, blendDst = 0, blendEquation = 0;
  uint8_t polygonMode = pmFront;
  uint32_t depthFunc = 0;
  bool depthTest = false;         // depthFunc is not 0
  bool depthStateAbsent = true;   // no "DepthFunc" given
  bool depthMask = true;
  bool colorMask[4] = {true, true, true, true};

  bool AnyColorMaskOff() const { return !colorMask[0] || !colorMask[1] || !colorMask[2] || !colorMask[3]; }
  // Neither blending nor an alpha test.
  bool Opaque() const { return !blending && alphaFunc == 0; }
};

// Reads the block; a null binding gives the defaults. An unknown blending text raises
// EEngineError "TRenderCaseStuffs.SetBlendingByXML: unsupported blending type \"%s\".".
TGLStateBlock ReadGLStates(const TXMLGLStatesType& states);

// The attribute groups the case changes: texture when it has maps or engine maps; colour
// buffer for an alpha test, blending or a colour mask off; depth buffer when a depth function
// is given or depth writes are off; polygon when the polygon mode is not front.
uint32_t PushAttribMask(const TGLStateBlock& block, bool hasMaps, bool hasEngineMaps);

// Issues the block's GL calls (compiled into the case's display list).
void ApplyGLStateBlock(const TGLStateBlock& block);

// A constant uniform of a case: R/X, G/Y, B/Z, A/W set components 0..3 (both names of one
// component is an assertion failure); count is the highest component given (0: none), lower
// components not given are 0.
struct TUniformValue {
  std::string name;
  bool isFloat = true;
  int count = 0;
  float f[4] = {0, 0, 0, 0};
  int32_t i[4] = {0, 0, 0, 0};
};
TUniformValue ReadUniformComponents(const TXmlNode& element, bool isFloat);
