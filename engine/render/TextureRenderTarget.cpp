/*
 * Gives passes a 2D texture to draw into, either through a framebuffer object with the texture as
 * colour attachment or by drawing into the window's back buffer and copying the result into the
 * texture. The constructor picks the method and format with ChooseRenderTargetMethod, then
 * Initialize sizes the target, creates the zeroed texture and, for a framebuffer object, attaches
 * it and an optional depth renderbuffer and checks that the framebuffer is complete. BeginRender
 * and EndRender bracket each pass, saving and restoring the viewport around it. Finalize releases
 * the GL objects, and Reinitialize rebuilds them at a size recomputed from the client size and
 * viewport.
 */
#include "engine/render/TextureRenderTarget.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/Console.h"
#include "engine/math/PowerOfTwo.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"

namespace {

// Indexed directly by the TRenderTargetFormat value, so the row order must follow the enum; row 0
// is the all-zero entry for rtfNone.
const TRenderTargetFormatInfo kFormats[] = {
    {0, 0, 0},
    {GL_RGB, GL_RGB, 3},
    {GL_RGBA, GL_RGBA, 4},
    {GL_RGB16F_ARB, GL_RGB, 6},
    {GL_RGB32F_ARB, GL_RGB, 12},
    {GL_RGBA16F_ARB, GL_RGBA, 8},
    {GL_RGBA32F_ARB, GL_RGBA, 16},
    {GL_ALPHA32F_ARB, GL_ALPHA, 4},
    {GL_LUMINANCE32F_ARB, GL_LUMINANCE, 4},
};

const char* const kLogCategory = "TTextureRenderTarget";

// RGB formats fall back to RGB8, RGBA formats to RGBA8.
TRenderTargetFormat ByteFormat(TRenderTargetFormat format) {
  // Any format other than the two RGB float ones maps to rtfRGBA8, so this is only meaningful for
  // codes 3 to 6: rtfRGB32F gives rtfRGB8, rtfRGBA16F gives rtfRGBA8.
  return format == rtfRGB16F || format == rtfRGB32F ? rtfRGB8 : rtfRGBA8;
}

void DefaultClientSize(int& width, int& height) {
  width = height = 0;
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &width, &height);
}

TClientSizeSource& ClientSizeSource() {
  // A function-local static, built on first use, so the default source exists before any caller
  // can replace or call it.
  static TClientSizeSource source = DefaultClientSize;
  return source;
}

void CurrentViewport(int& width, int& height) {
  // Starts zeroed so the outputs are defined even if nothing is written.
  GLint vp[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, vp);
  width = vp[2];
  height = vp[3];
}

struct TStatusName {
  GLenum status;
  const char* name;
};
const TStatusName kIncompleteStatus[] = {
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT"},
};

std::string FramebufferStatusMessage(GLenum status) {
  if (status == 0) {
    // The check itself failed: the pending GL error says why.
    const GLubyte* text = gluErrorString(glGetError());
    return text ? reinterpret_cast<const char*>(text) : std::string();
  }
  // Linear search of the incomplete statuses; GL_FRAMEBUFFER_UNSUPPORTED_EXT and any other value
  // get fixed messages.
  for (const TStatusName& s : kIncompleteStatus)
    if (s.status == status) return std::string("TTextureRenderTarget.Initialize: FBO bad status: ") + s.name;
  if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT) return "TTextureRenderTarget.Initialize: unsupported FBO format. ";
  return "TTextureRenderTarget.Initialize: unknown FBO status!";
}

}  // namespace

TRenderTargetFormatInfo RenderTargetFormatInfo(TRenderTargetFormat format) {
  // The enum is unsigned, so only the upper bound needs checking; code 9 reads row 0, whose base
  // format 0 makes ReadTexture return no texels.
  return format <= rtfLuminance32F ? kFormats[format] : kFormats[rtfNone];
}

// Alpha32F and Luminance32F are float too but fall outside this range, so they are never
// downgraded.
bool IsFloatRenderTargetFormat(TRenderTargetFormat format) { return format >= rtfRGB16F && format <= rtfRGBA32F; }

// With a framebuffer object but no float textures, rtfRGBA16F gives {rtmFramebuffer, rtfRGBA8}
// when fallback is allowed and throws when it is not. Without a framebuffer object, rtfRGB32F with
// fallback gives {rtmCopy, rtfRGB8}; without fallback the float format is kept.
TRenderTargetChoice ChooseRenderTargetMethod(const TGLCaps& caps, TRenderTargetFormat format, bool allowFallback) {
  if (format == rtfNone || format > rtfLuminance32F)
    throw EEngineError("TTextureRenderTarget.Create: bad texture format. ");
  if (caps.EXT_framebuffer_object) {
    if (IsFloatRenderTargetFormat(format) && !caps.ARB_texture_float) {
      if (!allowFallback) throw EEngineError("Float Texture is not supported!");
      format = ByteFormat(format);
    }
    return {rtmFramebuffer, format};
  }
  // The back buffer is 8 bits a channel, so a float target gains nothing from it.
  if (allowFallback && IsFloatRenderTargetFormat(format)) format = ByteFormat(format);
  return {rtmCopy, format};
}

