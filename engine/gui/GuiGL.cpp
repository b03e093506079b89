#include "engine/gui/GuiGL.h"

#include <SDL_video.h>

bool GuiHasGL() { return SDL_GL_GetCurrentContext() != nullptr; }
