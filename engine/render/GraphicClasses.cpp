/*
 * Loads the graphic classes and binds one (class, object type, render case) at a time for drawing.
 * The manager reads each class into a TGraphicClass, which loads its object types; each
 * TObjectType holds up to one TRenderCaseStuffs per render case with its program, maps, uniforms
 * and compiled state list. Drawing runs manager BeginClass, class BeginDraw, object type
 * BeginDraw, then SetObject per item and EndClass down the same chain; each level keeps a bound
 * pointer or flag that is cleared even when a step throws. Class and object-type lists stay sorted
 * without regard to letter case, and lookups binary-search them.
 */
#include "engine/render/GraphicClasses.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "core/Console.h"
#include "platform/Assert.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/GLCaps.h"
#include "platform/TextCase.h"

namespace {
// Set by the constructor before loading and cleared on load failure or by the destructor of the
// registered manager.
TGraphicClassManager* gManager = nullptr;

// Position of name in a list sorted without regard to letter case.
template <class T>
typename std::vector<std::unique_ptr<T>>::const_iterator FindSorted(const std::vector<std::unique_ptr<T>>& list,
                                                                     const std::string& name) {
  // lower_bound gives the insertion point when the name is missing; it is only correct while the
  // list stays sorted by CompareText, which inserting at this position keeps.
  return std::lower_bound(list.begin(), list.end(), name, [](const std::unique_ptr<T>& item, const std::string& n) {
    return CompareText(item->Name(), n) < 0;
  });
}

template <class T>
bool Found(const std::vector<std::unique_ptr<T>>& list, typename std::vector<std::unique_ptr<T>>::const_iterator it,
           const std::string& name) {
  // lower_bound returns the first name not less than the key, which may be a greater name or end,
  // so an equal-text check is still needed.
  return it != list.end() && SameText((*it)->Name(), name);
}

void SetConstantUniform(TShaderProgramObject& p, const TUniformValue& u) {
  if (u.isFloat) {
    // count picks the uniform width: 1 float, 2 TVec2, 3 TVec3, anything else TVec4; LoadFromXML
    // rejects count 0 before this is called.
    switch (u.count) {
      case 1: p.SetUniform(u.name, u.f[0]); break;
      case 2: p.SetUniform(u.name, TVec2{u.f[0], u.f[1]}); break;
      case 3: p.SetUniform(u.name, TVec3{u.f[0], u.f[1], u.f[2]}); break;
      default: p.SetUniform(u.name, TVec4{u.f[0], u.f[1], u.f[2], u.f[3]}); break;
    }
  } else {
    switch (u.count) {
      case 1: p.SetUniform(u.name, u.i[0]); break;
      case 2: p.SetUniform(u.name, u.i[0], u.i[1]); break;
      case 3: p.SetUniform(u.name, u.i[0], u.i[1], u.i[2]); break;
      default: p.SetUniform(u.name, u.i[0], u.i[1], u.i[2], u.i[3]); break;
    }
  }
}

// Runs step; the first exception of a sequence of cleanup steps is kept for later.
template <class F>
void Attempt(std::exception_ptr& first, F&& step) {
  // Swallows later failures so every cleanup step still runs; the caller rethrows the kept one at
  // the end.
  try {
    step();
  } catch (...) {
    if (!first) first = std::current_exception();
  }
}
}  // namespace

// ---- TRenderCaseStuffs ------------------------------------------------------------------------

TRenderCaseStuffs::~TRenderCaseStuffs() {
  // A display list of 0 means glGenLists gave none, so there is nothing to delete.
  if (displayList) glDeleteLists(displayList, 1);
}

