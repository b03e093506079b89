// The render-target rules that need no GL: method and format choice, the copy method's sizes.
#include <gtest/gtest.h>

#include "engine/render/TextureRenderTarget.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"

namespace {

TGLCaps Caps(bool fbo, bool floatTextures) {
  TGLCaps caps;
  caps.EXT_framebuffer_object = fbo;
  caps.ARB_texture_float = floatTextures;
  return caps;
}

TEST(RenderTargetChoice, MethodAndFormatFollowTheCapabilities) {
  struct Case {
    bool fbo, floatTextures, allowFallback;
    TRenderTargetFormat requested;
    TRenderTargetMethod method;
    TRenderTargetFormat format;
  };
  const Case cases[] = {
      // Framebuffer objects with float textures keep every format.
      {true, true, false, rtfRGBA32F, rtmFramebuffer, rtfRGBA32F},
      {true, true, true, rtfRGB16F, rtmFramebuffer, rtfRGB16F},
      // Without float textures, float formats drop to bytes: RGB to RGB8, RGBA to RGBA8.
      {true, false, true, rtfRGB16F, rtmFramebuffer, rtfRGB8},
      {true, false, true, rtfRGB32F, rtmFramebuffer, rtfRGB8},
      {true, false, true, rtfRGBA16F, rtmFramebuffer, rtfRGBA8},
      {true, false, true, rtfRGBA32F, rtmFramebuffer, rtfRGBA8},
      // ALPHA32F and LUMINANCE32F are never replaced.
      {true, false, true, rtfAlpha32F, rtmFramebuffer, rtfAlpha32F},
      {false, true, true, rtfLuminance32F, rtmCopy, rtfLuminance32F},
      // The copy method falls back whenever it may, float textures or not...
      {false, true, true, rtfRGBA16F, rtmCopy, rtfRGBA8},
      {false, false, true, rtfRGB32F, rtmCopy, rtfRGB8},
      // ...and keeps the float format when it may not.
      {false, false, false, rtfRGBA32F, rtmCopy, rtfRGBA32F},
      {false, false, false, rtfRGB8, rtmCopy, rtfRGB8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fbo " << c.fbo << " float " << c.floatTextures << " fallback "
                                    << c.allowFallback << " format " << int(c.requested));
    TRenderTargetChoice choice = ChooseRenderTargetMethod(Caps(c.fbo, c.floatTextures), c.requested, c.allowFallback);
    EXPECT_EQ(choice.method, c.method);
    EXPECT_EQ(choice.format, c.format);
  }
}

TEST(RenderTargetChoice, PbufferFlagNeverSelectsPbuffers) {
  TGLCaps caps = Caps(false, true);
  caps.ARB_render_texture = true;
  EXPECT_EQ(ChooseRenderTargetMethod(caps, rtfRGB8, true).method, rtmCopy);
}

TEST(RenderTargetChoice, RejectedRequests) {
  auto message = [](const TGLCaps& caps, TRenderTargetFormat format, bool allowFallback) {
    try {
      ChooseRenderTargetMethod(caps, format, allowFallback);
    } catch (const EEngineError& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message(Caps(true, true), rtfNone, true), "TTextureRenderTarget.Create: bad texture format. ");
  EXPECT_EQ(message(Caps(false, false), rtfNone, true), "TTextureRenderTarget.Create: bad texture format. ");
  EXPECT_EQ(message(Caps(true, true), TRenderTargetFormat(9), true), "TTextureRenderTarget.Create: bad texture format. ");
  EXPECT_EQ(message(Caps(true, false), rtfRGBA32F, false), "Float Texture is not supported!");
  EXPECT_EQ(message(Caps(true, false), rtfRGB16F, false), "Float Texture is not supported!");
}

TEST(RenderTargetChoice, CopyMethodSideFromTheWindow) {
  struct Case {
    int width, height, side;
  };
  const Case cases[] = {
      {1024, 768, 512},  // strictly below: 1024 itself is not taken
      {800, 600, 512},   {1280, 1024, 512}, {1025, 2000, 1024}, {640, 200, 128},
      {2, 2, 1},         {1, 1, 0},         {0, 0, 0},          {-5, 300, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CopyTargetSide(c.width, c.height), c.side) << c.width << " x " << c.height;
}

TEST(RenderTargetChoice, CopyMethodShrinksToTheViewport) {
  EXPECT_EQ(ShrinkToViewport(512, 300), 256);
  EXPECT_EQ(ShrinkToViewport(512, 200), 128);
  EXPECT_EQ(ShrinkToViewport(512, 256), 256);  // a power of two is kept
  EXPECT_EQ(ShrinkToViewport(512, 512), 512);  // not smaller: unchanged
  EXPECT_EQ(ShrinkToViewport(512, 1024), 512);
  EXPECT_EQ(ShrinkToViewport(512, 0), 0);
}

}  // namespace
