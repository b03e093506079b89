#pragma once
// GLSL programs of the materials, the water, the shadows and the particles.
//
// A program is built once (compile vertex shader, compile fragment shader, link) and used
// between Use and Unuse. At most one GLSL program is in use at a time; the process keeps it
// in a global, so mesh code can ask for attribute locations without knowing which program
// runs (GetCurrentAttribLocation, which also serves the ARB programs of TAsmShader).
//
// Uniforms are set only while the program is in use (asserted) and keep their values
// afterwards. Matrices go to GL in the engine's memory order (row-major, row vectors)
// without transposition, so in GLSL `M * v` is the engine's `v * M`.
//
// Generic vertex attributes named in kFixedAttribLocations are bound to fixed locations
// before linking: a linker-chosen location 0 would alias the vertex position, and the mesh
// code leaves out an attribute at location 0.
//
// Main (GL) thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

using TStringArr = std::vector<std::string>;

struct TFixedAttribLocation {
  const char* name;
  int location;
};
// Locations chosen away from 0 (position) and the conventional slots meshes feed through
// fixed-function arrays on drivers that alias them (normal 2, colour 3, texture units 8, 9).
// The spray's per-vertex values take 1 to 7 in order: no program declares them beside the
// tangent set, and the spray feeds only the position and texture unit 0 through fixed arrays.
inline constexpr TFixedAttribLocation kFixedAttribLocations[] = {
    {"TSM0", 6}, {"TSM1", 7}, {"TSM2", 1}, {"Bone1", 12}, {"Bone2", 13}, {"Bone1Weight", 14},
    {"Life", 1}, {"LifeClamp", 2}, {"MaxLife", 3}, {"Frame", 4}, {"AlphaMult", 5}, {"Vstart", 6},
    {"HalfAcc", 7},
};

class TShaderProgramObject {
public:
  TShaderProgramObject() = default;
  ~TShaderProgramObject();
  TShaderProgramObject(const TShaderProgramObject&) = delete;
  TShaderProgramObject& operator=(const TShaderProgramObject&) = delete;

  // Create and Build in one; with fromFiles the strings are file names, else source texts.
  static std::unique_ptr<TShaderProgramObject> CreateFromFiles(const std::string& vertex, const std::string& fragment,
                                                               bool fromFiles);

  // Reads both files and puts "#define " + each define at the top of both sources, in array
  // order (after a leading "#version" line, which must stay first), then builds from source;
  // compile and link errors name the files (without folder), as Build does from files.
  void LoadWithDefines(const std::string& vertexFile, const std::string& fragmentFile, const TStringArr& defines);

  // Compile vertex, compile fragment, link. Errors raise EEngineError:
  //   "TShaderProgramObject: VertexShaderError(%s): %s" (file name without folder, or the
  //   whole source text; the info log), the same with FragmentShaderError, and
  //   "TShaderProgramObject: ShaderLinkError(%s, %s): %s" (file names, or the first 200
  //   characters of each source followed by " ...").
  // A file that cannot be read raises Exception("File not found: <name>").
  void Build(const std::string& vertex, const std::string& fragment, bool fromFiles);

  // Use asserts that no GLSL program is in use; Unuse that one is.
  void Use();
  void Unuse();
  bool InUse() const { return inUse_; }

  // -1 when the linked program has no such attribute.
  int GetAttribLocation(const std::string& name) const;
  // glGetUniformLocation; -1 (ignored by GL) when the program has no such uniform.
  int UniformLocation(const std::string& name) const;

  // Each asserts that this program is in use. The uniform is a name or a location.
  void SetUniform(const std::string& name, int v) { SetUniform(UniformLocation(name), v); }
  void SetUniform(int location, int v);
  void SetUniform(const std::string& name, int x, int y) { SetUniform(UniformLocation(name), x, y); }
  void SetUniform(int location, int x, int y);
  void SetUniform(const std::string& name, int x, int y, int z) { SetUniform(UniformLocation(name), x, y, z); }
  void SetUniform(int location, int x, int y, int z);
  void SetUniform(const std::string& name, int x, int y, int z, int w) { SetUniform(UniformLocation(name), x, y, z, w); }
  void SetUniform(int location, int x, int y, int z, int w);
  void SetUniform(const std::string& name, float v) { SetUniform(UniformLocation(name), v); }
  void SetUniform(int location, float v);
  void SetUniform(const std::string& name, const TVec2& v) { SetUniform(UniformLocation(name), v); }
  void SetUniform(int location, const TVec2& v);
  void SetUniform(const std::string& name, const TVec3& v) { SetUniform(UniformLocation(name), v); }
  void SetUniform(int location, const TVec3& v);
  void SetUniform(const std::string& name, const TVec4& v) { SetUniform(UniformLocation(name), v); }
  void SetUniform(int location, const TVec4& v);
  void SetUniformMatrix(const std::string& name, const TMat4& m) { SetUniformMatrix(UniformLocation(name), m); }
  void SetUniformMatrix(int location, const TMat4& m);
  void SetUniformMatrixArray(const std::string& name, const TMat4* first, int count) {
    SetUniformMatrixArray(UniformLocation(name), first, count);
  }
  void SetUniformMatrixArray(int location, const TMat4* first, int count);

  uint32_t ProgramHandle() const { return program_; }

private:
  void RequireInUse(int line) const;
  uint32_t CompileShader(unsigned type, const std::string& source, const std::string& label, const char* kind);
  void Link(const std::string& vertexLabel, const std::string& fragmentLabel);

  bool inUse_ = false;
  uint32_t program_ = 0;
  uint32_t vertexShader_ = 0;
  uint32_t fragmentShader_ = 0;
};

// The GLSL program in use, or nullptr.
TShaderProgramObject* CurrentShaderProgram();

// The attribute location in the GLSL program in use; else the registered index of the enabled
// ARB program; else -1.
int GetCurrentAttribLocation(const std::string& name);

// Uses a program for the guard's lifetime, so an exception never leaves it in use.
class TShaderProgramUse {
public:
  explicit TShaderProgramUse(TShaderProgramObject& program) : program_(program) { program_.Use(); }
  ~TShaderProgramUse() {
    if (program_.InUse()) program_.Unuse();
  }
  TShaderProgramUse(const TShaderProgramUse&) = delete;
  TShaderProgramUse& operator=(const TShaderProgramUse&) = delete;

private:
  TShaderProgramObject& program_;
};

// Helpers shared by both program kinds.
// Reads a text file as lines, each followed by CR LF. A missing or unreadable file raises
// Exception("File not found: <name>"). Names may use "\" and any letter case.
std::string ReadShaderSourceFile(const std::string& fileName);
// The source with "#define " + each define inserted at the top, after a leading "#version".
std::string InsertDefines(const std::string& source, const TStringArr& defines);