// For GLSL all uniforms are read and checked before the program is compiled, then constants and
// samplers are set on it; an ARB case only records its maps, and its program is attached later by
// AddAltShader.
void TRenderCaseStuffs::LoadFromXML(const TXMLCaseType& element, const TCaseLoadContext& ctx) {
  const std::string caseName = element.Name();
  if (!ctx.usesAsm) {
    std::vector<TUniformValue> uniforms;
    for (const TXMLUniformfType& u : element.Uniformf()) uniforms.push_back(ReadUniformComponents(u.Node(), true));
    for (const TXMLUniformiType& u : element.Uniformi()) uniforms.push_back(ReadUniformComponents(u.Node(), false));
    // A uniform with no component would otherwise be sent as a four-component zero vector.
    for (const TUniformValue& u : uniforms)
      if (u.count == 0)
        throw EEngineError(Format(
            "TRenderCaseStuffs.LoadFromXML: uniform \"%s\" has no component (class \"%s\", object type \"%s\", "
            "case \"%s\")",
            u.name.c_str(), ctx.className.c_str(), ctx.objectTypeName.c_str(), caseName.c_str()));
    program = std::make_unique<TShaderProgramObject>();
    program->LoadWithDefines(ctx.shaderFolder + element.VertexShaderFilename(),
                             ctx.shaderFolder + element.FragmentShaderFilename(), ctx.defines);
    // The constant and sampler values below are set while use is alive.
    TShaderProgramUse use(*program);
    for (const TUniformValue& u : uniforms) SetConstantUniform(*program, u);
    for (const TXMLMapType& m : element.Map()) {
      maps.push_back({m.UsedByAlternative(), static_cast<int32_t>(StrToGLTextureTarget(m.MapType())), m.Channel(),
                      m.Name()});
      // The sampler reads the map's texture unit.
      program->SetUniform(maps.back().name, maps.back().channel);
    }
    for (const TXMLEngineMapType& m : element.EngineMap()) {
      const std::string name = m.Name();
      engineMaps.push_back({m.Channel(), StrToEngineMap(name)});
      // The engine map's sampler is named "Eng_" followed by the map's name from the file and
      // reads the map's texture unit.
      program->SetUniform("Eng_" + name, engineMaps.back().channel);
    }
  } else {
    // No program exists yet in an ARB case, so no samplers are set.
    for (const TXMLMapType& m : element.Map())
      maps.push_back({m.UsedByAlternative(), static_cast<int32_t>(StrToGLTextureTarget(m.MapType())), m.Channel(),
                      m.Name()});
    for (const TXMLEngineMapType& m : element.EngineMap()) engineMaps.push_back({m.Channel(), StrToEngineMap(m.Name())});
  }
  if (!ctx.usesAsm) {
    // Engine and object uniforms are read only for GLSL; an ARB case keeps both lists empty.
    for (const std::string& text : element.EngineUniform()) engineUniforms.push_back(StrToEngineUniform(text));
    for (const std::string& text : element.ObjectUniform()) {
      const TObjUniform u = StrToObjUniform(text);
      // Nothing sets these: a case that lists one would fail at its first draw, so it fails here.
      if (u == ouObjectGameMatAnim || u == ouObjectGameMatAlpha)
        throw EEngineError(Format(
            "TRenderCaseStuffs.LoadFromXML: object uniform \"%s\" has no value to set (class \"%s\", object type "
            "\"%s\", case \"%s\")",
            text.c_str(), ctx.className.c_str(), ctx.objectTypeName.c_str(), caseName.c_str()));
      objectUniforms.push_back(u);
    }
  }
  // States and the push mask are built for both program kinds.
  states = ReadGLStates(element.GLStates());
  pushMask = PushAttribMask(states, !maps.empty(), !engineMaps.empty());
  // When glGenLists returns 0 the case keeps its mask but BeginDraw applies no state block.
  displayList = glGenLists(1);
  if (displayList) {
    glNewList(displayList, GL_COMPILE);
    ApplyGLStateBlock(states);
    glEndList();
  }
}

// ---- TObjectType ------------------------------------------------------------------------------

