// Meshes on a real GL context: layouts drawn, the lazy bind's client-state push and pop, mapping,
// generic attributes and the mesh manager's sharing and use counts.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "MeshTestSupport.h"
#include "engine/render/MeshManager.h"
#include "engine/render/RenderableMesh.h"
#include "platform/Exception.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

bool IsColour(const TSnapshotPixel& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
}
bool IsBlack(const TSnapshotPixel& p) { return IsColour(p, 0, 0, 0); }

GLint ClientStackDepth() {
  GLint depth = -1;
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
  return depth;
}

class MeshGL : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    glViewport(0, 0, window_.Width(), window_.Height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    SetMeshAttribLocationLookup(nullptr);
    GLTest::TearDown();
  }

  static std::unique_ptr<TRenderableMesh> Upload(TKvbData data) {
    auto mesh = std::make_unique<TRenderableMesh>();
    mesh->LoadFromData(std::move(data));
    mesh->InitializeGL(buStaticDraw, buStaticDraw, true);
    return mesh;
  }

  // Pixel of an NDC point.
  TSnapshotPixel At(const TSnapshot& s, float x, float y) const {
    return s.At(static_cast<int>((x + 1) * 0.5f * s.Width()), static_cast<int>((y + 1) * 0.5f * s.Height()));
  }

  TMeshTempFolder dir_;
};

TEST_F(MeshGL, RedKvbQuadReadsBackRed) {
  const float red[4] = {1, 0, 0, 1};
  WriteKvb(dir_.File("red.kvb"), MakeQuad(vtT2C4V3, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, red));
  TMeshManager manager;
  TRenderableMesh* mesh = manager.GetMesh(dir_.File("red.kvb"));
  EXPECT_FALSE(mesh->HasLocalData());  // models keep no local copy
  glColor4f(0, 0, 1, 1);
  mesh->BeginDraw()->Draw();
  mesh->EndDraw();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("meshes_red_kvb_quad");
  EXPECT_TRUE(IsColour(At(shot, 0, 0), 255, 0, 0));
  EXPECT_TRUE(IsColour(At(shot, -0.45f, 0.45f), 255, 0, 0));
  EXPECT_TRUE(IsBlack(At(shot, -0.9f, -0.9f)));
  EXPECT_TRUE(IsBlack(At(shot, 0.55f, 0)));
  EXPECT_NEAR(shot.Coverage([](const TSnapshotPixel& p) { return IsColour(p, 255, 0, 0); }), 0.25, 0.02);
  manager.ReleaseMesh(mesh);
}

TEST_F(MeshGL, EveryVertexLayoutDrawsItsQuad) {
  // One cell of a 4 x 3 grid per vertex type; the colour-array layout brings its own red, the
  // others draw in the current green.
  const float red[4] = {1, 0, 0, 1};
  struct Drawn {
    int type;
    float cx, cy;
  };
  std::vector<Drawn> drawn;
  for (int t = 1; t < kVertexTypeCount; ++t) {
    SCOPED_TRACE(t);
    const float x0 = -1.0f + 0.5f * ((t - 1) % 4) + 0.1f, y0 = 1.0f - 0.6667f * ((t - 1) / 4 + 1) + 0.1f;
    auto mesh = Upload(MakeQuad(static_cast<TVertexType>(t), x0, y0, x0 + 0.3f, y0 + 0.4667f, 0.0f, red));
    glColor4f(0, 1, 0, 1);
    mesh->BeginDraw()->Draw();
    mesh->EndDraw();
    // The pop leaves no array of the layout switched on.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(ClientStackDepth(), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    drawn.push_back({t, x0 + 0.15f, y0 + 0.2333f});
  }
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("meshes_vertex_layouts");
  for (const Drawn& d : drawn) {
    SCOPED_TRACE(d.type);
    const bool colourArray = d.type == vtT2C4V3;
    EXPECT_TRUE(IsColour(At(shot, d.cx, d.cy), colourArray ? 255 : 0, colourArray ? 0 : 255, 0));
    // The quad stays in its cell: the margins are black.
    EXPECT_TRUE(IsBlack(At(shot, d.cx - 0.2f, d.cy)));
    EXPECT_TRUE(IsBlack(At(shot, d.cx + 0.2f, d.cy)));
  }
  EXPECT_NEAR(shot.Coverage([](const TSnapshotPixel& p) { return !IsBlack(p); }), 11 * 0.3 * 0.4667 / 4, 0.01);
}

