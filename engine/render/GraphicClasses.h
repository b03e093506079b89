#pragma once
// Materials ("graphic classes"): every class of the "GraphicClasses" file, its object types
// and, per object type and render case, the program, its constant uniforms and samplers, the
// engine uniforms and maps it needs and a fixed-function state block.
//
// Loading: the manager reads the file once (engine start-up) and owns everything. A class
// runs on GLSL programs, or on the ARB alternatives of its "Alt" elements when GLSL shader
// objects are missing, "UseSimpleShaders" is set, no render-to-texture path exists, or the
// class is forced to; the choice is made per class at load time. GLSL programs are compiled
// with the engine's define lines. A class or object type whose name repeats one already
// loaded (without regard to letter case) is skipped with a warning in the log.
//
// Drawing: the geometry renderer binds one (class, object type) pair at a time for the
// render case in force (IGraphicClassBinder): BeginClass pushes the case's attribute groups,
// applies its state block, switches the engine maps on and starts the program; SetObject binds
// each item's uniforms and maps; EndClass undoes all of it, leaves no program running and
// texture unit 0 active. An exception on the way leaves nothing bound.
//
// Indices: a class index is the position in the name-sorted class list, an object-type index
// the position in its class's name-sorted list; both are fixed once loading is done.
//
// One manager per process (asserted); main (GL) thread only; every GL object belongs to the
// context current at load time.
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/AsmShader.h"
#include "engine/render/EngineShaderParams.h"
#include "engine/render/Geometry.h"
#include "engine/render/GraphicClassBinder.h"
#include "engine/render/GraphicClassStates.h"
#include "engine/render/GraphicClassesFile.h"
#include "engine/render/RenderCase.h"
#include "engine/render/ShaderProgram.h"

class TGraphicClass;
class TObjectType;
class TGraphicClassManager;

struct TMap {
  bool usedByAlternative = false;
  int32_t target = 0;   // GL texture target
  int32_t channel = 0;  // texture unit
  std::string name;
};

struct TEngineMapChannel {
  int32_t channel = 0;
  TEngineMap map = emCubeMap;
};

// What loading a case needs from its surroundings.
struct TCaseLoadContext {
  std::string shaderFolder;
  bool usesAsm = false;
  TStringArr defines;
  TEngineShaderParamManager* params = nullptr;
  std::string className, objectTypeName;
};

// One render case of one object type.
class TRenderCaseStuffs {
public:
  explicit TRenderCaseStuffs(TObjectType& owner) : owner_(&owner) {}
  ~TRenderCaseStuffs();
  TRenderCaseStuffs(const TRenderCaseStuffs&) = delete;
  TRenderCaseStuffs& operator=(const TRenderCaseStuffs&) = delete;

  void LoadFromXML(const TXMLCaseType& element, const TCaseLoadContext& context);

  bool IsOpaque() const { return states.Opaque(); }
  TObjectType& Owner() const { return *owner_; }

  std::unique_ptr<TShaderProgramObject> program;  // null in an ARB class
  TAsmShader* asmProgram = nullptr;               // owned by the object type; null: fixed function
  std::vector<TEngineMapChannel> engineMaps;
  std::vector<TMap> maps;
  std::vector<TObjUniform> objectUniforms;
  std::vector<TEngineUniform> engineUniforms;
  uint32_t displayList = 0;
  uint32_t pushMask = 0;
  TGLStateBlock states;

private:
  TObjectType* owner_;
};

class TObjectType {
public:
  TObjectType(TGraphicClass& owner, std::string name) : owner_(&owner), name_(std::move(name)) {}
  TObjectType(const TObjectType&) = delete;
  TObjectType& operator=(const TObjectType&) = delete;

  // Cases in file order (a later case of the same name replaces an earlier one), then, in an
  // ARB class, the alternatives.
  void Load(const TXMLObjectTypeType& element, TCaseLoadContext context);
  // Takes the program and attaches it to every case of the set that is defined.
  void AddAltShader(std::unique_ptr<TAsmShader> program, const std::array<bool, kRenderCaseCount>& cases);

  // False (nothing pushed) when the case is not defined.
  bool BeginDraw(TRenderCase renderCase);
  void SetObject(IGeometry* item);
  void EndDraw();

  const std::string& Name() const { return name_; }
  TGraphicClass& Owner() const { return *owner_; }
  TRenderCaseStuffs* Case(TRenderCase renderCase) const { return cases_[renderCase].get(); }
  IGeometry* CurrentObject() const { return currentObject_; }
  size_t AltShaderCount() const { return altShaders_.size(); }

private:
  // Every step of ending the pair, each tried even when an earlier one throws.
  void Unwind(TRenderCaseStuffs& c);
  bool Filtered(const TMap& map) const;

  IGeometry* currentObject_ = nullptr;
  TGraphicClass* owner_;
  std::string name_;
  std::array<std::unique_ptr<TRenderCaseStuffs>, kRenderCaseCount> cases_;
  std::vector<std::unique_ptr<TAsmShader>> altShaders_;
  TEngineShaderParamManager* params_ = nullptr;
  bool usesAsm_ = false;
  TRenderCase boundCase_ = rcAboveWater;
  bool bound_ = false;
};