void TObjectType::Load(const TXMLObjectTypeType& element, TCaseLoadContext ctx) {
  // The context came by value, so the object-type name set here does not reach the class's copy.
  usesAsm_ = ctx.usesAsm;
  params_ = ctx.params;
  ctx.objectTypeName = name_;
  for (const TXMLCaseType& e : element.Case()) {
    const TRenderCase rc = StrToRenderCase(e.Name());
    auto stuffs = std::make_unique<TRenderCaseStuffs>(*this);
    stuffs->LoadFromXML(e, ctx);
    // A later case of the same render case replaces the earlier one, whose destructor deletes its
    // display list.
    cases_[rc] = std::move(stuffs);
  }
  // GLSL object types ignore their Alt elements.
  if (!usesAsm_) return;
  for (const TXMLAltType& alt : element.Alt()) {
    auto shader = std::make_unique<TAsmShader>();
    shader->Load(ctx.shaderFolder + alt.AsmVertexShaderFilename(), ctx.shaderFolder + alt.AsmFragmentShaderFilename());
    for (const TXMLParameterType& p : alt.Parameter()) {
      const std::string name = p.Name();
      shader->AddParameter(name, p.IndexVS(), p.IndexFS());
      shader->SetParameter(name, TVec4{p.X(), p.Y(), p.Z(), p.W()});
    }
    // The loaded programs stay bound only for the parameters above.
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    // Attribute indices are recorded for GetAttribLocation in ARB classes.
    for (const TXMLVeretxAttribType& a : alt.VertexAttrib()) shader->AddAttrib(a.Name(), a.Index());
    // All cases start unset; each case name listed by the Alt marks one case to receive this
    // program.
    std::array<bool, kRenderCaseCount> set{};
    for (const std::string& text : alt.Case()) set[StrToRenderCase(text)] = true;
    AddAltShader(std::move(shader), set);
  }
}

// Only cases already loaded get the pointer, so Load adds alternatives after the cases; the
// program itself stays owned by altShaders_ even when no case takes it.
void TObjectType::AddAltShader(std::unique_ptr<TAsmShader> program, const std::array<bool, kRenderCaseCount>& set) {
  for (int rc = 0; rc < kRenderCaseCount; ++rc)
    if (set[rc] && cases_[rc]) cases_[rc]->asmProgram = program.get();
  altShaders_.push_back(std::move(program));
}

// A GLSL class binds every map; an ARB class binds only maps marked as used by the alternative.
bool TObjectType::Filtered(const TMap& map) const { return !usesAsm_ || map.usedByAlternative; }

// The attribute groups are pushed before any state changes so that Unwind's glPopAttrib restores
// them; boundCase_ and bound_ are set before the try so Unwind and SetObject see the case.
bool TObjectType::BeginDraw(TRenderCase renderCase) {
  TRenderCaseStuffs* c = cases_[renderCase].get();
  if (!c) return false;
  glPushAttrib(c->pushMask);
  if (c->displayList) glCallList(c->displayList);
  boundCase_ = renderCase;
  bound_ = true;
  try {
    // An ARB case with no program draws with fixed function and enables nothing.
    if (usesAsm_) {
      if (c->asmProgram) c->asmProgram->Enable();
    } else {
      for (const TEngineMapChannel& m : c->engineMaps) {
        // Each engine map is switched on with its own unit active.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m.channel));
        params_->SetMap(m.map, true);
      }
      // A GLSL case always has a program, created by LoadFromXML.
      c->program->Use();
    }
  } catch (...) {
    Unwind(*c);
    throw;
  }
  return true;
}

// Without a bound case this does nothing; otherwise the previous item is released first, then the
// new one gets its uniforms and maps.
void TObjectType::SetObject(IGeometry* item) {
  TRenderCaseStuffs* c = bound_ ? cases_[boundCase_].get() : nullptr;
  if (!c) return;
  if (IGeometry* old = currentObject_) {
    // The item counts as released whatever its callbacks do.
    currentObject_ = nullptr;
    if (usesAsm_) old->ResetAsmParams(boundCase_);
    for (const TMap& m : c->maps) {
      if (!Filtered(m)) continue;
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m.channel));
      glDisable(static_cast<GLenum>(m.target));
      // enable false asks the item to release the map on this unit.
      bool enable = false;
      old->BindMap(boundCase_, m.name, enable);
    }
  }
  if (!item) return;
  currentObject_ = item;
  if (usesAsm_) {
    item->SetAsmParams(boundCase_, c->asmProgram);
  } else {
    // Engine uniforms are sent again for every item, before the item's own program parameters.
    for (TEngineUniform u : c->engineUniforms) params_->SetUniform(u, *c->program);
    item->SetProgramParams(boundCase_, c->program.get());
  }
  for (const TMap& m : c->maps) {
    if (!Filtered(m)) continue;
    const GLenum target = static_cast<GLenum>(m.target);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m.channel));
    // The item may clear enable to decline the map; the unit's binding is then reset to 0 and its
    // target disabled so no texture of an earlier item shows.
    bool enable = true;
    item->BindMap(boundCase_, m.name, enable);
    if (enable) {
      glEnable(target);
    } else {
      glBindTexture(target, 0);
      glDisable(target);
    }
  }
}

