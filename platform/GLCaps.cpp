/*
 * Holds the process's capability flags in one function-local static and fills them by matching
 * exact names in a space-separated extension list. ReadGLCaps assigns a whole freshly parsed
 * struct, so any flag changed since the last read goes back to what the list and version offer.
 */
#include "platform/GLCaps.h"

TGLCaps& GLCaps() {
  static TGLCaps caps;
  return caps;
}

// A substring hit counts only when a space or an end of the list bounds it on both sides, so
// "GL_ARB_multisample" is not found inside "GL_ARB_multisample_ext". After a rejected hit the
// search resumes past it, and an empty name is never found.
bool HasExtension(const std::string& extensions, const std::string& name) {
  if (name.empty()) return false;
  size_t pos = 0;
  while ((pos = extensions.find(name, pos)) != std::string::npos) {
    bool startOk = pos == 0 || extensions[pos - 1] == ' ';
    size_t end = pos + name.size();
    bool endOk = end == extensions.size() || extensions[end] == ' ';
    if (startOk && endOk) return true;
    pos = end;
  }
  return false;
}

void ReadGLCaps(const std::string& ext, int glMajor) { GLCaps() = ParseGLCaps(ext, glMajor); }

TGLCaps ParseGLCaps(const std::string& ext, int glMajor) {
  TGLCaps c;
  c.ARB_vertex_buffer_object = HasExtension(ext, "GL_ARB_vertex_buffer_object");
  c.EXT_compiled_vertex_array = HasExtension(ext, "GL_EXT_compiled_vertex_array");
  c.ARB_texture_compression = HasExtension(ext, "GL_ARB_texture_compression");
  c.EXT_texture_filter_anisotropic = HasExtension(ext, "GL_EXT_texture_filter_anisotropic");
  c.ARB_render_texture = HasExtension(ext, "WGL_ARB_render_texture");
  c.EXT_framebuffer_object = HasExtension(ext, "GL_EXT_framebuffer_object");
  c.ARB_shader_objects = HasExtension(ext, "GL_ARB_shader_objects");
  c.ARB_vertex_program = HasExtension(ext, "GL_ARB_vertex_program");
  c.ARB_fragment_program = HasExtension(ext, "GL_ARB_fragment_program");
  c.ARB_multisample = HasExtension(ext, "GL_ARB_multisample");
  c.ARB_texture_float = HasExtension(ext, "GL_ARB_texture_float");
  c.ARB_texture_border_clamp = HasExtension(ext, "GL_ARB_texture_border_clamp");
  // GL 3.0 made both core: float formats must filter, vertex shaders must have texture units.
  c.FloatLinearFilter = c.ARB_texture_float && glMajor >= 3;
  // Either the GL_NV_vertex_program3 extension or GL 3 or later enables it; with glMajor 0
  // (unknown) only the extension does.
  c.VertexTextureFetch = HasExtension(ext, "GL_NV_vertex_program3") || glMajor >= 3;
  return c;
}
