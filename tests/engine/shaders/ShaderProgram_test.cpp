// GLSL programs and ARB program pairs on a real context (llvmpipe under Xvfb; skipped without
// a display): defines and "#version", the error texts, the "in use" rules, uniforms and local
// parameters read back, attribute locations.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/render/AsmShader.h"
#include "engine/render/ShaderProgram.h"
#include "platform/Exception.h"
#include "tests/support/GLTestWindow.h"

namespace fs = std::filesystem;

namespace {

// Plain shaders without "#version", passed as source text rather than file names.
const char* kPlainVertex = "void main() { gl_Position = ftransform(); }\n";
const char* kPlainFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

class TTempFolder {
public:
  TTempFolder() {
    // The process id in the name keeps test binaries that run at the same time apart. The
    // destructor removes the folder with all its contents.
    path_ = fs::temp_directory_path() / ("engine-shaders-" + std::to_string(getpid()));
    fs::create_directories(path_);
  }
  ~TTempFolder() { fs::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& text) const {
    // Binary mode writes "\n" exactly as given, which the CRLF test depends on.
    std::ofstream(path_ / name, std::ios::binary) << text;
    return (path_ / name).string();
  }

private:
  fs::path path_;
};

// Returns the message of any std::exception that f throws, or "no exception" if it throws none, so
// a test can check the text in one expression.
template <class F>
std::string WhatOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no exception";
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

TEST(ShaderDefines, InsertedFirstOrAfterVersion) {
  // With no defines the source comes back unchanged.
  EXPECT_EQ(InsertDefines("void main() {}\r\n", {}), "void main() {}\r\n");
  EXPECT_EQ(InsertDefines("line one\r\nline two\r\n", {"A 1", "B"}),
            "#define A 1\r\n#define B\r\nline one\r\nline two\r\n");
  EXPECT_EQ(InsertDefines("#version 120\r\nline one\r\n", {"A 1"}), "#version 120\r\n#define A 1\r\nline one\r\n");
  // The defines go after the line holding "#version", even when blank lines or spaces come before
  // it, since "#version" must precede other directives.
  EXPECT_EQ(InsertDefines("\r\n  #version 110\r\nx\r\n", {"A"}), "\r\n  #version 110\r\n#define A\r\nx\r\n");
  // A "#version" line with no line ending gets a CRLF added before the defines.
  EXPECT_EQ(InsertDefines("#version 110", {"A"}), "#version 110\r\n#define A\r\n");
}

TEST(ShaderSourceFile, LinesEndInCrLfAndMissingFilesAreNamed) {
  TTempFolder folder;
  const std::string name = folder.Write("mixed.vert", "a\nb\r\nc");
  // Every line ends in CRLF, including the last one, which had no ending at all.
  EXPECT_EQ(ReadShaderSourceFile(name), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(WhatOf([] { ReadShaderSourceFile("/nonexistent/x.vert"); }), "File not found: /nonexistent/x.vert");
}

using ShaderProgramTest = GLTest;

TEST_F(ShaderProgramTest, DefinesReachBothSourcesWithAndWithoutVersion) {
  TTempFolder folder;
  // Both need the define; the versioned pair fails to compile if the define came first.
  const std::string v1 = folder.Write("v1.vert", "#version 120\nvoid main() { gl_Position = ftransform() * SCALE; }\n");
  const std::string f1 = folder.Write("f1.frag", "#version 120\nvoid main() { gl_FragColor = vec4(SCALE); }\n");
  const std::string v2 = folder.Write("v2.vert", "void main() { gl_Position = ftransform() * SCALE; }\n");
  const std::string f2 = folder.Write("f2.frag", "void main() { gl_FragColor = vec4(SCALE, GREEN, 0.0, 1.0); }\n");
  TShaderProgramObject versioned;
  // The defines reach both the vertex source and the fragment source.
  versioned.LoadWithDefines(v1, f1, {"SCALE 1.0"});
  EXPECT_NE(versioned.ProgramHandle(), 0u);
  TShaderProgramObject plain;
  plain.LoadWithDefines(v2, f2, {"SCALE 1.0", "GREEN 0.5"});
  EXPECT_NE(plain.ProgramHandle(), 0u);
  // Without the defines the vertex source does not compile: the error names its file, not its text.
  TShaderProgramObject missing;
  const std::string m = WhatOf([&] { missing.LoadWithDefines(v2, f2, {}); });
  // Although a full path was passed, the message shows only the file's base name, followed by the
  // driver log.
  EXPECT_TRUE(StartsWith(m, "TShaderProgramObject: VertexShaderError(v2.vert): ")) << m;
  EXPECT_EQ(m.find("gl_Position"), std::string::npos) << m;
  // A pair that compiles but does not link names both files.
  const std::string noMain = folder.Write("nomain.vert", "void helper() {}\n");
  const std::string f3 = folder.Write("f3.frag", "void main() { gl_FragColor = vec4(1.0); }\n");
  TShaderProgramObject unlinked;
  EXPECT_TRUE(StartsWith(WhatOf([&] { unlinked.LoadWithDefines(noMain, f3, {"SCALE 1.0"}); }),
                         "TShaderProgramObject: ShaderLinkError(nomain.vert, f3.frag): "));
}

TEST_F(ShaderProgramTest, ErrorTexts) {
  const std::string badVertex = "void main() { gl_Position = undefinedThing; }\n";
  // With false, the arguments are source text, and that text appears inside the parentheses of the
  // message.
  std::string m = WhatOf([&] { TShaderProgramObject::CreateFromFiles(badVertex, kPlainFragment, false); });
  EXPECT_TRUE(StartsWith(m, "TShaderProgramObject: VertexShaderError(" + badVertex + "): ")) << m;
  // Something must follow the prefix: the driver's info log.
  EXPECT_GT(m.size(), ("TShaderProgramObject: VertexShaderError(" + badVertex + "): ").size()) << "no info log";

  TTempFolder folder;
  const std::string vertexFile = folder.Write("good.vert", kPlainVertex);
  const std::string fragmentFile = folder.Write("bad.frag", "void main() { gl_FragColor = 1; }\n");
  m = WhatOf([&] { TShaderProgramObject::CreateFromFiles(vertexFile, fragmentFile, true); });
  EXPECT_TRUE(StartsWith(m, "TShaderProgramObject: FragmentShaderError(bad.frag): ")) << m;

  // A vertex shader without main compiles but does not link; sources are cut at 200.
  std::string longVertex = "// " + std::string(250, 'v') + "\nvoid helper() {}\n";
  std::string longFragment = "// " + std::string(250, 'f') + "\n" + kPlainFragment;
  m = WhatOf([&] { TShaderProgramObject::CreateFromFiles(longVertex, longFragment, false); });
  EXPECT_TRUE(StartsWith(m, "TShaderProgramObject: ShaderLinkError(" + longVertex.substr(0, 200) + " ..., " +
                                longFragment.substr(0, 200) + " ...): "))
      << m;

  const std::string noMain = folder.Write("nomain.vert", "void helper() {}\n");
  // The fragment shader's compile error is reported, not the link error that the missing main
  // would cause, because compiling comes before linking.
  m = WhatOf([&] { TShaderProgramObject::CreateFromFiles(noMain, fragmentFile, true); });
  EXPECT_TRUE(StartsWith(m, "TShaderProgramObject: FragmentShaderError(bad.frag)")) << m;
  const std::string goodFragment = folder.Write("good.frag", kPlainFragment);
  m = WhatOf([&] { TShaderProgramObject::CreateFromFiles(noMain, goodFragment, true); });
  EXPECT_TRUE(StartsWith(m, "TShaderProgramObject: ShaderLinkError(nomain.vert, good.frag): ")) << m;
}

TEST_F(ShaderProgramTest, UseRulesAndTheGuard) {
  auto a = TShaderProgramObject::CreateFromFiles(kPlainVertex, kPlainFragment, false);
  auto b = TShaderProgramObject::CreateFromFiles(kPlainVertex, kPlainFragment, false);
  // Unuse, SetUniform, a second Use, and a Use of another program while one is current all raise
  // EAssertionFailed.
  EXPECT_THROW(a->Unuse(), EAssertionFailed);
  EXPECT_THROW(a->SetUniform("x", 1.0f), EAssertionFailed);
  a->Use();
  EXPECT_EQ(CurrentShaderProgram(), a.get());
  EXPECT_THROW(a->Use(), EAssertionFailed);
  EXPECT_THROW(b->Use(), EAssertionFailed);
  a->Unuse();
  EXPECT_EQ(CurrentShaderProgram(), nullptr);
  try {
    b->SetUniform("x", 1);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(std::string(e.what()).find("TShaderProgramObject.SetUniform: Call \"Use\" before setting parameters! "),
              std::string::npos);
  }
  try {
    // The guard makes b current. When it is destroyed during unwinding, b is no longer current and
    // GL's own current program is 0 again.
    TShaderProgramUse use(*b);
    EXPECT_EQ(CurrentShaderProgram(), b.get());
    throw std::runtime_error("draw failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(CurrentShaderProgram(), nullptr);
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
}

TEST_F(ShaderProgramTest, UniformsReadBack) {
  // Every uniform feeds gl_Position, so the linker keeps them all and each one has a location.
  const char* vertex =
      "uniform int i1; uniform ivec2 i2; uniform ivec3 i3; uniform ivec4 i4;\n"
      "uniform float f1; uniform vec2 f2; uniform vec3 f3; uniform vec4 f4; uniform mat4 m; uniform mat4 ma[2];\n"
      "void main() { gl_Position = m * ma[0] * ma[1] * ftransform() * f1 + vec4(f2, 0.0, 0.0) + vec4(f3, 0.0)\n"
      "  + f4 + vec4(float(i1 + i2.x + i3.y + i4.w)); }\n";
  auto p = TShaderProgramObject::CreateFromFiles(vertex, kPlainFragment, false);
  TShaderProgramUse use(*p);
  p->SetUniform("i1", 7);
  p->SetUniform("i2", 1, 2);
  p->SetUniform("i3", 3, 4, 5);
  p->SetUniform("i4", 6, 7, 8, 9);
  p->SetUniform("f1", 1.5f);
  p->SetUniform("f2", TVec2{2, 3});
  // This overload takes a location from UniformLocation instead of a name.
  p->SetUniform(p->UniformLocation("f3"), TVec3{4, 5, 6});
  p->SetUniform("f4", TVec4{7, 8, 9, 10});
  TMat4 m;
  for (int k = 0; k < 16; ++k) m.Data()[k] = float(k + 1);
  p->SetUniformMatrix("m", m);
  const TMat4 pair[2] = {Mat4CreateTranslation({1, 2, 3}), Mat4CreateScale({4, 5, 6})};
  p->SetUniformMatrixArray("ma", pair, 2);
  p->SetUniform("nosuchuniform", 1.0f);  // location -1: ignored

  const GLuint h = p->ProgramHandle();
  GLint iv[4] = {};
  glGetUniformiv(h, p->UniformLocation("i1"), iv);
  EXPECT_EQ(iv[0], 7);
  glGetUniformiv(h, p->UniformLocation("i3"), iv);
  // The values 3, 4 and 5 are combined into 345 for one check.
  EXPECT_EQ(iv[0] * 100 + iv[1] * 10 + iv[2], 345);
  glGetUniformiv(h, p->UniformLocation("i4"), iv);
  EXPECT_EQ(iv[3], 9);
  GLfloat fv[16] = {};
  glGetUniformfv(h, p->UniformLocation("f1"), fv);
  EXPECT_EQ(fv[0], 1.5f);
  glGetUniformfv(h, p->UniformLocation("f2"), fv);
  EXPECT_EQ(fv[1], 3.0f);
  glGetUniformfv(h, p->UniformLocation("f3"), fv);
  EXPECT_EQ(fv[2], 6.0f);
  glGetUniformfv(h, p->UniformLocation("f4"), fv);
  EXPECT_EQ(fv[3], 10.0f);
  // Matrices go in the engine's memory order, not transposed.
  glGetUniformfv(h, p->UniformLocation("m"), fv);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(fv[k], m.Data()[k]) << k;
  // An array element is looked up by its indexed name.
  glGetUniformfv(h, p->UniformLocation("ma[1]"), fv);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(fv[k], pair[1].Data()[k]) << k;
}

TEST_F(ShaderProgramTest, AttributeLocationsOfTheRunningProgram) {
  const char* vertex =
      "attribute vec3 TSM0; attribute vec3 TSM1; attribute vec3 TSM2; attribute float Bone1Weight;\n"
      "attribute vec3 Other;\n"
      "void main() { gl_Position = ftransform() + vec4(TSM0 + TSM1 + TSM2 + Other, Bone1Weight); }\n";
  auto p = TShaderProgramObject::CreateFromFiles(vertex, kPlainFragment, false);
  // With no program in use, every name reports -1.
  EXPECT_EQ(GetCurrentAttribLocation("TSM0"), -1);
  TShaderProgramUse use(*p);
  for (const TFixedAttribLocation& a : kFixedAttribLocations) {
    // Only the names this program declares; Bone1 and Bone2 it declares not.
    if (std::string(a.name).starts_with("TSM") || std::string(a.name) == "Bone1Weight") {
      EXPECT_EQ(GetCurrentAttribLocation(a.name), a.location) << a.name;
    }
  }
  // A name outside the table still gets the location the linker assigned.
  EXPECT_GT(GetCurrentAttribLocation("Other"), 0);
  EXPECT_EQ(GetCurrentAttribLocation("Bone1"), -1);
}

namespace {
// The vertex program copies local parameter 3 into the colour, so Tint is used.
const char* kAsmVertex =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM tint = program.local[3];\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV result.color, tint;\n"
    "END\n";
const char* kAsmFragment = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

TVec4 LocalParameter(GLenum target, GLuint index) {
  TVec4 v;
  // Reads from whichever ARB program is bound to the target at the time of the call.
  glGetProgramLocalParameterfvARB(target, index, &v.x);
  return v;
}
}  // namespace

TEST_F(ShaderProgramTest, AsmLocalParametersAndAttributes) {
  TAsmShader s;
  s.LoadFromText(kAsmVertex, kAsmFragment);
  // The two indices are the vertex and fragment local parameters; -1 leaves that stage out. "Both"
  // sets vertex 1 and fragment 2.
  s.AddParameter("Tint", 3, -1);
  s.AddParameter("Both", 1, 2);
  s.AddAttrib("TSM0", 6);
  // Parameter names are compared without case, so "tint" clashes with "Tint". Adding an attribute
  // name a second time throws as well.
  EXPECT_THROW(s.AddParameter("tint", 0, 0), EEngineError);
  EXPECT_THROW(s.AddAttrib("TSM0", 7), EEngineError);

  s.Enable();
  EXPECT_EQ(CurrentAsmShader(), &s);
  // Read first so the test can show that Tint, which has no fragment index, leaves fragment local
  // 3 untouched.
  const TVec4 before = LocalParameter(GL_FRAGMENT_PROGRAM_ARB, 3);
  s.SetParameter("Tint", TVec4{0.25f, 0.5f, 0.75f, 1});
  EXPECT_EQ(LocalParameter(GL_VERTEX_PROGRAM_ARB, 3), (TVec4{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(LocalParameter(GL_FRAGMENT_PROGRAM_ARB, 3), before);
  s.SetParameter("Both", 2.0f);
  // A scalar fills x and sets the other three components to 0. A vec3 below sets w to 0.
  EXPECT_EQ(LocalParameter(GL_VERTEX_PROGRAM_ARB, 1), (TVec4{2, 0, 0, 0}));
  EXPECT_EQ(LocalParameter(GL_FRAGMENT_PROGRAM_ARB, 2), (TVec4{2, 0, 0, 0}));
  s.SetParameter("Both", TVec3{1, 2, 3});
  EXPECT_EQ(LocalParameter(GL_FRAGMENT_PROGRAM_ARB, 2), (TVec4{1, 2, 3, 0}));
  // An unknown name is ignored: nothing is written and nothing is thrown.
  s.SetParameter("Unknown", TVec4{9, 9, 9, 9});
  EXPECT_EQ(LocalParameter(GL_VERTEX_PROGRAM_ARB, 3), (TVec4{0.25f, 0.5f, 0.75f, 1}));

  int32_t vs = 0, fs = 0;
  EXPECT_TRUE(s.FindParameter("tint", vs, fs));
  EXPECT_EQ(vs, 3);
  EXPECT_EQ(fs, -1);
  EXPECT_FALSE(s.FindParameter("nope", vs, fs));
  // The attribute's location is reported only while the shader is enabled; after Disable it is -1.
  EXPECT_EQ(GetCurrentAttribLocation("TSM0"), 6);
  EXPECT_EQ(GetCurrentAttribLocation("TSM1"), -1);
  s.Disable();
  EXPECT_EQ(CurrentAsmShader(), nullptr);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
  EXPECT_EQ(GetCurrentAttribLocation("TSM0"), -1);
}

TEST_F(ShaderProgramTest, AsmErrorsNameTheProgramAndPosition) {
  TAsmShader v;
  std::string m = WhatOf([&] { v.LoadFromText("!!ARBvp1.0\nFOO result.position, 1;\nEND\n", kAsmFragment); });
  // Errors name the stage and the line of the error.
  EXPECT_TRUE(StartsWith(m, "TAsmShader.Load: Vertex Program error (line ")) << m;
  TAsmShader f;
  m = WhatOf([&] { f.LoadFromText(kAsmVertex, "!!ARBfp1.0\nMOV result.color, nothing;\nEND\n"); });
  EXPECT_TRUE(StartsWith(m, "TAsmShader.Load: Fragment Program error (line ")) << m;
  TAsmShader missing;
  // The vertex file is read first, so its path is the one reported.
  EXPECT_EQ(WhatOf([&] { missing.Load("/nonexistent/a.vp", "/nonexistent/a.fp"); }),
            "File not found: /nonexistent/a.vp");
}
