#pragma once
// A 2D texture that passes render into: shadow maps, the water's maps, the ground height field.
//
// How drawing reaches the texture is chosen once per target, from the capability flags as the
// engine switched them (GLCaps()):
//  - framebuffer object (GL_EXT_framebuffer_object): the requested size, an optional 24-bit
//    depth renderbuffer;
//  - copy: drawing goes to the window's back buffer and EndRender copies the lower-left corner
//    into the texture. The size then follows the window, not the request: the largest power of
//    two strictly below each side of the drawable, the smaller of the two for both, shrunk
//    further to the viewport. No depth renderbuffer is made (the back buffer's depth is used).
//    EndRender clears the back buffer's colour and depth after the copy, so the next pass (and
//    the frame's main pass) never starts on a target's pixels.
// Pbuffer render textures have no counterpart on this window system: their flag never reads true
// and they are never chosen.
//
// Float formats (3 to 6) fall back to RGB8 / RGBA8 when the caller allows it: with a
// framebuffer object only when the driver lacks float textures, with the copy method always.
// Formats 7 and 8 are taken as they are.
//
// Lifecycle: construct (creates the GL objects; throws EEngineError, leaving nothing behind) ->
// [BeginRender ... EndRender]* (never nested; use TRenderTargetScope so an exception cannot leave
// the target bound) -> Bind/Unbind by readers -> destroy (frees the GL objects; with no current
// context left it only forgets them, as they went with that context).
// Main (GL) thread only; a current context is required throughout.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/resources/ITexture.h"

struct TGLCaps;

enum TRenderTargetFormat : uint8_t {
  rtfNone = 0,  // rejected
  rtfRGB8 = 1,
  rtfRGBA8 = 2,
  rtfRGB16F = 3,
  rtfRGB32F = 4,
  rtfRGBA16F = 5,
  rtfRGBA32F = 6,
  rtfAlpha32F = 7,
  rtfLuminance32F = 8,
};

enum TRenderTargetMethod : uint8_t {
  rtmCopy = 0,
  rtmPBuffer = 1,  // kept for the numbering; never chosen here
  rtmFramebuffer = 2,
};

struct TRenderTargetFormatInfo {
  unsigned internalFormat;  // GL internal format; 0 for rtfNone
  unsigned baseFormat;      // GL base format; 0 for rtfNone
  int bytesPerTexel;        // of the zeroed image the texture starts from
};

// Table lookup; codes above 8 read as rtfNone.
TRenderTargetFormatInfo RenderTargetFormatInfo(TRenderTargetFormat format);
bool IsFloatRenderTargetFormat(TRenderTargetFormat format);  // 3 to 6

// The method and the format a target gets. Throws EEngineError for rtfNone ("bad texture
// format") and for a float format on a framebuffer object without float textures when fallback
// is not allowed ("Float Texture is not supported!").
struct TRenderTargetChoice {
  TRenderTargetMethod method;
  TRenderTargetFormat format;
};
TRenderTargetChoice ChooseRenderTargetMethod(const TGLCaps& caps, TRenderTargetFormat format, bool allowFallback);

// Copy method: the square power-of-two side taken from the window's client size.
int CopyTargetSide(int clientWidth, int clientHeight);
// Copy method: a side shrunk to the viewport (largest power of two not above it) when the
// viewport is smaller; otherwise unchanged.
int ShrinkToViewport(int side, int viewportSide);
// GL wrap mode for S and T.
unsigned RenderTargetWrapMode(bool borderClamp, bool hasBorderClamp);

// Where copy-method targets read the window's client size. By default the drawable size of the
// window whose context is current (0 x 0 when there is none). Tests install their own; an empty
// function restores the default.
using TClientSizeSource = std::function<void(int& width, int& height)>;
void SetRenderTargetClientSizeSource(TClientSizeSource source);
// The client size as that source gives it (passes that scale by the window use this too).
void RenderTargetClientSize(int& width, int& height);

// Texels read back by ReadTexture, rows bottom-up. Formats 1 and 2 fill `bytes`, all others
// `floats`; `components` is the number of values per texel.
struct TRenderTargetTexels {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> bytes;
  std::vector<float> floats;
};

class TTextureRenderTarget : public TNonRefInterfacedObject, public ITexture {
public:
  // Chooses the method, applies the float fallback, creates the GL objects and logs the method
  // under "TTextureRenderTarget". borderClamp asks for GL_CLAMP_TO_BORDER where the driver has it.
  TTextureRenderTarget(int width, int height, bool borderClamp, TRenderTargetFormat format, bool withDepth,
                       bool allowFallback);
  ~TTextureRenderTarget() override;

  // Creates the GL objects for the current size rule; throws EEngineError on a framebuffer that
  // is not complete (and frees what it made). Finalize frees them; Reinitialize does both.
  void Initialize();
  void Finalize();
  void Reinitialize();

  // Makes the target the destination of drawing with the viewport (0, 0, width, height); the
  // copy method first shrinks the target when the viewport has become smaller than it.
  void BeginRender();
  // Completes the texture and restores the previous destination and viewport.
  void EndRender();
  bool Rendering() const { return rendering_; }

  // Binds the texture to GL_TEXTURE_2D on the active unit; Unbind does nothing on these methods.
  void Bind() override;
  void Unbind();
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }

  // Binds and reads the whole texture: bytes for RGB8/RGBA8 (3 or 4 a texel), floats for the
  // float formats (3 or 4 a texel) and for ALPHA32F/LUMINANCE32F (1 a texel).
  TRenderTargetTexels ReadTexture();

  TRenderTargetMethod Method() const { return method_; }
  TRenderTargetFormat Format() const { return format_; }
  bool WithDepth() const { return withDepth_; }
  bool BorderClamp() const { return borderClamp_; }
  unsigned TextureId() const { return textureId_; }
  unsigned FramebufferId() const { return framebufferId_; }
  unsigned DepthRenderbufferId() const { return depthRenderbufferId_; }

private:
  void CreateFramebuffer();

  bool withDepth_;
  TRenderTargetMethod method_;
  unsigned textureId_ = 0;
  bool borderClamp_;
  int width_, height_;
  TRenderTargetFormat format_;
  unsigned depthRenderbufferId_ = 0;
  unsigned framebufferId_ = 0;
  bool rendering_ = false;
  int savedViewport_[4] = {0, 0, 0, 0};
};

// BeginRender in the constructor, EndRender in the destructor: the target is released however
// the drawing in between ends.
class TRenderTargetScope {
public:
  explicit TRenderTargetScope(TTextureRenderTarget& target) : target_(target) { target_.BeginRender(); }
  ~TRenderTargetScope() { target_.EndRender(); }
  TRenderTargetScope(const TRenderTargetScope&) = delete;
  TRenderTargetScope& operator=(const TRenderTargetScope&) = delete;

private:
  TTextureRenderTarget& target_;
};
