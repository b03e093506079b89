/*
 * Opens and closes the hidden SDL window and GL context that GL tests draw into. Any failure in
 * Open closes whatever it had already made, so the window is either fully open or fully closed.
 * GLTest::SetUp opens it at WindowSize's size and skips the test on failure.
 */
#include "tests/support/GLTestWindow.h"

bool TGLTestWindow::Open(int width, int height, std::string* error) {
  // Closing first lets Open be called again without leaking the earlier window or context.
  Close();
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    Close();
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video");
  videoUp_ = true;
  // These attributes have to be set before SDL_CreateWindow, because the context created from the
  // window takes them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  window_ = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return fail("no window");
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) return fail("no GL context");
  SDL_GL_MakeCurrent(window_, context_);
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  return true;
}

void TGLTestWindow::Close() {
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  context_ = nullptr;
  window_ = nullptr;
  videoUp_ = false;
  width_ = height_ = 0;
}

void GLTest::SetUp() {
  int w = 0, h = 0;
  WindowSize(w, h);
  std::string error;
  if (!window_.Open(w, h, &error)) GTEST_SKIP() << error;
}
