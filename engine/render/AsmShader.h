#pragma once
// ARB assembly program pairs (a vertex and a fragment program), the fallback of drivers
// without GLSL and of the simple-shader setting. Named local parameters map to a local
// parameter index in each program (-1: not in that program); named vertex attributes map to
// a generic attribute index. At most one ARB pair is enabled at a time (a global).
// Main (GL) thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/math/Math.h"

// The two parameter indices of one named parameter; -1: absent from that program.
class TLoc {
public:
  TLoc(int32_t vertexIndex, int32_t fragmentIndex) : VertexIndex(vertexIndex), FragmentIndex(fragmentIndex) {}
  int32_t VertexIndex;
  int32_t FragmentIndex;
};

class TAsmShader {
public:
  TAsmShader() = default;
  ~TAsmShader();
  TAsmShader(const TAsmShader&) = delete;
  TAsmShader& operator=(const TAsmShader&) = delete;

  // The file's lines, each followed by CR LF; "File not found: <name>" when it cannot be read.
  static void ReadFile(const std::string& fileName, std::string& text);

  // Loads both programs; both stay bound to their targets afterwards, so parameters can be
  // set at once. An error raises EEngineError "TAsmShader.Load: Vertex Program error (line
  // %d): %s" (the character offset GL reports, its error text), or the Fragment form.
  void Load(const std::string& vertexFile, const std::string& fragmentFile);
  // The same from program texts.
  void LoadFromText(const std::string& vertexText, const std::string& fragmentText);

  void Enable();
  void Disable();
  bool Enabled() const { return enabled_; }

  // A name registered twice raises EEngineError.
  void AddParameter(const std::string& name, int32_t vertexIndex, int32_t fragmentIndex);
  void AddAttrib(const std::string& name, int32_t index);
  bool FindParameter(const std::string& name, int32_t& vertexIndex, int32_t& fragmentIndex) const;
  // Sets the local parameters of the programs bound to the two targets; an unregistered name
  // sets nothing.
  void SetParameter(const std::string& name, const TVec4& value);
  void SetParameter(const std::string& name, float value) { SetParameter(name, TVec4{value, 0, 0, 0}); }
  void SetParameter(const std::string& name, const TVec3& value) { SetParameter(name, Vec4FromVec3(value, 0)); }
  // The registered attribute index, or -1.
  int GetAttribIndex(const std::string& name) const;

  uint32_t VertexProgramId() const { return vertexProgram_; }
  uint32_t FragmentProgramId() const { return fragmentProgram_; }

private:
  // Names compare without letter case, as the sorted string lists of the data files do.
  struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };

  bool enabled_ = false;
  uint32_t vertexProgram_ = 0;
  uint32_t fragmentProgram_ = 0;
  std::map<std::string, std::unique_ptr<TLoc>, NameLess> parameters_;
  std::map<std::string, int32_t, NameLess> attributes_;
};

// The enabled ARB program, or nullptr.
TAsmShader* CurrentAsmShader();

// Enables an ARB program for the guard's lifetime.
class TAsmShaderEnable {
public:
  explicit TAsmShaderEnable(TAsmShader& program) : program_(program) { program_.Enable(); }
  ~TAsmShaderEnable() {
    if (program_.Enabled()) program_.Disable();
  }
  TAsmShaderEnable(const TAsmShaderEnable&) = delete;
  TAsmShaderEnable& operator=(const TAsmShaderEnable&) = delete;

private:
  TAsmShader& program_;
};
