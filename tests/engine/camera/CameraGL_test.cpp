// The camera's two matrix loads against a real GL context on a hidden window. Skipped when no
// display or no GL context is available (run under xvfb-run to exercise it).
#include <SDL.h>
#include <epoxy/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "engine/scene/Camera.h"

namespace {

// Fixture that opens a hidden 64x64 window with a compatibility-profile GL context, so
// fixed-function calls such as glMatrixMode and gluPerspective work; if any stage fails, the test
// is skipped rather than failed.
class CameraGLTest : public testing::Test {
protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    // Set only after init succeeds, so TearDown quits the video subsystem only if it was started;
    // TearDown still runs after a skip in SetUp.
    videoUp_ = true;
    // These attributes take effect only if they are set before the window and context are created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("camera", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) GTEST_SKIP() << "no window: " << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    SDL_GL_MakeCurrent(window_, context_);
  }
  void TearDown() override {
    // Releases in reverse order of creation; the null checks cover a skip partway through SetUp.
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Copies the current matrix of the given stack into the TMat4's storage as 16 floats, in GL's
  // column-major order.
  static TMat4 Read(GLenum which) {
    TMat4 m;
    glGetFloatv(which, m.Data());
    return m;
  }

  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

TEST_F(CameraGLTest, LoadedProjectionMatchesTheGLPerspective) {
  // What the fixed-function stack builds for the same lens.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60.0, 4.0 / 3.0, 0.5, 2000.0);
  const TMat4 fromGLU = Read(GL_PROJECTION_MATRIX);
  // Switched back to modelview before the camera runs, so the mode check at the end shows Apply
  // leaves modelview current.
  glMatrixMode(GL_MODELVIEW);

  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  camera->SetFovY(60.0f);
  camera->SetAspect(4.0f / 3.0f);
  camera->SetNearPlane(0.5f);
  camera->SetFarPlane(2000.0f);
  camera->SetPosition(Vec3Make(3, -4, 2));
  camera->RotateLocalZ(0.3f);
  scene.UpdateWorld(true);
  camera->Apply();
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  TMat4 expected;
  Mat4CreatePerspective(60.0f, 4.0f / 3.0f, 0.5f, 2000.0f, expected);
  const TMat4 loaded = Read(GL_PROJECTION_MATRIX);
  const TMat4 view = Read(GL_MODELVIEW_MATRIX);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The loaded matrices must match the camera's bit for bit, while GLU's separately computed
      // matrix need only agree to a relative 1e-5, floored at 1.0 for small entries.
      EXPECT_EQ(loaded[r][c], expected[r][c]) << r << "," << c;
      EXPECT_EQ(loaded[r][c], camera->GetProjectionMatrix()[r][c]) << r << "," << c;
      EXPECT_NEAR(fromGLU[r][c], expected[r][c], 1e-5f * std::max(1.0f, std::fabs(expected[r][c]))) << r << "," << c;
      EXPECT_EQ(view[r][c], camera->GetViewMatrix()[r][c]) << r << "," << c;
    }
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

}  // namespace
