// Render targets on a real GL context, both methods: the copy method is reached by switching the
// framebuffer-object flag off, as the engine's settings would.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Console.h"
#include "engine/render/TextureRenderTarget.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

// Collects every console line so a test can check for an exact log line with Logged, or check that
// nothing was logged.
struct TLogLines : IConsoleOutListener {
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

// Allows 3 steps on each channel for rounding, so a 0.5 clear read back as 127 or 128 still
// matches 128.
bool Near(const TSnapshotPixel& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
}

// A quad in normalized device coordinates (the matrices stay identities).
void FillQuad(float x0, float y0, float x1, float y1, float z, float r, float g, float b) {
  // With identity matrices the x and y coordinates are device coordinates, and z (from -1 to 1) is
  // what the depth test compares.
  glColor3f(r, g, b);
  glBegin(GL_QUADS);
  glVertex3f(x0, y0, z);
  glVertex3f(x1, y0, z);
  glVertex3f(x1, y1, z);
  glVertex3f(x0, y1, z);
  glEnd();
}

// Maps the whole texture, coordinates 0 to 1, onto the rectangle in white so texels show
// unchanged. Texturing is switched off again afterwards so later FillQuad calls draw plain colour.
void TexturedQuad(TTextureRenderTarget& target, float x0, float y0, float x1, float y1) {
  glEnable(GL_TEXTURE_2D);
  target.Bind();
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(x0, y0);
  glTexCoord2f(1, 0);
  glVertex2f(x1, y0);
  glTexCoord2f(1, 1);
  glVertex2f(x1, y1);
  glTexCoord2f(0, 1);
  glVertex2f(x0, y1);
  glEnd();
  target.Unbind();
  glDisable(GL_TEXTURE_2D);
}

GLint Integer(GLenum name) {
  // Four slots filled with -1 leave room for queries that return up to four values; only the first
  // is returned.
  GLint v[4] = {-1, -1, -1, -1};
  glGetIntegerv(name, v);
  return v[0];
}

void Viewport(GLint out[4]) { glGetIntegerv(GL_VIEWPORT, out); }

class RenderTargetGL : public GLTest {
protected:
  // The base SetUp may skip the test when there is no display, and then nothing here runs. The
  // global caps are saved before ReadGLCaps overwrites them, so TearDown can restore flags that
  // tests switch.
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    savedCaps_ = GLCaps();
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    // The skip comes after savedCaps_ is set, so TearDown still restores the caps.
    if (!GLCaps().EXT_framebuffer_object) GTEST_SKIP() << "no framebuffer objects";
    // Routing the console to log_ lets tests see the lines TTextureRenderTarget writes, such as
    // the method it chose.
    console_ = std::make_unique<TConsole>(false, "", "", false);
    console_->SetOutListener(&log_);
    // Each test has a fresh context: identity matrices, the viewport over the whole window, no
    // culling, no depth test.
  }
  // The listener is detached before the console is destroyed. The client-size source is cleared so
  // a lambda set by one test cannot size targets in the next.
  void TearDown() override {
    if (console_) console_->SetOutListener(nullptr);
    console_.reset();
    if (savedCaps_) GLCaps() = *savedCaps_;
    SetRenderTargetClientSizeSource(nullptr);
    GLTest::TearDown();
  }
  // Only targets built afterwards take the copy method; a target that already exists keeps its
  // method, as the snapshot test relies on.
  void UseCopyMethod() { GLCaps().EXT_framebuffer_object = false; }
  bool Logged(const std::string& line) const {
    for (const std::string& l : log_.lines)
      if (l == line) return true;
    return false;
  }

  std::optional<TGLCaps> savedCaps_;
  std::unique_ptr<TConsole> console_;
  TLogLines log_;
};

class RenderTargetGLLargeWindow : public RenderTargetGL {
protected:
  // A 1024 x 768 window gives the copy method a larger side than the default window does.
  void WindowSize(int& width, int& height) override {
    width = 1024;
    height = 768;
  }
};

