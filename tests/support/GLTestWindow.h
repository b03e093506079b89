#pragma once
// A hidden window with a compatibility-profile GL context (depth 24, stencil 8) for tests that
// need GL. Open() is false when there is no display or no context; tests then skip
// (run them under xvfb-run to exercise them). GLTest is the fixture form.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

class TGLTestWindow {
public:
  TGLTestWindow() = default;
  ~TGLTestWindow() { Close(); }
  TGLTestWindow(const TGLTestWindow&) = delete;
  TGLTestWindow& operator=(const TGLTestWindow&) = delete;

  bool Open(int width, int height, std::string* error = nullptr);
  void Close();
  void Swap() { SDL_GL_SwapWindow(window_); }
  SDL_Window* Window() const { return window_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

private:
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Opens a 256 x 256 window in SetUp (override WindowSize for another) and skips without GL.
class GLTest : public testing::Test {
protected:
  virtual void WindowSize(int& width, int& height) { width = height = 256; }
  void SetUp() override;
  void TearDown() override { window_.Close(); }
  TGLTestWindow window_;
};
