/*
 * Builds GLSL programs from two sources, given as files or as text, and tracks the single program
 * in use. Files are read with CR LF line ends and may get #define lines after their #version line.
 * Each stage's handle lands in a member before linking, so a throw at any step leaves them for the
 * destructor to release. Use and Unuse bracket the program's use through gCurrentProgram, and each
 * uniform setter asserts the program is in use. GetCurrentAttribLocation answers the mesh
 * attribute hook from the current program or, failing that, the assembly shader.
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/FileServices.h"
#include "engine/render/AsmShader.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"

namespace {
// The program between Use and Unuse, or null; at most one at a time.
TShaderProgramObject* gCurrentProgram = nullptr;

// Message shared by the in-use assertion of every uniform setter.
const char* kSetUniformAssert = "TShaderProgramObject.SetUniform: Call \"Use\" before setting parameters! ";

std::string WithoutFolder(const std::string& path) {
  // Either separator counts: shaders/sea\ripple.vert gives ripple.vert, and a name without one is
  // returned whole.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string InfoLog(GLuint object, bool program) {
  // The reported length counts the terminating NUL; the string is cut to the characters written,
  // so a length of 42 with 41 written leaves 41.
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  std::string log(static_cast<size_t>(length), '\0');
  GLsizei written = 0;
  if (program)
    glGetProgramInfoLog(object, length, &written, log.data());
  else
    glGetShaderInfoLog(object, length, &written, log.data());
  log.resize(static_cast<size_t>(std::max(written, 0)));
  return log;
}

std::string LinkLabel(const std::string& text, bool fromFiles) {
  // Files are labelled by file name; text by its first 200 characters followed by " ...".
  if (fromFiles) return WithoutFolder(text);
  return text.substr(0, 200) + " ...";
}
}  // namespace

std::string ReadShaderSourceFile(const std::string& fileName) {
  // With file services the name is resolved through them; without, backslashes become slashes.
  std::string path = fileName;
  if (FileServices()) {
    path = FileServices()->ResolvePath(fileName);
  } else {
    std::replace(path.begin(), path.end(), '\\', '/');
  }
  std::string bytes;
  // An empty resolved path counts as not found, and the message gives the name as asked.
  if (path.empty() || !ReadWholeFile(path, bytes)) throw Exception(Format("File not found: %s", fileName.c_str()));
  // Lines end in CR LF whatever the file used.
  std::string text;
  // Room for one added CR per 16 bytes spares most regrowth.
  text.reserve(bytes.size() + bytes.size() / 16);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    // A CR before the LF is dropped and CR LF appended: a LF, b CR LF, c gives a CR LF b CR LF c
    // CR LF. A last line without LF gets one too, and an empty file gives empty text.
    size_t stop = (end > start && bytes[end - 1] == '\r') ? end - 1 : end;
    text.append(bytes, start, stop - start);
    text += "\r\n";
    start = next;
  }
  return text;
}

std::string InsertDefines(const std::string& source, const TStringArr& defines) {
  std::string block;
  // One line per define in the order given; each string is written after "#define " as it stands.
  for (const std::string& d : defines) block += "#define " + d + "\r\n";
  // "#version" must be the first directive of a GLSL source: the defines go right after it.
  size_t first = source.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && source.compare(first, 8, "#version") == 0) {
    size_t eol = source.find('\n', first);
    // A #version line with no newline gets one before the block.
    if (eol == std::string::npos) return source + "\r\n" + block;
    return source.substr(0, eol + 1) + block + source.substr(eol + 1);
  }
  // Without #version the block leads the source.
  return block + source;
}

TShaderProgramObject::~TShaderProgramObject() {
  // Destroying the current program leaves no program in use.
  if (gCurrentProgram == this) {
    glUseProgram(0);
    gCurrentProgram = nullptr;
  }
  if (vertexShader_) {
    // Shaders are detached before deletion; zero handles were never made and are skipped.
    if (program_) glDetachShader(program_, vertexShader_);
    glDeleteShader(vertexShader_);
  }
  if (fragmentShader_) {
    if (program_) glDetachShader(program_, fragmentShader_);
    glDeleteShader(fragmentShader_);
  }
  if (program_) glDeleteProgram(program_);
}

std::unique_ptr<TShaderProgramObject> TShaderProgramObject::CreateFromFiles(const std::string& vertex,
                                                                            const std::string& fragment,
                                                                            bool fromFiles) {
  auto p = std::make_unique<TShaderProgramObject>();
  // If Build throws, the unique_ptr deletes the object, whose destructor releases the handles made
  // so far.
  p->Build(vertex, fragment, fromFiles);
  return p;
}

void TShaderProgramObject::LoadWithDefines(const std::string& vertexFile, const std::string& fragmentFile,
                                           const TStringArr& defines) {
  // Both stages get the same defines.
  std::string vertex = InsertDefines(ReadShaderSourceFile(vertexFile), defines);
  std::string fragment = InsertDefines(ReadShaderSourceFile(fragmentFile), defines);
  // Built from source, but an error names the files the designer has to fix, not the text.
  vertexShader_ = CompileShader(GL_VERTEX_SHADER, vertex, WithoutFolder(vertexFile), "VertexShaderError");
  fragmentShader_ = CompileShader(GL_FRAGMENT_SHADER, fragment, WithoutFolder(fragmentFile), "FragmentShaderError");
  Link(WithoutFolder(vertexFile), WithoutFolder(fragmentFile));
}

uint32_t TShaderProgramObject::CompileShader(unsigned type, const std::string& source, const std::string& label,
                                             const char* kind) {
  GLuint shader = glCreateShader(type);
  const GLchar* text = source.c_str();
  // The explicit length makes GL read exactly the string's bytes.
  GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::string log = InfoLog(shader, false);
    // Kept so the destructor releases it, like every GL object this program made.
    (type == GL_VERTEX_SHADER ? vertexShader_ : fragmentShader_) = shader;
    throw EEngineError(Format("TShaderProgramObject: %s(%s): %s", kind, label.c_str(), log.c_str()));
  }
  return shader;
}

void TShaderProgramObject::Build(const std::string& vertex, const std::string& fragment, bool fromFiles) {
  // From text, the label passed to CompileShader is the source itself.
  std::string vertexText = fromFiles ? ReadShaderSourceFile(vertex) : vertex;
  vertexShader_ = CompileShader(GL_VERTEX_SHADER, vertexText, fromFiles ? WithoutFolder(vertex) : vertex,
                                "VertexShaderError");
  std::string fragmentText = fromFiles ? ReadShaderSourceFile(fragment) : fragment;
  fragmentShader_ = CompileShader(GL_FRAGMENT_SHADER, fragmentText, fromFiles ? WithoutFolder(fragment) : fragment,
                                  "FragmentShaderError");
  Link(LinkLabel(vertex, fromFiles), LinkLabel(fragment, fromFiles));
}

void TShaderProgramObject::Link(const std::string& vertexLabel, const std::string& fragmentLabel) {
  program_ = glCreateProgram();
  glAttachShader(program_, fragmentShader_);
  glAttachShader(program_, vertexShader_);
  // Fixed locations are bound before linking, since GL applies glBindAttribLocation at link time.
  for (const TFixedAttribLocation& a : kFixedAttribLocations) glBindAttribLocation(program_, a.location, a.name);
  glLinkProgram(program_);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  // On failure program_ stays set, so the destructor deletes it along with the shaders.
  if (!ok)
    throw EEngineError(Format("TShaderProgramObject: ShaderLinkError(%s, %s): %s", vertexLabel.c_str(),
                              fragmentLabel.c_str(), InfoLog(program_, true).c_str()));
}

void TShaderProgramObject::Use() {
  // Nesting is an assertion failure: Unuse must come before the next Use.
  if (gCurrentProgram != nullptr)
    RaiseAssertionFailed("TShaderProgramObject.Use: another program is in use", __FILE__, __LINE__);
  glUseProgram(program_);
  inUse_ = true;
  gCurrentProgram = this;
}

void TShaderProgramObject::Unuse() {
  // Unuse ends whichever program is current and clears that program's flag as well as this one's.
  if (gCurrentProgram == nullptr)
    RaiseAssertionFailed("TShaderProgramObject.Unuse: no program is in use", __FILE__, __LINE__);
  glUseProgram(0);
  gCurrentProgram->inUse_ = false;
  gCurrentProgram = nullptr;
  inUse_ = false;
}

int TShaderProgramObject::GetAttribLocation(const std::string& name) const {
  // Without a program the answer is -1, matching what GL returns for a name that is not an active
  // attribute.
  if (!program_) return -1;
  return glGetAttribLocation(program_, name.c_str());
}

int TShaderProgramObject::UniformLocation(const std::string& name) const {
  if (!program_) return -1;
  return glGetUniformLocation(program_, name.c_str());
}

// Takes the caller's line so a failed check reports the setter that was called.
void TShaderProgramObject::RequireInUse(int line) const {
  if (!inUse_) RaiseAssertionFailed(kSetUniformAssert, __FILE__, line);
}

void TShaderProgramObject::SetUniform(int location, int v) {
  RequireInUse(__LINE__);
  glUniform1i(location, v);
}
void TShaderProgramObject::SetUniform(int location, int x, int y) {
  RequireInUse(__LINE__);
  glUniform2i(location, x, y);
}
void TShaderProgramObject::SetUniform(int location, int x, int y, int z) {
  RequireInUse(__LINE__);
  glUniform3i(location, x, y, z);
}
void TShaderProgramObject::SetUniform(int location, int x, int y, int z, int w) {
  RequireInUse(__LINE__);
  glUniform4i(location, x, y, z, w);
}
void TShaderProgramObject::SetUniform(int location, float v) {
  RequireInUse(__LINE__);
  glUniform1f(location, v);
}
void TShaderProgramObject::SetUniform(int location, const TVec2& v) {
  RequireInUse(__LINE__);
  glUniform2f(location, v.x, v.y);
}
void TShaderProgramObject::SetUniform(int location, const TVec3& v) {
  RequireInUse(__LINE__);
  glUniform3f(location, v.x, v.y, v.z);
}
void TShaderProgramObject::SetUniform(int location, const TVec4& v) {
  RequireInUse(__LINE__);
  glUniform4f(location, v.x, v.y, v.z, v.w);
}
void TShaderProgramObject::SetUniformMatrix(int location, const TMat4& m) {
  RequireInUse(__LINE__);
  // Passed untransposed, as TMat4::Data lays the values out.
  glUniformMatrix4fv(location, 1, GL_FALSE, m.Data());
}
void TShaderProgramObject::SetUniformMatrixArray(int location, const TMat4* first, int count) {
  RequireInUse(__LINE__);
  // A count of 0 or less sets nothing and never reads first.
  if (count > 0) glUniformMatrix4fv(location, count, GL_FALSE, first->Data());
}

TShaderProgramObject* CurrentShaderProgram() { return gCurrentProgram; }

// Serves the mesh attribute hook: the GLSL program in use first, then the assembly shader in use,
// else -1.
int GetCurrentAttribLocation(const std::string& name) {
  if (gCurrentProgram) return gCurrentProgram->GetAttribLocation(name);
  if (TAsmShader* asmShader = CurrentAsmShader()) return asmShader->GetAttribIndex(name);
  return -1;
}