// With fallback allowed (the last argument), RGBA32F on a framebuffer object without float
// textures drops to RGBA8. A driver may report the internal format as GL_RGBA or GL_RGBA8.
TEST_F(RenderTargetGL, FloatFormatWithoutFloatTextures) {
  GLCaps().ARB_texture_float = false;
  TTextureRenderTarget target(64, 32, false, rtfRGBA32F, false, true);
  EXPECT_EQ(target.Method(), rtmFramebuffer);
  EXPECT_EQ(target.Format(), rtfRGBA8);
  EXPECT_EQ(target.GetWidth(), 64);
  EXPECT_EQ(target.GetHeight(), 32);
  target.Bind();
  GLint internal = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
  EXPECT_TRUE(internal == GL_RGBA || internal == GL_RGBA8) << std::hex << internal;
  EXPECT_TRUE(Logged("TTextureRenderTarget: using GL_EXT_framebuffer_object"));

  // The log is cleared so the empty check below shows that the refused constructor throws before
  // it logs a method.
  log_.lines.clear();
  try {
    TTextureRenderTarget refused(64, 32, false, rtfRGBA32F, false, false);
    FAIL() << "created without float textures";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(), "Float Texture is not supported!");
  }
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(RenderTargetGLLargeWindow, CopyMethodSizeFollowsWindowAndViewport) {
  ASSERT_EQ(window_.Width(), 1024);
  ASSERT_EQ(window_.Height(), 768);
  int clientWidth = 0, clientHeight = 0;
  // With no size source set, the size is read from the current window's drawable.
  RenderTargetClientSize(clientWidth, clientHeight);
  EXPECT_EQ(clientWidth, 1024) << "the drawable of the current window";
  EXPECT_EQ(clientHeight, 768);
  UseCopyMethod();
  // The requested 256 x 256 is replaced by a side from the client size: the largest power of two
  // strictly below the smaller side, 768, is 512. No depth renderbuffer or framebuffer is made.
  TTextureRenderTarget target(256, 256, false, rtfRGBA8, true, true);
  EXPECT_EQ(target.Method(), rtmCopy);
  EXPECT_EQ(target.GetWidth(), 512);
  EXPECT_EQ(target.GetHeight(), 512);
  // Depth comes from the back buffer: nothing of its own.
  EXPECT_EQ(target.DepthRenderbufferId(), 0u);
  EXPECT_EQ(target.FramebufferId(), 0u);
  EXPECT_TRUE(Logged("TTextureRenderTarget: using simple copy method"));

  // The viewport shrinks while the window keeps its size: the next render rebuilds the target.
  glViewport(0, 0, 300, 200);
  target.BeginRender();
  GLint inside[4];
  Viewport(inside);
  target.EndRender();
  EXPECT_EQ(target.GetWidth(), 256);
  EXPECT_EQ(target.GetHeight(), 128);
  EXPECT_EQ(inside[2], 256);
  EXPECT_EQ(inside[3], 128);
  GLint after[4];
  Viewport(after);
  EXPECT_EQ(after[2], 300);
  EXPECT_EQ(after[3], 200);
  // 256 x 128 RGBA8 texels at 4 bytes each.
  EXPECT_EQ(target.ReadTexture().bytes.size(), size_t(256 * 128 * 4));

  // Another window size through the seam (the viewport is back to the whole window).
  glViewport(0, 0, 1024, 768);
  // With the viewport over the whole window again, the 800 x 600 from the source gives 512, the
  // largest power of two below 600.
  SetRenderTargetClientSizeSource([](int& w, int& h) { w = 800, h = 600; });
  TTextureRenderTarget fromSeam(256, 256, false, rtfRGB8, false, true);
  EXPECT_EQ(fromSeam.GetWidth(), 512);
  EXPECT_EQ(fromSeam.GetHeight(), 512);
}

