/*
 * Reads the prop library file into template props, each attached to a parentless dummy node, and
 * makes the live clones that game objects own. TGameLibrary::LoadFromFile resolves the file,
 * parses the XML and hands each Prop element to a new TProp. That prop's LoadModel and LoadData
 * either load a file at once or queue it. CreateProp then runs the template's EnsureLoaded, clones
 * it with CreateClone and activates the clone. Model handling goes through the replaceable
 * PropModelSupport() table, and the single library instance is published through a file-level
 * pointer that the constructor sets and the destructor clears.
 */
#include "game/scene/GameLibrary.h"

#include <filesystem>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/SceneNode.h"
#include "engine/sound/SoundSample.h"
#include "platform/Assert.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"
#include "platform/Xml.h"

namespace {

// The one live library. The constructor asserts it is null before taking it, and both a failed
// construction and the destructor reset it.
TGameLibrary* gLibrary = nullptr;

// Picks a loader by extension: "Barrel.SOB" gives ".sob". A name with no extension gives an empty
// string, which every caller rejects as an unknown type.
std::string LowerExtension(const std::string& fileName) {
  return LowerCase(std::filesystem::path(fileName).extension().string());
}

// Without file services the name passes through unchanged.
std::string Resolve(const std::string& name) { return FileServices() ? FileServices()->FindFile(name) : name; }

// Same text as the class registry's duplicate error, so a repeated prop handle, group name or data
// key reads alike.
[[noreturn]] void RaiseDuplicate() { throw EEngineError("String list does not allow duplicates"); }

// Splits a whole file into lines on "\n" and drops one trailing "\r" from each, so CRLF files give
// the same lines. A final newline adds no empty line: "a\r\n\nb\n" gives "a", "", "b", and an
// empty file gives no lines.
std::vector<std::string> ReadLines(const std::string& fileName) {
  std::string text;
  if (!ReadWholeFile(fileName, text)) throw Exception(Format("File not found: %s", fileName.c_str()));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Adapts the generic TSceneObject interface to solid objects. Every entry downcasts with a
// reference dynamic_cast, so a model of another type makes it throw std::bad_cast.
TPropModelSupport SolidPropModelSupport() {
  TPropModelSupport support;
  support.Load = [](TSceneNode* node, const std::string& fileName) -> std::unique_ptr<TSceneObject> {
    return TSolidObjectAbstract::CreateFromFile(node, fileName);
  };
  support.Copy = [](TSceneNode* node, TSceneObject& source) -> std::unique_ptr<TSceneObject> {
    return TSolidObjectAbstract::CreateCopy(node, dynamic_cast<TSolidObjectAbstract&>(source));
  };
  support.SetVisible = [](TSceneObject& model, bool visible) {
    dynamic_cast<TSolidObjectAbstract&>(model).SetVisible(visible);
  };
  // Each bounds entry first updates the model's cached bounds and then copies box, centre and
  // radius into one TPropBounds.
  support.LocalBounds = [](TSceneObject& object) {
    auto& model = dynamic_cast<TSolidObjectAbstract&>(object);
    model.UpdateLocalBounds();
    TPropBounds bounds;
    bounds.Min = model.GetLocalBoundsMin();
    bounds.Max = model.GetLocalBoundsMax();
    bounds.Centre = model.LocalCentre();
    bounds.Radius = model.LocalRadius();
    return bounds;
  };
  support.WorldBounds = [](TSceneObject& object) {
    auto& model = dynamic_cast<TSolidObjectAbstract&>(object);
    model.UpdateWorldBounds();
    TPropBounds bounds;
    bounds.Min = model.WorldMin();
    bounds.Max = model.WorldMax();
    bounds.Centre = model.WorldCentre();
    bounds.Radius = model.Radius();
    return bounds;
  };
  return support;
}

TPropModelSupport& PropModelSupport() {
  // Built on first call and returned by reference, so a test can overwrite any entry for every
  // prop that follows.
  static TPropModelSupport support = SolidPropModelSupport();
  return support;
}

// ---------------- TProp ----------------

TProp::TProp(TSceneNode* node) { SetNode(node); }

TProp::~TProp() {
  // Shapes point at the body, so they go first.
  collision_.reset();
  body_.reset();
  model_.reset();
  data_.clear();
  DetachFromNode();
}

void TProp::LoadModel(const std::string& fileName, bool now) {
  // A deferred file is only queued, so its extension is checked when EnsureLoaded loads it, not
  // here.
  if (!now) {
    deferredModels_.push_back(fileName);
    return;
  }
  const std::string extension = LowerExtension(fileName);
  if (extension == ".sob") {
    // One file of each kind per prop; each assert guards a single owning pointer.
    ENGINE_ASSERT(!model_);
    const TPropModelSupport& support = PropModelSupport();
    if (!support.Load) throw EEngineError(Format("TProp.LoadModel: no model loader for %s", fileName.c_str()));
    model_ = support.Load(GetNode(), fileName);
    // Templates keep their model hidden; Activate shows it on a clone.
    SetModelVisible(false);
  } else if (extension == ".phys") {
    ENGINE_ASSERT(!body_);
    body_ = CreatePhysicalObject(GetNode(), fileName);
    // Out of the solver until Activate, so a template never moves.
    body_->SetSimulated(false);
  } else if (extension == ".coll") {
    ENGINE_ASSERT(!collision_);
    // Binds the shapes to body_, which is still null unless a ".phys" was loaded earlier; in that
    // case the shapes are static. The layer argument -1 is the value ApplyEnabled uses for no
    // layer.
    collision_ = LoadCollisionApprox(GetNode(), -1, body_.get(), fileName);
  } else {
    throw EEngineError(Format("TProp.LoadModel: unknown file type %s", extension.c_str()));
  }
}

void TProp::AddData(const std::string& key, TData data) {
  // The map compares keys without letter case, so "tHit" and "THIT" collide.
  if (!data_.emplace(key, std::move(data)).second) RaiseDuplicate();
}

void TProp::LoadData(const std::string& handle, const std::string& fileName, bool now) {
  if (!now) {
    // Stored as (file, handle), the order of the member's pair, not of the parameters.
    deferredData_.emplace_back(fileName, handle);
    return;
  }
  const std::string extension = LowerExtension(fileName);
  // Text keys get a "t" prefix and sound keys an "s" prefix, so one data handle may name both a
  // text and a sound.
  if (extension == ".vs" || extension == ".fs" || extension == ".txt") {
    TData data;
    data.Lines = ReadLines(fileName);
    AddData("t" + handle, std::move(data));
  } else if (extension == ".wav" || extension == ".ogg") {
    // Without an engine or its sample manager, or when loading yields no sample, the file is
    // skipped and no key is added.
    TSoundSampleManager* samples = Engine() ? Engine()->SampleManager() : nullptr;
    TRefPtr<ISoundSample> sample = samples ? samples->LoadSample(fileName) : nullptr;
    if (sample) {
      TData data;
      data.Sound = std::move(sample);
      AddData("s" + handle, std::move(data));
    }
  } else {
    throw EEngineError(Format("TProp.LoadData: unknown file type %s", extension.c_str()));
  }
}

void TProp::EnsureLoaded() {
  // Each entry leaves its list once loaded: after a failure a later call retries the failing
  // file and never loads a finished one twice.
  while (!deferredModels_.empty()) {
    LoadModel(deferredModels_.front(), true);
    deferredModels_.erase(deferredModels_.begin());
  }
  while (!deferredData_.empty()) {
    const auto [file, handle] = deferredData_.front();
    // Argument order swaps back to (handle, file).
    LoadData(handle, file, true);
    deferredData_.erase(deferredData_.begin());
  }
}

// The clone is built on node, the game object's node, while the source stays on the template node.
// Model, body and shapes are each rebuilt for the clone.
std::unique_ptr<TProp> TProp::CreateClone(TSceneNode* node, const TProp& source) {
  auto clone = std::make_unique<TProp>(node);
  if (source.model_) {
    const TPropModelSupport& support = PropModelSupport();
    if (!support.Copy) throw EEngineError("TProp.CreateClone: no model support to copy a model");
    clone->model_ = support.Copy(node, *source.model_);
    clone->SetModelVisible(false);
  }
  if (source.body_) {
    // Create makes a body of the source body's class on node; AssignParams then copies the
    // source's parameters into it.
    clone->body_ = source.body_->Create(node);
    clone->body_->AssignParams(*source.body_);
    clone->body_->SetSimulated(false);
  }
  if (source.collision_) {
    // A template's shapes read before its body are static scenery; the clone's stay so too.
    TRigidBody* body = source.collision_->IsStatic() ? nullptr : clone->body_.get();
    clone->collision_ = std::make_unique<TCollisionApprox>(node, body, -1);
    clone->collision_->Assign(*source.collision_);
  }
  // The deferred lists are copied as well. CreateProp runs EnsureLoaded first, so on that path
  // they are empty.
  clone->deferredModels_ = source.deferredModels_;
  clone->deferredData_ = source.deferredData_;
  return clone;
}

// Layer 0 is the collision layer every clone starts in; TGameObject::ApplyEnabled later saves and
// restores the layer from there.
void TProp::Activate() {
  SetModelVisible(true);
  if (body_) body_->SetSimulated(true);
  if (collision_) collision_->SetLayerID(0);
}

void TProp::SetModelVisible(bool visible) {
  // Checked on each call because a test may install a support table without SetVisible.
  if (model_ && PropModelSupport().SetVisible) PropModelSupport().SetVisible(*model_, visible);
}

// Returns a pointer into data_. The shown code only ever inserts into data_ until the destructor
// clears it.
const std::vector<std::string>* TProp::GetText(const std::string& handle) const {
  auto it = data_.find("t" + handle);
  return it == data_.end() ? nullptr : &it->second.Lines;
}

ISoundSample* TProp::GetSound(const std::string& handle) const {
  auto it = data_.find("s" + handle);
  return it == data_.end() ? nullptr : it->second.Sound.get();
}

// ---------------- TGameLibrary ----------------

TGameLibrary* GameLibrary() { return gLibrary; }

// gLibrary is set before loading. On failure the templates are freed and the pointer reset,
// because the destructor does not run for a constructor that throws.
TGameLibrary::TGameLibrary(const std::string& fileName) {
  ENGINE_ASSERT(gLibrary == nullptr);
  gLibrary = this;
  templates_ = std::make_unique<TSceneNode>("GameLibrary_PropsDummyNode");
  try {
    LoadFromFile(fileName);
  } catch (...) {
    props_.clear();
    gLibrary = nullptr;
    throw;
  }
}

// Props are cleared before the template node is reset, since each template is attached to that
// node.
TGameLibrary::~TGameLibrary() {
  ENGINE_ASSERT(gLibrary == this);
  gLibrary = nullptr;
  props_.clear();
  groups_.clear();
  templates_.reset();
}

void TGameLibrary::LoadFromFile(const std::string& fileName) {
  const std::string resolved = Resolve(fileName);
  TXmlDocument document;
  document.LoadFromFile(resolved);
  // A prop's model, sound or text that cannot be read is this file's reference: name it.
  NamingFile(resolved, [&] { Load(document.RequiredDocumentElement("GameLibrary")); });
}

void TGameLibrary::Load(const TXmlNode& root) {
  for (const TXmlNode& element : root.Children("Prop")) {
    const std::string handle = element.RequiredString("Handle");
    // A missing PreLoad loads the prop's files now. PreLoad="false" only queues them, although
    // their names are still resolved here.
    const bool now = element.HasAttribute("PreLoad") ? element.RequiredBool("PreLoad") : true;
    // Checked before any file is loaded, so a duplicate handle raises without loading that prop's
    // files.
    if (props_.count(handle)) RaiseDuplicate();
    auto prop = std::make_unique<TProp>(templates_.get());
    prop->SetHandle(handle);
    for (const TXmlNode& model : element.Children("Model"))
      prop->LoadModel(Resolve(model.RequiredString("Filename")), now);
    for (const TXmlNode& data : element.Children("Data"))
      prop->LoadData(data.RequiredString("Handle"), Resolve(data.RequiredString("Filename")), now);
    // A model or data load that throws leaves this prop out of props_, while props read before it
    // stay.
    props_.emplace(handle, std::move(prop));
  }
  // Groups are stored as read; their PropName entries are not checked against props_.
  for (const TXmlNode& element : root.Children("PropGroup")) {
    std::vector<std::string> names;
    for (const TXmlNode& name : element.Children("PropName")) names.push_back(name.Text());
    // Group names also compare without letter case.
    if (!groups_.emplace(element.RequiredString("Name"), std::move(names)).second) RaiseDuplicate();
  }
}

std::unique_ptr<TProp> TGameLibrary::CreateProp(const std::string& handle, TSceneNode* node) {
  TProp* source = FindProp(handle);
  if (!source) throw EEngineError(Format("TGameLibrary.CreateProp: Handle \"%s\" not found. ", handle.c_str()));
  // EnsureLoaded runs on the template, so its deferred files load once and later clones find them
  // loaded.
  source->EnsureLoaded();
  std::unique_ptr<TProp> clone = TProp::CreateClone(node, *source);
  // The clone takes the caller's spelling of the handle, not the template's.
  clone->SetHandle(handle);
  clone->Activate();
  return clone;
}

TProp* TGameLibrary::FindProp(const std::string& handle) const {
  auto it = props_.find(handle);
  return it == props_.end() ? nullptr : it->second.get();
}

const std::vector<std::string>* TGameLibrary::GetPropGroup(const std::string& name) const {
  auto it = groups_.find(name);
  return it == groups_.end() ? nullptr : &it->second;
}

// props_ is ordered by TTextLess, so the handles come out sorted without letter case.
std::vector<std::string> TGameLibrary::PropHandles() const {
  std::vector<std::string> handles;
  for (const auto& entry : props_) handles.push_back(entry.first);
  return handles;
}