// Without a bound case this does nothing; releasing the item and unwinding are both attempted and
// the first failure is rethrown.
void TObjectType::EndDraw() {
  if (!bound_) return;
  TRenderCaseStuffs* c = cases_[boundCase_].get();
  std::exception_ptr first;
  Attempt(first, [&] { SetObject(nullptr); });
  // No item stays recorded whichever step threw.
  currentObject_ = nullptr;
  Attempt(first, [&] { Unwind(*c); });
  if (first) std::rethrow_exception(first);
}

// Stops the program and switches the engine maps off, then pops the attribute groups BeginDraw
// pushed and makes unit 0 active; bound_ is cleared even after a failing step.
void TObjectType::Unwind(TRenderCaseStuffs& c) {
  std::exception_ptr first;
  if (usesAsm_) {
    if (c.asmProgram && c.asmProgram->Enabled()) Attempt(first, [&] { c.asmProgram->Disable(); });
  } else {
    if (c.program && c.program->InUse()) Attempt(first, [&] { c.program->Unuse(); });
    for (const TEngineMapChannel& m : c.engineMaps) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(m.channel));
      Attempt(first, [&] { params_->SetMap(m.map, false); });
    }
  }
  glPopAttrib();
  glActiveTexture(GL_TEXTURE0);
  bound_ = false;
  if (first) std::rethrow_exception(first);
}

// ---- TGraphicClass ----------------------------------------------------------------------------

TGraphicClass::TGraphicClass(const TXMLGraphicClassType& element, bool usesAsm, const TCaseLoadContext& context)
    : name_(element.Name()), usesAsm_(usesAsm) {
  // Each class gets its own copy with its name and program choice.
  TCaseLoadContext ctx = context;
  ctx.usesAsm = usesAsm;
  ctx.className = name_;
  for (const TXMLObjectTypeType& e : element.ObjectType()) {
    const std::string name = e.Name();
    // Example: types "b" then "a" load in the order a, b, so "B" has index 1; a type whose Load
    // throws is never inserted.
    auto pos = FindSorted(types_, name);
    if (Found(types_, pos, name)) {
      ConsoleLog("GraphicClasses",
                 Format("Duplicate object type \"%s\" of class \"%s\" ignored", name.c_str(), name_.c_str()));
      continue;
    }
    auto type = std::make_unique<TObjectType>(*this, name);
    type->Load(e, ctx);
    types_.insert(pos, std::move(type));
  }
}

void TGraphicClass::GetObjectTypes(const std::string& name, int& index) const {
  auto pos = FindSorted(types_, name);
  if (!Found(types_, pos, name))
    throw EEngineError(Format("TGraphicClass.GetObjectTypes: unknown object type name \"%s\"", name.c_str()));
  // The index is the position in the sorted list.
  index = static_cast<int>(pos - types_.begin());
}

TObjectType& TGraphicClass::ObjectType(int index) const {
  RangeCheck(index >= 0 && index < ObjectTypeCount());
  return *types_[static_cast<size_t>(index)];
}

// Asserts nothing is bound; bound_ is set first so SetObject and EndDraw reach the object type,
// and cleared again when its BeginDraw throws.
bool TGraphicClass::BeginDraw(int objectTypeIndex, TRenderCase renderCase) {
  if (bound_) RaiseAssertionFailed("TGraphicClass.BeginDraw: an object type is bound", __FILE__, __LINE__);
  bound_ = &ObjectType(objectTypeIndex);
  try {
    return bound_->BeginDraw(renderCase);
  } catch (...) {
    bound_ = nullptr;
    throw;
  }
}

void TGraphicClass::SetObject(IGeometry* item) {
  if (!bound_) RaiseAssertionFailed("TGraphicClass.SetObject: no object type is bound", __FILE__, __LINE__);
  bound_->SetObject(item);
}

void TGraphicClass::EndDraw() {
  if (!bound_) RaiseAssertionFailed("TGraphicClass.EndDraw: no object type is bound", __FILE__, __LINE__);
  // bound_ is cleared before EndDraw runs, so the class is unbound even when it throws.
  std::exchange(bound_, nullptr)->EndDraw();
}

// ---- TGraphicClassManager ---------------------------------------------------------------------