TEST_F(RenderTargetGL, ClearColourReadBack) {
  struct Case {
    TRenderTargetFormat format;
    int width, height;
  };
  // RGB8 at 2 x 2 has rows of 6 bytes: the read must not pad them.
  const Case cases[] = {{rtfRGBA8, 16, 8}, {rtfRGBA16F, 16, 8}, {rtfRGB8, 2, 2}, {rtfRGBA32F, 4, 4}, {rtfRGB16F, 3, 5}};
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    TTextureRenderTarget target(c.width, c.height, false, c.format, true, true);
    ASSERT_EQ(target.Method(), rtmFramebuffer);
    ASSERT_EQ(target.Format(), c.format);
    EXPECT_NE(target.DepthRenderbufferId(), 0u);
    {
      // The scope starts the render and ends it when it is destroyed, so the clear lands in the
      // target and the window framebuffer is bound again after the block.
      TRenderTargetScope scope(target);
      glClearColor(colour[0], colour[1], colour[2], colour[3]);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
    TRenderTargetTexels texels = target.ReadTexture();
    // RGB base formats give 3 values a texel, the others 4; i % n picks the clear-colour channel
    // each value belongs to.
    int n = RenderTargetFormatInfo(c.format).baseFormat == GL_RGB ? 3 : 4;
    EXPECT_EQ(texels.components, n);
    EXPECT_EQ(texels.width, c.width);
    EXPECT_EQ(texels.height, c.height);
    size_t values = size_t(c.width * c.height * n);
    if (c.format == rtfRGB8 || c.format == rtfRGBA8) {
      ASSERT_EQ(texels.bytes.size(), values);
      EXPECT_TRUE(texels.floats.empty());
      for (size_t i = 0; i < values; ++i)
        ASSERT_NEAR(texels.bytes[i], colour[i % n] * 255.0f, 1.0) << "value " << i;
    } else {
      ASSERT_EQ(texels.floats.size(), values);
      EXPECT_TRUE(texels.bytes.empty());
      for (size_t i = 0; i < values; ++i) ASSERT_EQ(texels.floats[i], colour[i % n]) << "value " << i;
    }
  }
}

// Both cases run with framebuffer objects off, so the target takes the copy method and its own
// size; the count therefore comes from GetWidth and GetHeight, not from the 8 x 8 asked for. The
// tolerance of 1/255 allows one step of byte rounding.
TEST_F(RenderTargetGL, SingleChannelFormatsReadOneFloatATexel) {
  struct Case {
    bool copy;
    TRenderTargetFormat format;
    float expected;  // from the clear colour (0.5, 0.25, 0, 0.75): red for luminance, alpha for alpha
  };
  const Case cases[] = {{true, rtfLuminance32F, 0.5f}, {true, rtfAlpha32F, 0.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    GLCaps().EXT_framebuffer_object = !c.copy;
    TTextureRenderTarget target(8, 8, false, c.format, false, true);
    ASSERT_EQ(target.Format(), c.format);
    {
      TRenderTargetScope scope(target);
      glClearColor(0.5f, 0.25f, 0.0f, 0.75f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    TRenderTargetTexels texels = target.ReadTexture();
    EXPECT_EQ(texels.components, 1);
    const size_t count = size_t(target.GetWidth() * target.GetHeight());
    ASSERT_EQ(texels.floats.size(), count);
    for (float v : texels.floats) ASSERT_NEAR(v, c.expected, 1.0f / 255.0f);
  }
}

TEST_F(RenderTargetGL, WrapMode) {
  struct Case {
    bool borderClampExtension, borderClamp;
    GLint wrap;
  };
  const Case cases[] = {
      {false, true, GL_CLAMP}, {false, false, GL_CLAMP}, {true, true, GL_CLAMP_TO_BORDER}, {true, false, GL_CLAMP_TO_EDGE}};
  for (bool copy : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "copy " << copy << " extension " << c.borderClampExtension << " flag "
                                      << c.borderClamp);
      GLCaps().EXT_framebuffer_object = !copy;
      GLCaps().ARB_texture_border_clamp = c.borderClampExtension;
      TTextureRenderTarget target(16, 16, c.borderClamp, rtfRGBA8, false, true);
      target.Bind();
      GLint s = 0, t = 0, border = -1;
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BORDER, &border);
      EXPECT_EQ(s, c.wrap);
      EXPECT_EQ(t, c.wrap);
      EXPECT_EQ(border, 0);
    }
  }
}

TEST_F(RenderTargetGL, FramebufferDepthOnlyWhenAsked) {
  // A near red quad, then a far green one: with a depth buffer the red one stays in front.
  struct Case {
    bool withDepth;
    int r, g;
  };
  // The red quad at z -0.5 is drawn first. With a depth buffer, the green quad at z 0.5 fails
  // GL_LESS and red stays; without one, the depth test has nothing to compare and green overwrites
  // it. Bytes 0 and 1 are the red and green of the first texel.
  for (const Case& c : {Case{true, 255, 0}, Case{false, 0, 255}}) {
    SCOPED_TRACE(c.withDepth);
    TTextureRenderTarget target(32, 32, false, rtfRGBA8, c.withDepth, true);
    EXPECT_EQ(target.DepthRenderbufferId() != 0, c.withDepth);
    {
      TRenderTargetScope scope(target);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      FillQuad(-1, -1, 1, 1, -0.5f, 1, 0, 0);
      FillQuad(-1, -1, 1, 1, 0.5f, 0, 1, 0);
      glDisable(GL_DEPTH_TEST);
    }
    TRenderTargetTexels texels = target.ReadTexture();
    ASSERT_EQ(texels.bytes.size(), size_t(32 * 32 * 4));
    EXPECT_EQ(texels.bytes[0], c.r);
    EXPECT_EQ(texels.bytes[1], c.g);
  }
}

