// The texts of the materials file without GL: GLStates blocks and their push masks, the name
// tables with their messages, and the component rules of constant uniforms.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <functional>

#include "engine/render/GraphicClassStates.h"
#include "platform/Exception.h"
#include "platform/Xml.h"

namespace {

// Holds the document alongside its root element. doc is declared first, so it is built before root
// is taken from it and destroyed after root.
struct TParsed {
  TXmlDocument doc;
  TXmlNode root;
  explicit TParsed(const std::string& xml) {
    doc.LoadFromString(xml, "test.xml");
    root = doc.DocumentElement();
  }
};

// Wraps the given text in a Case element and reads its GLStates child; with no such child, the
// block keeps every default.
TGLStateBlock States(const std::string& inner) {
  TParsed p("<Case>" + inner + "</Case>");
  return ReadGLStates(TXMLCaseType(p.root).GLStates());
}

// Returns the thrown exception's class name and message joined by ": ", or "no exception" when the
// call returns normally.
template <class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return std::string(ExceptionClassName(e)) + ": " + e.what();
  }
  return "no exception";
}

}  // namespace

// The push mask gets one attribute group for each kind of state the block changes. A depth
// function or depth mask adds the depth group; an alpha test, blending or a colour mask adds the
// colour group; a polygon mode other than Front adds the polygon group; maps or engine maps add
// the texture group. Blocks with an alpha test or blending are not opaque.
TEST(GLStates, BlocksAndPushMasks) {
  struct Case {
    const char* xml;
    bool hasMaps, hasEngineMaps;
    uint32_t mask;
    bool opaque;
  };
  const Case cases[] = {
      // No GLStates: every default, nothing pushed but the texture group for maps.
      {"", false, false, 0, true},
      {"", true, false, GL_TEXTURE_BIT, true},
      // Engine maps switch texture targets too.
      {"", false, true, GL_TEXTURE_BIT, true},
      {"<GLStates><DepthFunc>NONE</DepthFunc></GLStates>", false, false, GL_DEPTH_BUFFER_BIT, true},
      {"<GLStates><DepthFunc>less</DepthFunc></GLStates>", false, false, GL_DEPTH_BUFFER_BIT, true},
      {"<GLStates><DepthMask>false</DepthMask></GLStates>", false, false, GL_DEPTH_BUFFER_BIT, true},
      // An alpha reference alone is ignored; "NONE" is no alpha test.
      {"<GLStates><AlphaRef>0.5</AlphaRef></GLStates>", false, false, 0, true},
      {"<GLStates><AlphaFunc>NONE</AlphaFunc><AlphaRef>0.5</AlphaRef></GLStates>", false, false, 0, true},
      {"<GLStates><AlphaFunc>&gt;=</AlphaFunc><AlphaRef>0.25</AlphaRef></GLStates>", false, false,
       GL_COLOR_BUFFER_BIT, false},
      {"<GLStates><Blending>transparency</Blending></GLStates>", false, false, GL_COLOR_BUFFER_BIT, false},
      {"<GLStates><Blending>additive</Blending></GLStates>", false, false, GL_COLOR_BUFFER_BIT, false},
      {"<GLStates><Blending>none</Blending></GLStates>", false, false, 0, true},
      {"<GLStates><ColorMaskG>0</ColorMaskG></GLStates>", false, false, GL_COLOR_BUFFER_BIT, true},
      {"<GLStates><PolygonMode>Front</PolygonMode></GLStates>", false, false, 0, true},
      {"<GLStates><PolygonMode>back</PolygonMode></GLStates>", false, false, GL_POLYGON_BIT, true},
      {"<GLStates><PolygonMode>TwoSide</PolygonMode></GLStates>", true, false, GL_POLYGON_BIT | GL_TEXTURE_BIT, true},
  };
  // Each case checks both the mask and the opaque flag, and the XML text identifies a failing
  // case.
  for (const Case& c : cases) {
    const TGLStateBlock b = States(c.xml);
    EXPECT_EQ(PushAttribMask(b, c.hasMaps, c.hasEngineMaps), c.mask) << c.xml;
    EXPECT_EQ(b.Opaque(), c.opaque) << c.xml;
  }
}

