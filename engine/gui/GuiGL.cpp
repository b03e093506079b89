/*
 * Scoped wrappers over the GL attribute and matrix stacks, plus an SDL check for a current
 * context. The matrix guard reselects its mode before popping.
 */
#include "engine/gui/GuiGL.h"

#include <SDL_video.h>
#include <epoxy/gl.h>

bool GuiHasGL() { return SDL_GL_GetCurrentContext() != nullptr; }

TGLAttribGuard::TGLAttribGuard(unsigned mask) { glPushAttrib(mask); }
TGLAttribGuard::~TGLAttribGuard() { glPopAttrib(); }

TGLMatrixGuard::TGLMatrixGuard(unsigned mode) : mode_(mode) {
  glMatrixMode(mode_);
  glPushMatrix();
}

TGLMatrixGuard::~TGLMatrixGuard() {
  glMatrixMode(mode_);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}
