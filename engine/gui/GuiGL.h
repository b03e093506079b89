#pragma once
// GL helpers of the toolkit.

// Whether a GL context is current on this thread. GUI logic runs without one (tests, start-up
// before the window); every GL call of the toolkit outside drawing is skipped then.
bool GuiHasGL();

// Push on construction, pop on destruction, so a throwing draw leaves the GL stacks as found.
class TGLAttribGuard {
public:
  explicit TGLAttribGuard(unsigned mask);
  ~TGLAttribGuard();
  TGLAttribGuard(const TGLAttribGuard&) = delete;
  TGLAttribGuard& operator=(const TGLAttribGuard&) = delete;
};

// The current matrix stack of the given mode (GL_MODELVIEW by default); the mode is restored
// to modelview after the pop.
class TGLMatrixGuard {
public:
  explicit TGLMatrixGuard(unsigned mode = 0x1700 /* GL_MODELVIEW */);
  ~TGLMatrixGuard();
  TGLMatrixGuard(const TGLMatrixGuard&) = delete;
  TGLMatrixGuard& operator=(const TGLMatrixGuard&) = delete;

private:
  unsigned mode_;
};