int CopyTargetSide(int clientWidth, int clientHeight) {
  // Negative sizes are clamped to 0 first; the smaller of the two results becomes the side for
  // both width and height.
  return std::min(PowerOfTwoBelow(std::max(clientWidth, 0)), PowerOfTwoBelow(std::max(clientHeight, 0)));
}

int ShrinkToViewport(int side, int viewportSide) {
  // Only ever shrinks; a viewport at least as large leaves the side as it is.
  return viewportSide < side ? FloorPowerOfTwo(std::max(viewportSide, 0)) : side;
}

unsigned RenderTargetWrapMode(bool borderClamp, bool hasBorderClamp) {
  // Without border-clamp support the flag is ignored and GL_CLAMP is used.
  if (!hasBorderClamp) return GL_CLAMP;
  return borderClamp ? GL_CLAMP_TO_BORDER : GL_CLAMP_TO_EDGE;
}

void SetRenderTargetClientSizeSource(TClientSizeSource source) {
  // An empty function is replaced by the default, so the stored source is never empty and
  // RenderTargetClientSize can call it unchecked.
  ClientSizeSource() = source ? std::move(source) : TClientSizeSource(DefaultClientSize);
}

void RenderTargetClientSize(int& width, int& height) { ClientSizeSource()(width, height); }

TTextureRenderTarget::TTextureRenderTarget(int width, int height, bool borderClamp, TRenderTargetFormat format,
                                           bool withDepth, bool allowFallback)
    : withDepth_(withDepth), borderClamp_(borderClamp), width_(width), height_(height) {
  // Throws before any GL object exists, so a bad format leaves nothing to free.
  TRenderTargetChoice choice = ChooseRenderTargetMethod(GLCaps(), format, allowFallback);
  method_ = choice.method;
  format_ = choice.format;
  // For the copy method Initialize overwrites width_ and height_, so the requested size only
  // counts for a framebuffer object.
  Initialize();
  ConsoleLog(kLogCategory, method_ == rtmFramebuffer ? "using GL_EXT_framebuffer_object" : "using simple copy method");
}

TTextureRenderTarget::~TTextureRenderTarget() { Finalize(); }

void TTextureRenderTarget::Initialize() {
  if (method_ == rtmCopy) {
    int clientWidth = 0, clientHeight = 0;
    RenderTargetClientSize(clientWidth, clientHeight);
    // Recomputed on every Initialize, so a Reinitialize after the window changes size picks up the
    // new size.
    width_ = height_ = CopyTargetSide(clientWidth, clientHeight);
  }
  glGenTextures(1, &textureId_);
  glBindTexture(GL_TEXTURE_2D, textureId_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (method_ == rtmCopy) {
    int vpWidth = 0, vpHeight = 0;
    CurrentViewport(vpWidth, vpHeight);
    // Done before glTexImage2D so the texture is allocated at the final size.
    width_ = ShrinkToViewport(width_, vpWidth);
    height_ = ShrinkToViewport(height_, vpHeight);
  }
  GLint wrap = static_cast<GLint>(RenderTargetWrapMode(borderClamp_, GLCaps().ARB_texture_border_clamp));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

  // The texture starts zeroed. A negative size (a bad setting) allocates nothing here and ends
  // in the framebuffer check below; the copy method's sizes are never negative.
  TRenderTargetFormatInfo info = RenderTargetFormatInfo(format_);
  // Negatives clamped so the product cannot wrap to a huge size_t.
  size_t texels = size_t(std::max(width_, 0)) * size_t(std::max(height_, 0));
  std::vector<uint8_t> zeros(texels * size_t(info.bytesPerTexel));
  // Border 0: a texture border is never what a render target wants, whatever the clamp flag.
  // Rows are read tightly packed, as the buffer is sized.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), width_, height_, 0, info.baseFormat,
               GL_UNSIGNED_BYTE, zeros.data());
  glPopClientAttrib();

  if (method_ == rtmFramebuffer) {
    try {
      CreateFramebuffer();
    } catch (...) {
      // The constructor throws on, so the destructor never runs; this call is the only cleanup of
      // the texture and of the partly built framebuffer.
      Finalize();
      throw;
    }
  }
}

void TTextureRenderTarget::CreateFramebuffer() {
  glGenFramebuffersEXT(1, &framebufferId_);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferId_);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, textureId_, 0);
  if (withDepth_) {
    glGenRenderbuffersEXT(1, &depthRenderbufferId_);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthRenderbufferId_);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width_, height_);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depthRenderbufferId_);
  }
  // Drains stale errors so that when the check returns 0, the error FramebufferStatusMessage reads
  // is the one raised by the check itself.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) {
    // Left unbound on success; BeginRender binds it again for each pass.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return;
  }
  std::string message = FramebufferStatusMessage(status);
  // Drawing must not stay redirected into a framebuffer that is about to be freed.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  throw EEngineError(message);
}