TEST_F(MeshGL, LazyBindPushesOnceAndEndDrawPopsOnlyAfterABind) {
  // Two quads in one mesh: a left one (indices 0-3) and a right one (4-7).
  TKvbData data = MakeQuad(vtV3, -0.9f, -0.5f, -0.1f, 0.5f);
  const TKvbData right = MakeQuad(vtV3, 0.1f, -0.5f, 0.9f, 0.5f);
  data.Vertices.insert(data.Vertices.end(), right.Vertices.begin(), right.Vertices.end());
  data.VertexCount = 8;
  data.Indices = {0, 1, 2, 3, 4, 5, 6, 7};
  auto mesh = Upload(std::move(data));
  TRenderableSubMesh left(mesh.get(), 0, 4), second(mesh.get(), 4, 8), empty(mesh.get(), 4, 4);

  // A group that draws nothing neither binds nor pops.
  mesh->BeginDraw();
  EXPECT_EQ(ClientStackDepth(), 0);
  mesh->EndDraw();
  mesh->EndDraw();  // and an extra end is harmless
  EXPECT_EQ(ClientStackDepth(), 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  glColor4f(1, 1, 0, 1);
  mesh->BeginDraw();
  empty.Draw();
  EXPECT_EQ(ClientStackDepth(), 1);
  left.Draw();
  second.Draw();
  EXPECT_EQ(ClientStackDepth(), 1);  // one set-up for the group
  mesh->EndDraw();
  EXPECT_EQ(ClientStackDepth(), 0);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  EXPECT_TRUE(IsColour(At(shot, -0.5f, 0), 255, 255, 0));
  EXPECT_TRUE(IsColour(At(shot, 0.5f, 0), 255, 255, 0));
  EXPECT_TRUE(IsBlack(At(shot, 0, 0)));
}

TEST_F(MeshGL, MeshWithoutIndicesDrawsVertexRanges) {
  TKvbData data = MakeQuad(vtT2V3, -0.5f, -0.5f, 0.5f, 0.5f);
  data.Indices.clear();
  data.PrimitiveType = ptTriangleStrip;
  // Strip order: 0 1 3 2 of the quad's corners.
  std::vector<uint8_t> v = data.Vertices;
  std::memcpy(&data.Vertices[2 * 20], &v[3 * 20], 20);
  std::memcpy(&data.Vertices[3 * 20], &v[2 * 20], 20);
  auto mesh = Upload(std::move(data));
  EXPECT_EQ(mesh->IndexBuffer(), 0u);
  glColor4f(0, 1, 1, 1);
  mesh->BeginDraw()->DrawRange(0, 3);  // the lower-left triangle only
  mesh->EndDraw();
  TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  EXPECT_TRUE(IsColour(At(shot, 0, -0.3f), 0, 255, 255));
  EXPECT_TRUE(IsBlack(At(shot, 0.3f, 0.3f)));
  mesh->BeginDraw()->Draw();  // 0 .. V
  mesh->EndDraw();
  shot = TSnapshot::Read(window_.Width(), window_.Height());
  EXPECT_TRUE(IsColour(At(shot, 0.3f, 0.3f), 0, 255, 255));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MeshGL, MappingAndMisuseAssertions) {
  TRenderableMesh unuploaded;
  unuploaded.Allocate(vtV3, ptTriangles, 3, 3);
  EXPECT_THROW(unuploaded.MapBuffer(true, false, false, false), EAssertionFailed);

  const TKvbData data = MakeQuad(vtV3, -0.5f, -0.5f, 0.5f, 0.5f);
  auto mesh = Upload(data);
  mesh->MapBuffer(true, false, true, false);
  ASSERT_NE(mesh->MappedVertices(), nullptr);
  ASSERT_NE(mesh->MappedIndices(), nullptr);
  EXPECT_EQ(std::memcmp(mesh->MappedVertices(), data.Vertices.data(), data.Vertices.size()), 0);
  EXPECT_EQ(std::vector<uint32_t>(mesh->MappedIndices(), mesh->MappedIndices() + 4), data.Indices);
  // Drawing a mapped mesh is a programming error, and it leaves no state pushed.
  mesh->BeginDraw();
  EXPECT_THROW(mesh->Draw(), EAssertionFailed);
  mesh->EndDraw();
  EXPECT_EQ(ClientStackDepth(), 0);
  mesh->UnMapBuffer();
  EXPECT_EQ(mesh->MappedVertices(), nullptr);

  // Writing through the map changes what is drawn: the quad moves right by 0.4.
  mesh->MapBuffer(true, true, false, false);
  auto* positions = static_cast<float*>(mesh->MappedVertices());
  for (int v = 0; v < 4; ++v) positions[3 * v] += 0.4f;
  mesh->UnMapBuffer();
  glColor4f(1, 1, 1, 1);
  mesh->BeginDraw()->Draw();
  // A range past the indices is refused before it reaches the GPU.
  EXPECT_THROW(mesh->DrawRange(2, 5), EAssertionFailed);
  EXPECT_THROW(mesh->DrawRange(3, 2), EAssertionFailed);
  mesh->EndDraw();
  EXPECT_EQ(ClientStackDepth(), 0);
  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  EXPECT_TRUE(IsColour(At(shot, 0.8f, 0), 255, 255, 255));
  EXPECT_TRUE(IsBlack(At(shot, -0.3f, 0)));

  // Outside BeginDraw/EndDraw nothing is bound to draw from.
  EXPECT_THROW(mesh->Draw(), EAssertionFailed);

  TKvbData bare = MakeQuad(vtV3, 0, 0, 1, 1);
  bare.Indices.clear();
  auto noIndices = Upload(bare);
  EXPECT_THROW(noIndices->MapBuffer(false, false, true, false), EAssertionFailed);
  noIndices->FreeGL();
  EXPECT_FALSE(noIndices->Uploaded());
  EXPECT_EQ(noIndices->VertexBuffer(), 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The attribute location of the GLSL program in use, as the shader code will report it.
int CurrentProgramAttrib(const char* name) {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return program != 0 ? glGetAttribLocation(static_cast<GLuint>(program), name) : -1;
}

GLuint Compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  EXPECT_TRUE(ok);
  return shader;
}

TEST_F(MeshGL, TangentSpaceRowsFeedTheProgramsAttributes) {
  const char* vs =
      "#version 120\nattribute vec3 TSM0;\nattribute vec3 TSM2;\nvarying vec3 c;\n"
      "void main() { c = TSM0 + TSM2; gl_Position = gl_Vertex; }\n";
  const char* fs = "#version 120\nvarying vec3 c;\nvoid main() { gl_FragColor = vec4(c, 1.0); }\n";
  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fs));
  glBindAttribLocation(program, 3, "TSM0");
  glBindAttribLocation(program, 5, "TSM2");
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  ASSERT_TRUE(linked);

  // TSM0 = red, TSM2 = 0 in every vertex.
  auto quad = [](float x0, float x1) {
    TKvbData d = MakeQuad(vtTangentSpaceMatrixT2V3, x0, -0.5f, x1, 0.5f);
    const float row0[3] = {1, 0, 0}, row2[3] = {0, 0, 0};
    for (int v = 0; v < 4; ++v) {
      std::memcpy(&d.Vertices[v * 56], row0, 12);
      std::memcpy(&d.Vertices[v * 56 + 24], row2, 12);
    }
    return d;
  };
  auto left = Upload(quad(-0.9f, -0.1f));
  auto right = Upload(quad(0.1f, 0.9f));
  glUseProgram(program);
  // Where no array feeds them, the attributes keep their current values: blue.
  glVertexAttrib3f(3, 0, 0, 1);
  glVertexAttrib3f(5, 0, 0, 0);

  SetMeshAttribLocationLookup(&CurrentProgramAttrib);
  left->BeginDraw()->Draw();
  left->EndDraw();
  SetMeshAttribLocationLookup(nullptr);  // every name at -1: the rows are left out
  right->BeginDraw()->Draw();
  right->EndDraw();
  glUseProgram(0);
  EXPECT_EQ(ClientStackDepth(), 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  const TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("meshes_tangent_space_attributes");
  EXPECT_TRUE(IsColour(At(shot, -0.5f, 0), 255, 0, 0));
  EXPECT_TRUE(IsColour(At(shot, 0.5f, 0), 0, 0, 255));
  glDeleteProgram(program);
}

TEST_F(MeshGL, ManagerSharesMeshesAndCountsUses) {
  WriteKvb(dir_.File("hull.kvb"), MakeQuad(vtT2N3V3, 0, 0, 1, 1));
  TMeshManager manager;
  EXPECT_EQ(MeshManager(), &manager);
  EXPECT_THROW(TMeshManager second, EAssertionFailed);
  EXPECT_EQ(MeshManager(), &manager);

  TRenderableMesh* a = manager.GetMesh(dir_.File("hull.kvb"));
  TRenderableMesh* b = manager.GetMesh(dir_.File("HULL.KVB"));  // names compare without case
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->UseCount(), 2);
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_TRUE(a->Uploaded());

  // Other options or a forced load cannot take the same name; nothing is loaded for them.
  EXPECT_THROW(manager.LoadMesh(dir_.File("hull.kvb"), buStaticDraw, buStaticDraw, false, false), EEngineError);
  EXPECT_THROW(manager.LoadMesh(dir_.File("hull.kvb"), buDynamicDraw, buStaticDraw, false, true), EEngineError);
  EXPECT_THROW(manager.LoadMesh(dir_.File("hull.kvb"), buStaticDraw, buStaticDraw, true, true), EEngineError);
  EXPECT_EQ(a->UseCount(), 2);
  EXPECT_EQ(manager.Count(), 1);

  // A bad file registers nothing.
  TKvbData bad = MakeQuad(vtV3, 0, 0, 1, 1);
  bad.Indices[0] = 4;
  WriteKvb(dir_.File("bad.kvb"), bad);
  EXPECT_THROW(manager.GetMesh(dir_.File("bad.kvb")), EEngineError);
  EXPECT_THROW(manager.GetMesh(dir_.File("absent.kvb")), EEngineError);
  EXPECT_EQ(manager.Count(), 1);

  manager.AddRef(a);  // a cloned model's use
  EXPECT_EQ(a->UseCount(), 3);
  manager.ReleaseMesh(a);
  manager.ReleaseMesh(a);
  EXPECT_EQ(manager.Count(), 1);
  manager.ReleaseMesh(a);  // the last use destroys it
  EXPECT_EQ(manager.Count(), 0);
  try {
    manager.ReleaseMesh(a);
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TMeshManager.ReleaseMesh: Mesh not found");
  }

  // A mesh kept with its local copy is another option set, shared as such.
  TRenderableMesh* keep = manager.LoadMesh(dir_.File("hull.kvb"), buDynamicDraw, buStreamDraw, false, false);
  EXPECT_TRUE(keep->HasLocalData());
  EXPECT_EQ(manager.LoadMesh(dir_.File("hull.kvb"), buDynamicDraw, buStreamDraw, false, false), keep);
  manager.ReleaseMesh(keep);
  manager.ReleaseMesh(keep);
  EXPECT_EQ(manager.Count(), 0);
}

}  // namespace