TEST_F(RenderTargetGL, CopyMethodLeavesAClearBackBuffer) {
  UseCopyMethod();
  // On the default 256 x 256 window the copy method takes 128, the largest power of two below 256,
  // in place of the 64 asked for.
  TTextureRenderTarget target(64, 64, false, rtfRGBA8, true, true);
  ASSERT_EQ(target.GetWidth(), 128);
  // The clear colour is set before the pass, so the back buffer is cleared to blue both inside the
  // pass and after it.
  glClearColor(0, 0, 1, 1);
  {
    TRenderTargetScope scope(target);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    FillQuad(-1, -1, 1, 1, 0.0f, 1, 0, 0);
    glDisable(GL_DEPTH_TEST);
    // What a pass may leave switched off must not keep the back buffer from being cleared.
    glDepthMask(GL_FALSE);
  }
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  // EndRender must clear depth even with the depth mask off, yet it leaves the mask as the pass
  // set it.
  EXPECT_EQ(depthMask, GL_FALSE) << "the pass's own state is kept";
  glDepthMask(GL_TRUE);

  // The drawing went into the texture...
  TRenderTargetTexels texels = target.ReadTexture();
  ASSERT_EQ(texels.bytes.size(), size_t(128 * 128 * 4));
  // Red 255 and blue 0 show that the texture holds the red quad, not the blue clear.
  EXPECT_EQ(texels.bytes[0], 255);
  EXPECT_EQ(texels.bytes[2], 0);
  // ...and the back buffer, colour and depth, is clean again for the next pass.
  TSnapshot back = TSnapshot::Read(window_.Width(), window_.Height());
  EXPECT_EQ(back.Coverage([](const TSnapshotPixel& p) { return Near(p, 0, 0, 255); }), 1.0);
  float depth = 0;
  glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  // A depth of 1.0 is the cleared value, so the back buffer's depth was cleared even though the
  // pass left depth writes off.
  EXPECT_EQ(depth, 1.0f);
}

TEST_F(RenderTargetGL, ExceptionInsideARenderReleasesTheTarget) {
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy);
    GLCaps().EXT_framebuffer_object = !copy;
    TTextureRenderTarget target(32, 32, false, rtfRGBA8, true, true);
    // Recorded before the pass, so an unchanged depth afterwards shows that whatever the render
    // pushed was popped, even though the scope was left by an exception.
    const GLint stackDepth = Integer(GL_ATTRIB_STACK_DEPTH);
    EXPECT_THROW(
        {
          TRenderTargetScope scope(target);
          throw EEngineError("drawing failed");
        },
        EEngineError);
    EXPECT_FALSE(target.Rendering());
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), stackDepth);
    GLint vp[4];
    Viewport(vp);
    EXPECT_EQ(vp[2], window_.Width());
    EXPECT_EQ(vp[3], window_.Height());
    // The target is usable afterwards.
    target.BeginRender();
    target.EndRender();
  }
}

// After Reinitialize the new ids are stored, and once the target goes out of scope none of them
// names a GL object any longer.
TEST_F(RenderTargetGL, GLObjectsLiveAsLongAsTheTarget) {
  GLuint texture = 0, framebuffer = 0, renderbuffer = 0;
  {
    TTextureRenderTarget target(32, 32, false, rtfRGBA8, true, true);
    texture = target.TextureId();
    framebuffer = target.FramebufferId();
    renderbuffer = target.DepthRenderbufferId();
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_TRUE(glIsFramebufferEXT(framebuffer));
    EXPECT_TRUE(glIsRenderbufferEXT(renderbuffer));
    // Rebuilding frees the old objects before it makes new ones.
    target.Reinitialize();
    EXPECT_NE(target.FramebufferId(), 0u);
    texture = target.TextureId();
    framebuffer = target.FramebufferId();
    renderbuffer = target.DepthRenderbufferId();
  }
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsFramebufferEXT(framebuffer));
  EXPECT_FALSE(glIsRenderbufferEXT(renderbuffer));
}