void TTextureRenderTarget::Finalize() {
  // Without a current context the GL objects went with the context that owned them.
  if (SDL_GL_GetCurrentContext() == nullptr) {
    // Zeroed so a later Finalize, such as the destructor's, finds nothing to delete.
    textureId_ = framebufferId_ = depthRenderbufferId_ = 0;
    return;
  }
  // The framebuffer is bound to detach its depth and colour attachments, then unbound before
  // deletion so drawing is not left pointing at a deleted object.
  if (method_ == rtmFramebuffer && framebufferId_ != 0 && glIsFramebufferEXT(framebufferId_)) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferId_);
    if (depthRenderbufferId_ != 0 && glIsRenderbufferEXT(depthRenderbufferId_)) {
      glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
      glDeleteRenderbuffersEXT(1, &depthRenderbufferId_);
    }
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &framebufferId_);
  }
  // Cleared even on the copy method, where they were never set.
  framebufferId_ = depthRenderbufferId_ = 0;
  if (textureId_ != 0) glDeleteTextures(1, &textureId_);
  textureId_ = 0;
}

void TTextureRenderTarget::Reinitialize() {
  // The old objects are released before Initialize generates new ones; the texture's previous
  // contents are lost.
  Finalize();
  Initialize();
}

void TTextureRenderTarget::BeginRender() {
  // A nested call would overwrite savedViewport_ and lose the caller's viewport.
  ENGINE_ASSERT(!rendering_);
  if (method_ == rtmCopy) {
    int vpWidth = 0, vpHeight = 0;
    CurrentViewport(vpWidth, vpHeight);
    // The copy needs the viewport to cover the whole target; when it falls short in either
    // dimension, Initialize recomputes the size from the client size and the viewport.
    if (vpWidth < width_ || vpHeight < height_) Reinitialize();
  } else {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferId_);
  }
  // The viewport is kept by hand, not on the attribute stack: a nested push with another mask
  // makes some drivers forget, at the outer pop, what the caller changed while it was inside.
  glGetIntegerv(GL_VIEWPORT, savedViewport_);
  glViewport(0, 0, width_, height_);
  rendering_ = true;
}

void TTextureRenderTarget::EndRender() {
  ENGINE_ASSERT(rendering_);
  rendering_ = false;
  if (method_ == rtmCopy) {
    glBindTexture(GL_TEXTURE_2D, textureId_);
    // Copies width_ x height_ from the framebuffer origin into level 0 at offset (0, 0);
    // BeginRender made sure the viewport covers that area.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width_, height_);
    // The back buffer was only a scratch surface: the next pass starts on a clean one.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPopAttrib();
  } else {
    // Returns to framebuffer 0, not to whatever was bound before BeginRender.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }
  glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
}

void TTextureRenderTarget::Bind() { glBindTexture(GL_TEXTURE_2D, textureId_); }

// Deliberately empty; it pairs with Bind in ReadTexture.
void TTextureRenderTarget::Unbind() {}

TRenderTargetTexels TTextureRenderTarget::ReadTexture() {
  TRenderTargetTexels out;
  out.width = std::max(width_, 0);
  out.height = std::max(height_, 0);
  size_t texels = size_t(out.width) * size_t(out.height);
  GLenum base = RenderTargetFormatInfo(format_).baseFormat;
  // For rtfNone the sizes are filled in but components stays 0 and both buffers stay empty.
  if (base == 0) return out;
  // Alpha and luminance give 1 value per texel; for example rtfRGBA16F at 64 x 64 reads 16384
  // texels x 4 = 65536 floats.
  out.components = base == GL_RGB ? 3 : base == GL_RGBA ? 4 : 1;
  const bool bytes = format_ == rtfRGB8 || format_ == rtfRGBA8;
  if (bytes)
    out.bytes.resize(texels * size_t(out.components));
  else
    out.floats.resize(texels * size_t(out.components));
  Bind();
  // Rows are packed tightly: the buffer is sized for exactly what is read.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  // The default alignment of 4 would pad rows: an RGB8 row of width 3 is 9 bytes but would be
  // written as 12, overrunning the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (bytes)
    glGetTexImage(GL_TEXTURE_2D, 0, base, GL_UNSIGNED_BYTE, out.bytes.data());
  else
    glGetTexImage(GL_TEXTURE_2D, 0, base, GL_FLOAT, out.floats.data());
  glPopClientAttrib();
  // Does nothing, so the texture stays bound to GL_TEXTURE_2D afterwards.
  Unbind();
  return out;
}