class TGraphicClass {
public:
  // Loads the class from its element; usesAsm is the program choice made by the manager.
  TGraphicClass(const TXMLGraphicClassType& element, bool usesAsm, const TCaseLoadContext& context);
  TGraphicClass(const TGraphicClass&) = delete;
  TGraphicClass& operator=(const TGraphicClass&) = delete;

  // Without regard to letter case; an unknown name raises EEngineError
  // "TGraphicClass.GetObjectTypes: unknown object type name \"%s\"".
  void GetObjectTypes(const std::string& name, int& index) const;
  bool BeginDraw(int objectTypeIndex, TRenderCase renderCase);
  void SetObject(IGeometry* item);
  void EndDraw();

  const std::string& Name() const { return name_; }
  bool UsesAsm() const { return usesAsm_; }
  int ObjectTypeCount() const { return static_cast<int>(types_.size()); }
  TObjectType& ObjectType(int index) const;

private:
  std::string name_;
  std::vector<std::unique_ptr<TObjectType>> types_;  // sorted by name
  TObjectType* bound_ = nullptr;
  bool usesAsm_ = false;
};

class TGraphicClassManager : public IGraphicClassBinder {
public:
  // shaderFolder is put in front of every file name of the definition file as it is (it
  // ends with a separator); an empty definitionFile loads no classes. source gives the engine
  // parameters (null: neutral values); useSimpleShaders is "[ObjectRenderer] UseSimpleShaders".
  // Load errors propagate; nothing stays registered then.
  TGraphicClassManager(const std::string& shaderFolder, const std::string& definitionFile,
                       IEngineShaderParamSource* source = nullptr, bool useSimpleShaders = false);
  virtual ~TGraphicClassManager();
  TGraphicClassManager(const TGraphicClassManager&) = delete;
  TGraphicClassManager& operator=(const TGraphicClassManager&) = delete;

  void LoadDefinitions(const std::string& fileName);
  void LoadDefinitions(const TXMLGraphicClassesType& root);

  // Asserts that no class is bound.
  void SetRenderCase(TRenderCase renderCase);
  TRenderCase GetRenderCase() const override { return renderCase_; }

  void GetClassIndex(const std::string& className, const std::string& objectTypeName, int& classIndex,
                     int& objectTypeIndex) override;
  bool IsOpaque(TRenderCase renderCase, int classIndex, int objectTypeIndex) override;
  bool BeginClass(int classIndex, int objectTypeIndex) override;
  void EndClass() override;
  void SetObject(IGeometry* item) override;

  int GetObjectUniformCount(TRenderCase renderCase, int classIndex, int objectTypeIndex);
  TObjUniform GetObjectUniform(TRenderCase renderCase, int classIndex, int objectTypeIndex, int position);
  bool GetMapUsedByAlternative(int classIndex, int objectTypeIndex, TRenderCase renderCase, const std::string& mapName);
  int GetAttribLocation(int classIndex, int objectTypeIndex, TRenderCase renderCase, const std::string& name);
  TEngineShaderParamManager& GetEngineParams() { return *params_; }
  bool IsForcedSimple(const std::string& className) const;
  // Classes named here use ARB programs whatever the driver offers.
  void AddForcedSimple(const std::string& className) { forcedSimple_.push_back(className); }

  int ClassCount() const { return static_cast<int>(classes_.size()); }
  TGraphicClass& Class(int index) const;
  TGraphicClass* BoundClass() const { return bound_; }
  const std::string& ShaderFolder() const { return shaderFolder_; }

private:
  bool UsesAsm(const std::string& className) const;
  TRenderCaseStuffs* CaseOf(TRenderCase renderCase, int classIndex, int objectTypeIndex) const;

  std::unique_ptr<TEngineShaderParamManager> params_;
  std::vector<std::unique_ptr<TGraphicClass>> classes_;  // sorted by name
  TGraphicClass* bound_ = nullptr;
  TRenderCase renderCase_ = rcAboveWater;
  std::string shaderFolder_;
  std::vector<std::string> forcedSimple_;
  bool useSimpleShaders_ = false;
};

// The manager of the process, or nullptr.
TGraphicClassManager* GraphicClassManager();

// Binds a pair for the guard's lifetime: EndClass runs even when drawing throws.
class TGraphicClassBinding {
public:
  TGraphicClassBinding(IGraphicClassBinder& binder, int classIndex, int objectTypeIndex)
      : binder_(binder), bound_(binder.BeginClass(classIndex, objectTypeIndex)) {}
  ~TGraphicClassBinding() noexcept(false) {
    if (!bound_) return;
    // While another exception unwinds, that one is the one to report.
    if (std::uncaught_exceptions() > 0) {
      try {
        binder_.EndClass();
      } catch (...) {
      }
    } else {
      binder_.EndClass();
    }
  }
  TGraphicClassBinding(const TGraphicClassBinding&) = delete;
  TGraphicClassBinding& operator=(const TGraphicClassBinding&) = delete;
  bool Bound() const { return bound_; }

private:
  IGraphicClassBinder& binder_;
  bool bound_;
};