TGraphicClassManager::TGraphicClassManager(const std::string& shaderFolder, const std::string& definitionFile,
                                           IEngineShaderParamSource* source, bool useSimpleShaders)
    : shaderFolder_(shaderFolder), useSimpleShaders_(useSimpleShaders) {
  // Only one manager may exist at a time.
  if (gManager != nullptr)
    RaiseAssertionFailed("TGraphicClassManager: a manager exists already", __FILE__, __LINE__);
  params_ = std::make_unique<TEngineShaderParamManager>(source);
  TStringArr defines;
  params_->GetDefines(defines);
  std::string joined;
  // Example: defines A and B log as "A; B".
  for (const std::string& d : defines) joined += (joined.empty() ? "" : "; ") + d;
  ConsoleLog("EngineShaderParameters", "Starting, defines: " + joined);
  // Registered before loading; a load failure drops the classes and the registration.
  gManager = this;
  try {
    if (!definitionFile.empty()) LoadDefinitions(definitionFile);
  } catch (...) {
    classes_.clear();
    gManager = nullptr;
    throw;
  }
}

TGraphicClassManager::~TGraphicClassManager() {
  classes_.clear();
  // Only the registered manager clears the global.
  if (gManager == this) gManager = nullptr;
}

void TGraphicClassManager::LoadDefinitions(const std::string& fileName) {
  TGraphicClassesDocument doc = LoadGraphicClassesDocument(fileName);
  // Class, map and state names and the shaders all come from this file: its errors name it.
  NamingFile(doc.document->FileName(), [&] { LoadDefinitions(doc.root); });
}

// One context serves every class; the defines are fetched once and compiled into every GLSL
// program.
void TGraphicClassManager::LoadDefinitions(const TXMLGraphicClassesType& root) {
  TCaseLoadContext ctx;
  ctx.shaderFolder = shaderFolder_;
  ctx.params = params_.get();
  params_->GetDefines(ctx.defines);
  for (const TXMLGraphicClassType& e : root.GraphicClass()) {
    const std::string name = e.Name();
    auto pos = FindSorted(classes_, name);
    if (Found(classes_, pos, name)) {
      ConsoleLog("GraphicClasses", Format("Duplicate graphic class \"%s\" ignored", name.c_str()));
      continue;
    }
    // The program kind is chosen per class before the class is built.
    const bool usesAsm = UsesAsm(name);
    auto cls = std::make_unique<TGraphicClass>(e, usesAsm, ctx);
    ConsoleLog("GraphicClasses", Format("Class \"%s\": %d object types, %s", name.c_str(), cls->ObjectTypeCount(),
                                        usesAsm ? "ARB programs" : "GLSL"));
    classes_.insert(pos, std::move(cls));
  }
}

// ARB programs are used when the class is forced, GLSL shader objects are missing, simple shaders
// are requested, or neither render-to-texture path exists.
bool TGraphicClassManager::UsesAsm(const std::string& className) const {
  const TGLCaps& caps = GLCaps();
  return IsForcedSimple(className) || !caps.ARB_shader_objects || useSimpleShaders_ ||
         (!caps.ARB_render_texture && !caps.EXT_framebuffer_object);
}

bool TGraphicClassManager::IsForcedSimple(const std::string& className) const {
  // Names added by AddForcedSimple match without regard to letter case.
  return std::any_of(forcedSimple_.begin(), forcedSimple_.end(),
                     [&](const std::string& n) { return SameText(n, className); });
}

void TGraphicClassManager::SetRenderCase(TRenderCase renderCase) {
  // The case can change only between bindings, since BeginClass reads it.
  if (bound_) RaiseAssertionFailed("TGraphicClassManager.SetRenderCase: a class is bound", __FILE__, __LINE__);
  renderCase_ = renderCase;
}

TGraphicClass& TGraphicClassManager::Class(int index) const {
  RangeCheck(index >= 0 && index < ClassCount());
  return *classes_[static_cast<size_t>(index)];
}

void TGraphicClassManager::GetClassIndex(const std::string& className, const std::string& objectTypeName,
                                         int& classIndex, int& objectTypeIndex) {
  // An unknown class writes neither index; objectTypeIndex is written only when its type is found,
  // and classIndex after that.
  auto pos = FindSorted(classes_, className);
  if (!Found(classes_, pos, className))
    throw EEngineError(Format("TGraphicClassManager.GetClassIndex: unknown cls name \"%s\"", className.c_str()));
  (*pos)->GetObjectTypes(objectTypeName, objectTypeIndex);
  classIndex = static_cast<int>(pos - classes_.begin());
}

