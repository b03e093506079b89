/*
 * Wraps the ARB vertex and fragment program calls. Load or LoadFromText generates and compiles the
 * two programs. Enable turns both targets on and binds them, recording the shader in a file-level
 * pointer that CurrentAsmShader returns; Disable undoes that. Parameters and attributes are name
 * tables the caller fills. SetParameter looks a name up and writes to whichever program is bound
 * to each target.
 */
#include "engine/render/AsmShader.h"

#include <epoxy/gl.h>

#include "engine/render/ShaderProgram.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {
TAsmShader* gCurrentAsm = nullptr;

void LoadProgram(GLenum target, GLuint id, const std::string& text, const char* kind) {
  glBindProgramARB(target, id);
  glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
  GLint position = -1;
  // GL reports -1 here when the string loaded without error; any other value raises the exception.
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  if (position >= 0) {
    const GLubyte* error = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    throw EEngineError(Format("TAsmShader.Load: %s Program error (line %d): %s", kind, position,
                              error ? reinterpret_cast<const char*>(error) : ""));
  }
}
}  // namespace

bool TAsmShader::NameLess::operator()(const std::string& a, const std::string& b) const {
  return CompareText(a, b) < 0;
}

TAsmShader::~TAsmShader() {
  // Disable first, so the global pointer never refers to a destroyed shader.
  if (gCurrentAsm == this) Disable();
  // A zero id means the program was never generated. glIsProgramARB also skips names GL no longer
  // recognises.
  if (vertexProgram_ && glIsProgramARB(vertexProgram_)) glDeleteProgramsARB(1, &vertexProgram_);
  if (fragmentProgram_ && glIsProgramARB(fragmentProgram_)) glDeleteProgramsARB(1, &fragmentProgram_);
}

void TAsmShader::ReadFile(const std::string& fileName, std::string& text) { text = ReadShaderSourceFile(fileName); }

void TAsmShader::Load(const std::string& vertexFile, const std::string& fragmentFile) {
  std::string vertexText, fragmentText;
  ReadFile(vertexFile, vertexText);
  ReadFile(fragmentFile, fragmentText);
  LoadFromText(vertexText, fragmentText);
}

void TAsmShader::LoadFromText(const std::string& vertexText, const std::string& fragmentText) {
  // Each call generates fresh ids. After a parse error they stay generated and bound, and the
  // destructor still deletes them.
  glGenProgramsARB(1, &vertexProgram_);
  glGenProgramsARB(1, &fragmentProgram_);
  LoadProgram(GL_VERTEX_PROGRAM_ARB, vertexProgram_, vertexText, "Vertex");
  LoadProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram_, fragmentText, "Fragment");
}

void TAsmShader::Enable() {
  enabled_ = true;
  // The last Enable takes the global, even if another shader was enabled before.
  gCurrentAsm = this;
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  glEnable(GL_VERTEX_PROGRAM_ARB);
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexProgram_);
  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram_);
}

void TAsmShader::Disable() {
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  glDisable(GL_VERTEX_PROGRAM_ARB);
  enabled_ = false;
  // Disabling a shader that is not current still unbinds and disables both targets. It leaves the
  // global pointing at the other shader.
  if (gCurrentAsm == this) gCurrentAsm = nullptr;
}

void TAsmShader::AddParameter(const std::string& name, int32_t vertexIndex, int32_t fragmentIndex) {
  // Lookups go through NameLess, so names differing only in letter case count as duplicates.
  if (parameters_.count(name)) throw EEngineError(Format("TAsmShader.AddParameter: duplicate name \"%s\"", name.c_str()));
  parameters_.emplace(name, std::make_unique<TLoc>(vertexIndex, fragmentIndex));
}

void TAsmShader::AddAttrib(const std::string& name, int32_t index) {
  if (attributes_.count(name)) throw EEngineError(Format("TAsmShader.AddAttrib: duplicate name \"%s\"", name.c_str()));
  attributes_.emplace(name, index);
}

bool TAsmShader::FindParameter(const std::string& name, int32_t& vertexIndex, int32_t& fragmentIndex) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  vertexIndex = it->second->VertexIndex;
  fragmentIndex = it->second->FragmentIndex;
  return true;
}

void TAsmShader::SetParameter(const std::string& name, const TVec4& value) {
  int32_t vs = -1, fs = -1;
  if (!FindParameter(name, vs, fs)) return;
  const GLfloat v[4] = {value.x, value.y, value.z, value.w};
  // Local parameters land in the program currently bound to each target, so this shader must be
  // bound first, by Load or Enable.
  if (vs >= 0) glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(vs), v);
  if (fs >= 0) glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(fs), v);
}

int TAsmShader::GetAttribIndex(const std::string& name) const {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? -1 : it->second;
}

TAsmShader* CurrentAsmShader() { return gCurrentAsm; }
