#pragma once
// OpenGL capability flags, read once from the extension string of the current context.
// The engine may switch some off from "Engine.ini"; the renderer picks its paths from them.
#include <string>

struct TGLCaps {
  bool ARB_vertex_buffer_object = false;
  bool EXT_compiled_vertex_array = false;
  bool ARB_texture_compression = false;
  bool EXT_texture_filter_anisotropic = false;
  bool ARB_render_texture = false;  // pbuffer render textures; no GLX equivalent is used
  bool EXT_framebuffer_object = false;
  bool ARB_shader_objects = false;
  bool ARB_vertex_program = false;
  bool ARB_fragment_program = false;
  bool ARB_multisample = false;
  bool ARB_texture_float = false;
  bool ARB_texture_border_clamp = false;
  bool ARB_pixel_format = true;  // the window system always chooses formats by attributes here
  bool EXT_swap_control = true;
  // Not extension names: what the context's version or extensions promise together.
  bool FloatLinearFilter = false;   // 16- and 32-bit float textures filter linearly (GL 3.0)
  bool VertexTextureFetch = false;  // GLSL vertex shaders sample textures (GL 3.0, or a shader model 3 card)
};

// The flags of the process; all false until ReadGLCaps runs on a current context.
TGLCaps& GLCaps();

// True when the space-separated extension list holds exactly that name.
bool HasExtension(const std::string& extensions, const std::string& name);

// The flags an extension list offers (exact names) on a context of that major GL version (0 when
// unknown); the window-system flags keep their defaults.
TGLCaps ParseGLCaps(const std::string& extensions, int glMajor = 0);

// GLCaps() := ParseGLCaps(extensions, glMajor).
void ReadGLCaps(const std::string& extensions, int glMajor = 0);