TEST(GLStates, Values) {
  TGLStateBlock none = States("");
  // Without GLStates the depth state is marked absent, depth writes stay on and polygons use the
  // Front mode.
  EXPECT_TRUE(none.depthStateAbsent);
  EXPECT_TRUE(none.depthMask);
  EXPECT_EQ(none.polygonMode, pmFront);

  // "none" as the depth function still counts as a given depth state, but with the depth test off.
  TGLStateBlock off = States("<GLStates><DepthFunc>none</DepthFunc></GLStates>");
  EXPECT_FALSE(off.depthStateAbsent);
  EXPECT_FALSE(off.depthTest);

  // Element order does not matter: AlphaRef before AlphaFunc still sets both values.
  TGLStateBlock alpha = States("<GLStates><AlphaRef>0.7</AlphaRef><AlphaFunc>Greater</AlphaFunc></GLStates>");
  EXPECT_EQ(alpha.alphaFunc, static_cast<uint32_t>(GL_GREATER));
  EXPECT_FLOAT_EQ(alpha.alphaRef, 0.7f);
  // Without an alpha function the reference is left at 0.
  EXPECT_EQ(States("<GLStates><AlphaRef>0.7</AlphaRef></GLStates>").alphaRef, 0.0f);

  // Transparency and additive blending share the destination factor and differ only in the source
  // factor: source alpha against one.
  TGLStateBlock t = States("<GLStates><Blending>transparency</Blending></GLStates>");
  EXPECT_EQ(t.blendSrc, static_cast<uint32_t>(GL_SRC_ALPHA));
  EXPECT_EQ(t.blendDst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
  EXPECT_EQ(t.blendEquation, static_cast<uint32_t>(GL_FUNC_ADD));
  TGLStateBlock a = States("<GLStates><Blending>additive</Blending></GLStates>");
  EXPECT_EQ(a.blendSrc, static_cast<uint32_t>(GL_ONE));
  EXPECT_EQ(a.blendDst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));

  // Blending texts compare exactly.
  EXPECT_EQ(MessageOf([] { States("<GLStates><Blending>Additive</Blending></GLStates>"); }),
            "EEngineError: TRenderCaseStuffs.SetBlendingByXML: unsupported blending type \"Additive\".");
}

