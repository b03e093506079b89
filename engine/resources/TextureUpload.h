#pragma once
// Uploads of decoded pixels (TImageFileData) into GL textures. Main (GL) thread only.
#include "engine/resources/OpenILImage.h"

class TImageFileData;

// Raises EEngineError "<context>: no current GL context" unless one is current: a texture made
// before the engine has its context (a headless run) is refused instead of crashing in GL.
void RequireGLContext(const char* context);

// GL_TEXTURE_MAX_ANISOTROPY_EXT := min(anisotropy, limits.maxAnisotropy) on the bound texture,
// when anisotropy > 0 and anisotropic filtering is on.
void SetTextureAnisotropy(unsigned target, int anisotropy, const TTextureLimits& limits);

// Checks that image index of data can be uploaded: a size of 0 (EEngineError "<context>:
// empty image"), a pixel code without a GL format (EEngineError "<context>: pixel code N cannot
// be uploaded") or a pixel block too small for the image (EEngineError "<context>: ... outside
// the pixel block") is refused; data read from a file has ": <file>" at the end of the message.
void CheckUploadable(const char* context, const TImageFileData& data, int imageIndex);

// Uploads image index of data to target (a 2D target or a cube-map face) of the texture bound
// now: uncompressed when compression is off or the data disables it, all mipmap levels when
// the data asks for mipmaps. Call CheckUploadable first.
void UploadPixels(unsigned target, const TImageFileData& data, int imageIndex);

// Binds texture to target, sets linear filters (trilinear with mipmaps), anisotropy and repeat
// wrapping, and uploads image index. Width and height must be powers of two: EEngineError
// naming the file for data read from one, else EAssertionFailed "Texture must be 2^n X 2^n".
void UploadImageData(unsigned target, unsigned texture, const TImageFileData& data, int imageIndex,
                     const TTextureLimits& limits);