TRenderCaseStuffs* TGraphicClassManager::CaseOf(TRenderCase renderCase, int classIndex, int objectTypeIndex) const {
  // CaseOf checks the render case range before the class and object type are looked up.
  RangeCheck(renderCase < kRenderCaseCount);
  return Class(classIndex).ObjectType(objectTypeIndex).Case(renderCase);
}

bool TGraphicClassManager::IsOpaque(TRenderCase renderCase, int classIndex, int objectTypeIndex) {
  const TRenderCaseStuffs* c = CaseOf(renderCase, classIndex, objectTypeIndex);
  // A missing case counts as opaque.
  return !c || c->IsOpaque();
}

// On failure bound_ is cleared; when the case is missing, EndClass unbinds the class while the
// object type, having pushed nothing, returns at once.
bool TGraphicClassManager::BeginClass(int classIndex, int objectTypeIndex) {
  if (bound_) RaiseAssertionFailed("TGraphicClassManager.BeginClass: a class is bound", __FILE__, __LINE__);
  TGraphicClass& cls = Class(classIndex);
  bound_ = &cls;
  bool begun = false;
  try {
    begun = cls.BeginDraw(objectTypeIndex, renderCase_);
  } catch (...) {
    bound_ = nullptr;
    throw;
  }
  if (!begun) {
    EndClass();
    return false;
  }
  return true;
}

void TGraphicClassManager::SetObject(IGeometry* item) {
  if (!bound_) RaiseAssertionFailed("TGraphicClassManager.SetObject: no class is bound", __FILE__, __LINE__);
  bound_->SetObject(item);
}

void TGraphicClassManager::EndClass() {
  if (!bound_) RaiseAssertionFailed("TGraphicClassManager.EndClass: no class is bound", __FILE__, __LINE__);
  std::exchange(bound_, nullptr)->EndDraw();
}

int TGraphicClassManager::GetObjectUniformCount(TRenderCase renderCase, int classIndex, int objectTypeIndex) {
  const TRenderCaseStuffs* c = CaseOf(renderCase, classIndex, objectTypeIndex);
  // A missing case has no object uniforms.
  return c ? static_cast<int>(c->objectUniforms.size()) : 0;
}

TObjUniform TGraphicClassManager::GetObjectUniform(TRenderCase renderCase, int classIndex, int objectTypeIndex,
                                                   int position) {
  const TRenderCaseStuffs* c = CaseOf(renderCase, classIndex, objectTypeIndex);
  if (!c) throw EEngineError("TGraphicClassManager.GetObjectUniform: RenderCase not assigned");
  // position must be within the case's object uniform list.
  RangeCheck(position >= 0 && static_cast<size_t>(position) < c->objectUniforms.size());
  return c->objectUniforms[static_cast<size_t>(position)];
}

bool TGraphicClassManager::GetMapUsedByAlternative(int classIndex, int objectTypeIndex, TRenderCase renderCase,
                                                   const std::string& mapName) {
  // Map names compare with exact letter case; a missing case and an unknown map both end in the
  // same error.
  if (const TRenderCaseStuffs* c = CaseOf(renderCase, classIndex, objectTypeIndex))
    for (const TMap& m : c->maps)
      if (m.name == mapName) return m.usedByAlternative;
  throw EEngineError(Format("TGraphicClassManager.GetMapUsedByAlternative: map \"%s\" not found", mapName.c_str()));
}

int TGraphicClassManager::GetAttribLocation(int classIndex, int objectTypeIndex, TRenderCase renderCase,
                                            const std::string& name) {
  const TRenderCaseStuffs* c = CaseOf(renderCase, classIndex, objectTypeIndex);
  // -1 for a missing case or a fixed-function ARB case; otherwise the GLSL location or the ARB
  // attribute index.
  if (!c) return -1;
  if (c->program) return c->program->GetAttribLocation(name);
  return c->asmProgram ? c->asmProgram->GetAttribIndex(name) : -1;
}

TGraphicClassManager* GraphicClassManager() { return gManager; }