TEST(GraphicClassNames, TablesAndMessages) {
  // Render-case names are matched ignoring case, in the same order as the expected enumerators.
  const char* cases[] = {"abovewater", "REFRACTION", "Reflection", "depthmap", "shadows", "WaterClip", "watershadow"};
  const TRenderCase expected[] = {rcAboveWater, rcRefraction, rcReflection, rcDepthMap,
                                  rcShadows,    rcWaterClip,  rcWaterShadow};
  for (int i = 0; i < kRenderCaseCount; ++i) EXPECT_EQ(StrToRenderCase(cases[i]), expected[i]) << cases[i];

  // Texture-target names also ignore letter case.
  EXPECT_EQ(StrToGLTextureTarget("cUbE"), static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP));
  EXPECT_EQ(StrToGLTextureTarget("1d"), static_cast<uint32_t>(GL_TEXTURE_1D));
  EXPECT_EQ(StrToGLTextureTarget("3D"), static_cast<uint32_t>(GL_TEXTURE_3D));

  struct Cmp {
    const char* text;
    uint32_t func;
  };
  // Comparison names accept words, symbols and the synonyms "False" for never and "true" for
  // always; "none" gives 0, which means no test.
  const Cmp cmps[] = {{"never", GL_NEVER},   {"False", GL_NEVER},    {"<", GL_LESS},     {"=", GL_EQUAL},
                      {"LEqual", GL_LEQUAL}, {">", GL_GREATER},      {"!=", GL_NOTEQUAL}, {">=", GL_GEQUAL},
                      {"true", GL_ALWAYS},   {"ALWAYS", GL_ALWAYS},  {"none", 0},        {"<=", GL_LEQUAL}};
  for (const Cmp& c : cmps) EXPECT_EQ(StrToGLComparsionFunc(c.text), c.func) << c.text;
  EXPECT_EQ(StrToPolygonMode("TWOSIDE"), pmTwoSide);

  struct Bad {
    std::function<void()> call;
    const char* message;
  };
  const Bad bad[] = {
      {[] { StrToRenderCase("underwater"); }, "Exception: StrToRenderCase: unknown render case name \"underwater\""},
      {[] { StrToGLTextureTarget("2DArray"); }, "Exception: StrToGLTextureTarget: unknown texture type \"2DArray\""},
      {[] { StrToGLComparsionFunc("=<"); }, "Exception: StrToGLComparsionFunc: unknown compare func \"=<\""},
      {[] { StrToPolygonMode("both"); }, "Exception: StrToPolygonMode: unsupported polygon mode \"both\""},
  };
  // Each bad name throws a base Exception whose message names the function and the rejected text.
  for (const Bad& b : bad) EXPECT_EQ(MessageOf(b.call), b.message);
}

// The count is one more than the highest component index given, whether the component is named X,
// Y, Z, W or R, G, B, A. B alone is index 2, so the count is 3; components not given stay 0.
TEST(UniformComponents, HighestComponentGivenSetsTheCount) {
  struct Case {
    const char* xml;
    bool isFloat;
    int count;
    float f[4];
    int32_t i[4];
  };
  const Case cases[] = {
      {"<Uniformf Name='u' B='2.5'/>", true, 3, {0, 0, 2.5f, 0}, {}},
      {"<Uniformf Name='u' X='1' G='2'/>", true, 2, {1, 2, 0, 0}, {}},
      {"<Uniformf Name='u' W='4'/>", true, 4, {0, 0, 0, 4}, {}},
      {"<Uniformf Name='u' R='0.5'/>", true, 1, {0.5f, 0, 0, 0}, {}},
      {"<Uniformi Name='u' Y='-3' Z='7'/>", false, 3, {}, {0, -3, 7, 0}},
      {"<Uniformf Name='u'/>", true, 0, {}, {}},
  };
  // For a float uniform the integer array stays zero, and the other way round, so both arrays are
  // compared in every case.
  for (const Case& c : cases) {
    TParsed p(c.xml);
    TUniformValue v = ReadUniformComponents(p.root, c.isFloat);
    EXPECT_EQ(v.name, "u");
    EXPECT_EQ(v.count, c.count) << c.xml;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(v.f[k], c.f[k]) << c.xml;
      EXPECT_EQ(v.i[k], c.i[k]) << c.xml;
    }
  }
}

// Naming one component twice, as X with R or A with W, fails an assertion.
TEST(UniformComponents, BothNamesOfOneComponentAssert) {
  for (const char* xml : {"<Uniformf Name='u' X='1' R='1'/>", "<Uniformi Name='u' A='1' W='2'/>"}) {
    TParsed p(xml);
    EXPECT_THROW(ReadUniformComponents(p.root, true), EAssertionFailed) << xml;
  }
  // A value that does not convert names file, element and attribute.
  TParsed p("<Uniformi Name='u' X='1.5'/>");
  // 1.5 is not an integer, so reading it as a Uniformi fails, and the message names the file and
  // the attribute.
  std::string message = MessageOf([&] { ReadUniformComponents(p.root, false); });
  EXPECT_NE(message.find("test.xml"), std::string::npos) << message;
  EXPECT_NE(message.find("X"), std::string::npos) << message;
}