TEST_F(RenderTargetGL, IncompleteFramebufferIsAnErrorAndLeavesDrawingOnTheWindow) {
  log_.lines.clear();
  try {
    // A 0 x 0 target makes an incomplete framebuffer, so the constructor throws. The window
    // framebuffer stays bound, and the log stays empty because no method line is written for a
    // target that was not built.
    TTextureRenderTarget target(0, 0, false, rtfRGBA8, true, true);
    FAIL() << "an empty framebuffer was accepted";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message().rfind("TTextureRenderTarget.Initialize: ", 0), 0u) << e.Message();
  }
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(RenderTargetGL, SnapshotOfBothMethodsShownOnScreen) {
  // Left: a framebuffer-object target with a yellow triangle on dark blue. Right: a copy-method
  // target with a magenta square on dark green. Both drawn before the screen is.
  TTextureRenderTarget fbo(128, 128, false, rtfRGBA8, true, true);
  UseCopyMethod();
  TTextureRenderTarget copy(128, 128, false, rtfRGBA8, true, true);
  ASSERT_EQ(fbo.Method(), rtmFramebuffer);
  ASSERT_EQ(copy.Method(), rtmCopy);

  {
    TRenderTargetScope scope(fbo);
    glClearColor(0.0f, 0.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.8f, -0.8f);
    glVertex2f(0.8f, -0.8f);
    glVertex2f(0.0f, 0.8f);
    glEnd();
  }
  {
    TRenderTargetScope scope(copy);
    glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FillQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0, 1, 0, 1);
  }

  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The two quads span device x from -1 to 0 and from 0 to 1, and y from -0.5 to 0.5; on the 256 x
  // 256 window that is pixels 0 to 127 and 128 to 255, rows 64 to 191.
  TexturedQuad(fbo, -1.0f, -0.5f, 0.0f, 0.5f);
  TexturedQuad(copy, 0.0f, -0.5f, 1.0f, 0.5f);
  TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
  shot.WritePng("render_targets_framebuffer_and_copy");

  // 256 x 256 window: each target shows in a 128 x 128 square, x 0..127 and 128..255, y 64..191.
  EXPECT_TRUE(Near(shot.At(64, 100), 255, 255, 0)) << "triangle";
  EXPECT_TRUE(Near(shot.At(8, 70), 0, 0, 128)) << "framebuffer clear";
  EXPECT_TRUE(Near(shot.At(8, 185), 0, 0, 128)) << "framebuffer clear";
  EXPECT_TRUE(Near(shot.At(192, 128), 255, 0, 255)) << "square";
  EXPECT_TRUE(Near(shot.At(136, 70), 0, 128, 0)) << "copy clear";
  EXPECT_TRUE(Near(shot.At(250, 185), 0, 128, 0)) << "copy clear";
  EXPECT_TRUE(Near(shot.At(128, 20), 128, 128, 128)) << "screen";
  EXPECT_TRUE(Near(shot.At(128, 230), 128, 128, 128)) << "screen";
  // The triangle covers about 0.32 of its square, the square 0.25 of its own.
  const double yellow = shot.Coverage([](const TSnapshotPixel& p) { return Near(p, 255, 255, 0); });
  const double magenta = shot.Coverage([](const TSnapshotPixel& p) { return Near(p, 255, 0, 255); });
  EXPECT_NEAR(yellow, 0.32 * 0.25, 0.01);
  EXPECT_NEAR(magenta, 0.25 * 0.25, 0.01);
}

}  // namespace

// A pass that switches state off inside a target, under its own attribute push, gets it back at
// its pop, and the viewport comes back too, with either method.
TEST_F(RenderTargetGL, ACallersPushedStateComesBackAfterATargetPass) {
  // The caller pushes its enables before the pass and pops them after. The target must pop
  // whatever it pushed itself, so that the caller's pop restores depth test and culling switched
  // off inside the pass. The caller's viewport, 3, 4, 100, 90, must also come back after
  // EndRender, whichever method the target uses.
  for (bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy method" : "framebuffer");
    if (copy) UseCopyMethod();
    TTextureRenderTarget target(32, 32, false, rtfRGBA8, false, true);
    glViewport(3, 4, 100, 90);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glPushAttrib(GL_ENABLE_BIT);
    {
      TRenderTargetScope scope(target);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
    }
    glPopAttrib();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint v[4];
    Viewport(v);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 4);
    EXPECT_EQ(v[2], 100);
    EXPECT_EQ(v[3], 90);
  }
}
