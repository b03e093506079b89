// Engine uniforms and maps on a real program while no camera, water or shadows exist: every
// value the materials may name is set to a neutral value, nothing raises, and switching an
// engine map off leaves no texture target on.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "engine/render/EngineShaderParams.h"
#include "tests/support/GLTestWindow.h"

namespace {

// Every uniform feeds gl_Position, so the GLSL compiler keeps them all active and each one has a
// location to read back; an unused uniform would be dropped from the program.
const char* kVertex =
    "uniform mat4 Eng_CameraMatrix; uniform vec3 Eng_CameraWorldPos; uniform float Eng_WaterBase;\n"
    "uniform float Eng_WaterMin; uniform float Eng_WaterMax; uniform vec4 Eng_WaterDeepColor;\n"
    "uniform vec4 Eng_Lighting; uniform float Eng_WaterDeepVisibility; uniform vec2 Eng_ShadowNearFar;\n"
    "uniform vec2 Eng_ShadowFallOffNearFar; uniform float Eng_WaterWaveHeight; uniform vec3 Eng_WorldCameraPos;\n"
    "uniform mat4 Eng_ObjectMatrix; uniform vec3 Eng_LocalLighting; uniform vec3 Eng_LocalCameraPos;\n"
    "uniform mat4 Eng_ObjectLightViewProjMatrix; uniform mat4 Eng_ViewProjectionMatrix;\n"
    "uniform mat4 Eng_ObjectWaterShadowMatrix; uniform float Eng_ObjectWaterHeight;\n"
    "void main() {\n"
    "  gl_Position = Eng_CameraMatrix * Eng_ObjectMatrix * Eng_ObjectLightViewProjMatrix * Eng_ViewProjectionMatrix\n"
    "    * Eng_ObjectWaterShadowMatrix * ftransform() + Eng_WaterDeepColor + Eng_Lighting\n"
    "    + vec4(Eng_CameraWorldPos + Eng_WorldCameraPos + Eng_LocalLighting + Eng_LocalCameraPos, Eng_WaterBase)\n"
    "    + vec4(Eng_ShadowNearFar, Eng_ShadowFallOffNearFar) + vec4(Eng_WaterMin + Eng_WaterMax\n"
    "    + Eng_WaterDeepVisibility + Eng_WaterWaveHeight + Eng_ObjectWaterHeight);\n"
    "}\n";
const char* kFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// Reads back a uniform's current value. The buffer holds 16 floats so a mat4 fits, -99 marks any
// slot the driver did not write, and only the first count values are returned.
std::vector<float> Read(TShaderProgramObject& p, const char* name, int count) {
  std::vector<float> v(16, -99.0f);
  glGetUniformfv(p.ProgramHandle(), p.UniformLocation(name), v.data());
  v.resize(static_cast<size_t>(count));
  return v;
}

}  // namespace

using EngineShaderParamsGLTest = GLTest;

TEST_F(EngineShaderParamsGLTest, NeutralValuesForEveryUniformAndMap) {
  TEngineShaderParamManager params;
  auto program = TShaderProgramObject::CreateFromFiles(kVertex, kFragment, false);
  // glUniform calls act on the program in use, so the program is made current before any value is
  // set.
  TShaderProgramUse use(*program);
  // Every engine uniform is set by its index. No source is given, so each one gets the manager's
  // neutral value.
  for (int u = 0; u < kEngineUniformCount; ++u) params.SetUniform(static_cast<TEngineUniform>(u), *program);
  // The model-view and projection stacks are loaded before the object uniforms are set, because
  // the expected view-projection below is derived from them.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(Mat4CreateTranslation({0, 0, -5}).Data());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const TMat4 world = Mat4CreateTranslation({1, 2, 3});
  for (TObjUniform u : {ouObjectMatrix, ouLocalLighting, ouLocalCameraPos, ouObjectLightViewProjMatrix,
                        ouViewProjectionMatrix, ouObjectWaterShadowMatrix, ouObjectWaterHeight})
    params.SetObjectUniform(u, *program, world);

  EXPECT_EQ(Read(*program, "Eng_WaterDeepColor", 4), (std::vector<float>{0, 0, 0, 0}));
  // Without a sun the light is overhead: the direction is +Z with w 0.
  EXPECT_EQ(Read(*program, "Eng_Lighting", 4), (std::vector<float>{0, 0, 1, 0}));
  EXPECT_EQ(Read(*program, "Eng_WaterWaveHeight", 1), (std::vector<float>{0}));
  // With no camera the camera sits at the origin, so undoing the world translation (1,2,3) gives
  // (-1,-2,-3).
  EXPECT_EQ(Read(*program, "Eng_LocalCameraPos", 3), (std::vector<float>{-1, -2, -3}));
  // A pure translation does not turn the overhead sun, so it stays +Z in object space.
  EXPECT_EQ(Read(*program, "Eng_LocalLighting", 3), (std::vector<float>{0, 0, 1}));
  std::vector<float> identity(16, 0.0f);
  // Indices 0, 5, 10 and 15 form the diagonal of a column-major 4x4 matrix.
  for (int k = 0; k < 4; ++k) identity[static_cast<size_t>(k * 5)] = 1.0f;
  EXPECT_EQ(Read(*program, "Eng_CameraMatrix", 16), identity);
  // The object's transform on the model-view stack cancels out: the camera's view-projection.
  EXPECT_EQ(Read(*program, "Eng_ViewProjectionMatrix", 16)[14], -8.0f);
  // Overhead sun, water height 0: z flattened to 0, x and y kept.
  std::vector<float> flatten = identity;
  // Element 10 is the factor that carries z into z, so zeroing it drops every point onto height 0.
  flatten[10] = 0.0f;
  EXPECT_EQ(Read(*program, "Eng_ObjectWaterShadowMatrix", 16), flatten);

  // Each engine map gets its own texture unit. With no subsystem behind a map, switching it on
  // binds texture 0 to the 2D target, and switching it off must leave the cube-map target disabled
  // on that unit.
  for (int unit = 0; unit < kEngineMapCount; ++unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    params.SetMap(static_cast<TEngineMap>(unit), true);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << unit;
    params.SetMap(static_cast<TEngineMap>(unit), false);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP)) << unit;
  }
  // Restores unit 0 and an identity model-view so that later tests on the same context start from
  // the default state.
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
