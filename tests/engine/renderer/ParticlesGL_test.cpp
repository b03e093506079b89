// The particle base on a real context: the buffer object's dead markers and mapping, the axis
// uniforms in the program in use, and the draw of a slot range.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Particles.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/engine/renderer/RecordingBinder.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

// Passes the binder, the capacity and fixed names to the base, including the uniform names HAxis
// and VAxis that BuildProgram's shader declares.
class TGLParticles : public TParticles {
public:
  TGLParticles(IGraphicClassBinder& binder, int capacity)
      : TParticles(binder, capacity, "Smoke", "Quad", "HAxis", "VAxis") {}
  // A square of side 2 * half around (x, y) in slot order.
  void EmitSquare(float x, float y, float half) {
    // BeginUpdate(true) leaves the buffer mapped, and EndUpdate unmaps it.
    BeginUpdate(true);
    TParticleNode* node = NewParticle();
    float* v = SlotVertices(node->slot);
    // The corners run counter-clockwise around the square, in slot vertex order.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < kVerticesPerSlot; ++k) {
      float* f = v + k * kFloatsPerVertex;
      f[0] = x + corners[k][0] * half;
      f[1] = y + corners[k][1] * half;
      f[2] = 0;
      // Float 7 is where a new buffer holds kDeadMarker; here it is set to 1.
      f[7] = 1;
    }
    EndUpdate();
  }
};

// The vertex shader offsets each position by HAxis + VAxis and outputs white. The shaders are
// deleted after linking, which only flags them while the program holds them.
GLuint BuildProgram() {
  auto compile = [](GLenum type, const char* text) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint vs = compile(GL_VERTEX_SHADER,
                      "uniform vec3 HAxis; uniform vec3 VAxis;\n"
                      "void main() { gl_Position = vec4(gl_Vertex.xyz + HAxis + VAxis, 1.0); }\n");
  GLuint fs = compile(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0); }\n");
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return p;
}

class ParticlesGLTest : public GLTest {
protected:
  void TearDown() override {
    SetRenderCamera(nullptr);
    GLTest::TearDown();
  }
  TCallLog log;
  TRecordingBinder binder{log};
};

TEST_F(ParticlesGLTest, NewBufferHoldsOnlyDeadSlots) {
  TGLParticles p(binder, 5);
  p.BeginUpdate(true);
  ASSERT_TRUE(p.IsMapped());
  for (int v = 0; v < 5 * TParticles::kVerticesPerSlot; ++v)
    EXPECT_EQ(p.MappedVertices()[v * TParticles::kFloatsPerVertex + 7], TParticles::kDeadMarker) << v;
  p.EndUpdate();
  EXPECT_FALSE(p.IsMapped());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticlesGLTest, AxisUniformsFollowTheCameraOrTheSystemsOwnAxes) {
  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  camera->RotateLocalZ(0.6f);
  camera->RotateLocalY(0.3f);
  scene.UpdateWorld(true);
  SetRenderCamera(camera);

  GLuint program = BuildProgram();
  glUseProgram(program);
  TGLParticles p(binder, 1);
  p.SetParticleSize(2, 3);
  auto read = [&](const char* name) {
    float v[3] = {};
    glGetUniformfv(program, glGetUniformLocation(program, name), v);
    return TVec3{v[0], v[1], v[2]};
  };
  // In billboard mode, HAxis is the camera's world X row scaled by width 2, and VAxis is its Z row
  // scaled by height 3.
  p.SetProgramParams(rcAboveWater, nullptr);
  const TMat4& w = camera->GetWorldMatrixRef();
  const TVec3 h = read("HAxis"), v = read("VAxis");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(h[i], w[0][i] * 2, 1e-6f);
    EXPECT_NEAR(v[i], w[2][i] * 3, 1e-6f);
  }
  // With billboarding off, the system's own axes are scaled instead: (0,1,0)·2 = (0,2,0) and
  // (1,0,0)·3 = (3,0,0).
  p.SetBillboard(false);
  p.SetAxes({0, 1, 0}, {1, 0, 0});
  p.SetProgramParams(rcAboveWater, nullptr);
  EXPECT_EQ(read("HAxis"), (TVec3{0, 2, 0}));
  EXPECT_EQ(read("VAxis"), (TVec3{3, 0, 0}));
  glUseProgram(0);
  glDeleteProgram(program);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticlesGLTest, DrawsTheSlotRangeWithoutDepthWrites) {
  TGLParticles p(binder, 3);
  // Half-size 0.25 gives squares 0.5 wide centred at NDC x = ±0.5, so their centres fall at pixels
  // 64 and 192.
  p.EmitSquare(-0.5f, 0, 0.25f);  // slot 0
  p.EmitSquare(0.5f, 0, 0.25f);   // slot 1
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1, 1, 1);
  // Only slot 0 falls inside the range set here.
  p.SetDrawRange(0, 1);
  p.Draw(0);
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  // The depth write mask must be on again after Draw.
  EXPECT_TRUE(depthMask);
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("renderer_particle_range");
  EXPECT_EQ(shot.At(64, 128).r, 255);  // slot 0 drawn
  EXPECT_EQ(shot.At(192, 128).r, 0);   // slot 1 outside the range
  // One 0.5×0.5 square covers 0.25 / 4 = 1/16 of the 2×2 viewport.
  EXPECT_NEAR(shot.Coverage([](const TSnapshotPixel& px) { return px.r > 128; }), 1.0 / 16, 0.01);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
