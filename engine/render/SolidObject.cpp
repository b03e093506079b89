/*
 * Builds models out of scene nodes, parts and drawable index ranges. A model reads a description
 * and one shared mesh. It then creates a node and a part for each node element, plus a part on its
 * own node. Each sub-mesh of every level becomes a sub-object on the part whose node the element
 * names, and bones become separate node trees with inverse bind matrices. Parts carry the bounds
 * the quadtree and frustum use, queue their sub-objects to the geometry renderer, and bracket
 * drawing with their node matrix and the bound mesh. Each sub-object holds per-render-case maps,
 * uniforms and visibility, and owns a box envelope node under its part's node. The model's boxes
 * are cached until MarkBoundsDirty.
 */
#include "engine/render/SolidObject.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/Console.h"
#include "engine/render/AsmShader.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClassStates.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/MeshManager.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/RenderCamera.h"
#include "engine/render/RenderableMesh.h"
#include "engine/render/ShaderProgram.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Envelope.h"
#include "engine/scene/Frustum.h"
#include "engine/scene/SceneNode.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

// Holds the ID handed out last, 0 before the first; SolidObjectIDCounter and
// SetSolidObjectIDCounter read and write it.
uint16_t gObjectIDCounter = 0;

// The next sub-object ID: 1, 2, ... 65535, then 1 again; 0 is never handed out.
uint16_t TakeObjectID() {
  // The test comes before the increment, so 65535 is followed by 1 rather than by the 0 a plain
  // uint16_t increment would give; a counter set to 0 through the setter also yields 1 next.
  gObjectIDCounter = gObjectIDCounter == 65535 ? 1 : uint16_t(gObjectIDCounter + 1);
  return gObjectIDCounter;
}

// Being noreturn, it can end an if without the caller needing a path after it.
[[noreturn]] void RaiseListIndex(int index) { throw EEngineError(Format("List index out of bounds (%d)", index)); }

// Throws instead of returning null, so callers can bind the manager to a reference.
TGraphicClassManager& ClassManager() {
  TGraphicClassManager* m = GraphicClassManager();
  if (!m) throw EEngineError("TSolidSubObject: no graphic class manager");
  return *m;
}

// Takes the matrix by value, so the caller's matrix is untouched by the in-place Mat4Invert.
TMat4 Inverted(TMat4 m) {
  Mat4Invert(m);
  return m;
}

// The eight corners of the box min..max.
void BoxCorners(const TVec3& mn, const TVec3& mx, TVec3 (&corners)[8]) {
  // Bit 0 of i picks x, bit 1 picks y, bit 2 picks z: i = 5 (binary 101) gives (mx.x, mn.y, mx.z),
  // and the eight values of i cover every combination.
  for (int i = 0; i < 8; ++i)
    corners[i] = {(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
}

// Grows the box mn..mx to take in p; callers seed mn and mx with a real point first, so no zero
// corner sneaks in.
void Widen(TVec3& mn, TVec3& mx, const TVec3& p) {
  mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
  mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
}

// Count is narrowed to uint8_t here; SendUniform refuses any count outside 1-4.
TSubObjectUniform ToSubObjectUniform(const TModelUniform& u) {
  TSubObjectUniform r;
  r.Name = u.Name;
  r.Count = uint8_t(u.Count);
  r.IsFloat = u.IsFloat;
  std::copy(std::begin(u.Floats), std::end(u.Floats), r.Floats);
  std::copy(std::begin(u.Ints), std::end(u.Ints), r.Ints);
  return r;
}

void SendUniform(TShaderProgramObject& program, const TSubObjectUniform& u) {
  const float* f = u.Floats;
  const int32_t* i = u.Ints;
  // The sign carries the type: a float count stays positive and an int count is negated, so one
  // switch covers both. IsFloat false with Count 3 gives -3 and sends three ints; Count 0 or above
  // 4 lands in default.
  switch (u.IsFloat ? u.Count : -u.Count) {
    case 1: program.SetUniform(u.Name, f[0]); return;
    case 2: program.SetUniform(u.Name, TVec2{f[0], f[1]}); return;
    case 3: program.SetUniform(u.Name, TVec3{f[0], f[1], f[2]}); return;
    case 4: program.SetUniform(u.Name, TVec4{f[0], f[1], f[2], f[3]}); return;
    case -1: program.SetUniform(u.Name, int(i[0])); return;
    case -2: program.SetUniform(u.Name, int(i[0]), int(i[1])); return;
    case -3: program.SetUniform(u.Name, int(i[0]), int(i[1]), int(i[2])); return;
    case -4: program.SetUniform(u.Name, int(i[0]), int(i[1]), int(i[2]), int(i[3])); return;
    default: RaiseAssertionFailed("uniform component count 1-4", __FILE__, __LINE__);
  }
}

// A node made from a "Node" or "Bone" element: translated, then turned about its axis.
void ApplyModelTransform(TSceneNode& node, const TVec3& translation, const TModelRotation& rotation) {
  // The angle is read as degrees and converted; a rotation whose Rotates() is false leaves the
  // node only translated.
  node.Translate(translation.x, translation.y, translation.z);
  if (rotation.Rotates()) node.RotateAroundAxis(rotation.Axis, rotation.Angle * DegToRadFactor);
}

}  // namespace

uint16_t SolidObjectIDCounter() { return gObjectIDCounter; }
void SetSolidObjectIDCounter(uint16_t value) { gObjectIDCounter = value; }

// ---- TSolidSubObject ------------------------------------------------------------------------

TSolidSubObject::TSolidSubObject(TSolidObject& part, const TModelSubMesh& element)
    : part_(&part), name_(element.Name) {
  // The part must already sit on a node and hold the mesh: the sub-mesh and the envelope below
  // need both.
  TSceneNode* partNode = part.GetNode();
  ENGINE_ASSERT(partNode != nullptr && part.Mesh() != nullptr);
  subMesh_ = std::make_unique<TRenderableSubMesh>(part.Mesh(), element.Start, element.Stop);
  className_ = element.Material.ClassName;
  objectTypeName_ = element.Material.ObjTypeName;
  TGraphicClassManager& classes = ClassManager();
  // Fills classIndex_ and objectTypeIndex_ through its out parameters; the renderer reads them
  // through GetClassIndex and GetObjectTypeIndex, and they key the object-uniform lookup below.
  classes.GetClassIndex(className_, objectTypeName_, classIndex_, objectTypeIndex_);

  for (const TModelRenderCase& rc : element.Material.RenderCases) {
    // A case named twice in one element appends its maps to the same case, while the later one's
    // uniforms replace the earlier ones (cleared below) and its Visible wins.
    TCase& c = cases_[StrToRenderCase(rc.Name)];
    for (const TModelMap& map : rc.Maps) {
      TSubObjectMap entry;
      entry.Name = map.Name;
      entry.AutoLoad = map.AutoLoad;
      // Only a named file with AutoLoad is loaded; any other entry keeps a null texture until
      // SetMap fills it.
      if (!map.Filename.empty() && map.AutoLoad) {
        if (!TextureManager()) throw EEngineError("TSolidSubObject: no texture manager for \"" + map.Filename + "\"");
        entry.Texture = TextureManager()->GetTexture(map.Filename);
      }
      c.Maps.push_back(std::move(entry));
    }
    c.Visible = rc.Visible;
    c.Uniforms.clear();
    for (const TModelUniform& u : rc.Uniforms) c.Uniforms.push_back(ToSubObjectUniform(u));
  }
  // Object uniforms come from the graphic class for every render case, listed or not; an unlisted
  // case keeps Visible false, so Draw skips it.
  for (int c = 0; c < kRenderCaseCount; ++c) {
    const TRenderCase rc = TRenderCase(c);
    const int count = classes.GetObjectUniformCount(rc, classIndex_, objectTypeIndex_);
    for (int i = 0; i < count; ++i)
      cases_[c].ObjectUniforms.push_back(classes.GetObjectUniform(rc, classIndex_, objectTypeIndex_, i));
  }

  // The sub-mesh box is given in the model node's frame: its eight corners taken into the part
  // node's frame, and the envelope is their axis-aligned box there, so a turned part still gets
  // a box that holds the whole sub-mesh.
  TMat4 partToModel;
  // Without a model, the part node is taken relative to itself.
  partNode->GetRelativeMatrix(part.Model() ? part.Model()->GetNode() : partNode, partToModel);
  const TMat4 modelToPart = Inverted(partToModel);
  TVec3 corners[8];
  BoxCorners(element.Mins, element.Maxs, corners);
  // Seeded with a transformed corner, so Widen starts from a point of the box.
  TVec3 mn = Vec3TransformPoint(corners[0], modelToPart), mx = mn;
  for (const TVec3& p : corners) Widen(mn, mx, Vec3TransformPoint(p, modelToPart));
  // The box size is mx - mn and its centre (mn + mx) / 2: corners spanning x from -1 to 3 give a
  // width of 4 and a centre offset of 1.
  envelope_ = partNode->CreateChild<TBoxEnvelope>(Vec3Sub(mx, mn));
  envelope_->TranslateBy(Vec3Scale(Vec3Add(mn, mx), 0.5f));
  // Updates the world matrix at once, so GetWaterPartBox and GetSortKey see the placed box without
  // waiting for a scene update.
  envelope_->UpdateWorld(true);

  Enabled = true;
  // The ID is taken last, so a constructor that throws earlier uses up no ID.
  id_ = TakeObjectID();
}

TSolidSubObject::TSolidSubObject(TSolidObject& part, const TSolidSubObject& source)
    : id_(TakeObjectID()),
      objectTypeName_(source.objectTypeName_),
      className_(source.className_),
      objectTypeIndex_(source.objectTypeIndex_),
      classIndex_(source.classIndex_),
      part_(&part),
      name_(source.name_) {
  TSceneNode* partNode = part.GetNode();
  ENGINE_ASSERT(partNode != nullptr && source.envelope_ != nullptr);
  // The copy's envelope has the source's size and local matrix, so it holds the same place
  // relative to the new part's node.
  envelope_ = partNode->CreateChild<TBoxEnvelope>(source.envelope_->GetSize());
  envelope_->GetLocalMatrixRef() = source.envelope_->GetLocalMatrixRef();
  envelope_->UpdateWorld(true);
  Enabled = source.Enabled;
  // The same index range, on the mesh the new part was given.
  subMesh_ = std::make_unique<TRenderableSubMesh>(part.Mesh(), source.subMesh_->First(), source.subMesh_->Last());
  // Copying the cases copies the texture references, so the copy shares the source's textures;
  // uniforms are copied by value.
  for (int c = 0; c < kRenderCaseCount; ++c) cases_[c] = source.cases_[c];
}

TSolidSubObject::~TSolidSubObject() {
  // An attached envelope is freed through its parent; one held while the part had no node is freed
  // by the reset.
  if (envelope_ && envelope_->GetParent()) envelope_->GetParent()->FreeChild(envelope_);
  heldEnvelope_.reset();
  envelope_ = nullptr;
}

void TSolidSubObject::MoveEnvelope(TSceneNode* to) {
  if (!envelope_) return;
  // Ownership comes from heldEnvelope_ if the part had no node, or else from detaching the
  // envelope from its parent; envelope_ keeps pointing at the same node object throughout.
  std::unique_ptr<TSceneNode> own = heldEnvelope_ ? std::move(heldEnvelope_) : envelope_->Detach();
  if (to)
    to->AddChild(std::move(own));
  else
    heldEnvelope_ = std::move(own);
}

void TSolidSubObject::SetProgramParams(TRenderCase renderCase, TShaderProgramObject* program) {
  if (program) {
    // Order matters: the sub-object's own uniforms go first, then the class's object uniforms,
    // then the callback, so the callback can override either.
    for (const TSubObjectUniform& u : cases_[renderCase].Uniforms) SendUniform(*program, u);
    for (TObjUniform code : cases_[renderCase].ObjectUniforms) {
      switch (code) {
        // Bones are only sent when the part belongs to a model.
        case ouBones:
          if (part_->Model()) part_->Model()->SetBonesUniform(*program);
          break;
        // The ID is split in two floats: ID 300 gives (1, 44).
        case ouObjID: program->SetUniform("Eng_ObjID", ObjIDUniform(id_)); break;
        default:
          // Every other code goes to the engine's parameter manager with the part's world matrix;
          // with no manager, nothing is sent.
          if (TEngineShaderParamManager* params = EngineShaderParams())
            params->SetObjectUniform(code, *program, part_->GetWorldMatrix());
          break;
      }
    }
  }
  // The callback also runs with a null program.
  if (OnSetProgramParams) OnSetProgramParams(renderCase, program);
}

// enable is in/out: it stays true only when this case has a map of that name with a texture. The
// first such map is bound, and a false that comes in stays false without searching.
void TSolidSubObject::BindMap(TRenderCase renderCase, const std::string& mapName, bool& enable) {
  if (!enable) return;
  for (const TSubObjectMap& map : cases_[renderCase].Maps) {
    if (map.Name == mapName && map.Texture) {
      map.Texture->Bind();
      return;
    }
  }
  enable = false;
}

void TSolidSubObject::SetAsmParams(TRenderCase renderCase, TAsmShader* program) {
  // Without a program, the fixed-function path is used with lighting off and plain white.
  if (!program) {
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    return;
  }
  // Other render cases leave whatever clip plane the program holds.
  if (renderCase != rcAboveWater && renderCase != rcReflection) return;
  // The clip plane in the part's own frame: above water nothing is clipped in practice, the
  // reflection clips what lies below the water.
  float h = -1000.0f;
  if (renderCase == rcReflection && EngineShaderParams()) h = EngineShaderParams()->Source().WaterLevel();
  // The world plane z = h with normal +z is taken into the part's frame through the inverse world
  // matrix, since the program works in the part's coordinates.
  const TMat4 inv = Inverted(part_->GetWorldMatrix());
  const TVec3 n = Vec3TransformNormal(TVec3{0, 0, 1}, inv);
  const TVec3 p = Vec3TransformPoint(TVec3{0, 0, h}, inv);
  const TPlane plane = PlaneFromPointNormal(p, n);
  program->SetParameter("ClipPlane", TVec4{plane.a, plane.b, plane.c, plane.d});
}

void TSolidSubObject::Draw(int) {
  // Both the sub-object's Enabled and the part's visible flag must be set.
  if (!Enabled || !part_->IsVisible()) return;
  const TGraphicClassManager* classes = GraphicClassManager();
  // Without a class manager, the above-water case is assumed.
  const TRenderCase rc = classes ? classes->GetRenderCase() : rcAboveWater;
  if (cases_[rc].Visible) subMesh_->Draw();
}

// A range of indices three per triangle: First 30 and Last 90 give 20 triangles.
int TSolidSubObject::GetTriangleCount() { return (subMesh_->Last() - subMesh_->First()) / 3; }

float TSolidSubObject::GetSortKey() {
  const TCamera* camera = RenderCamera();
  // Without a render camera, distances are measured from the world origin.
  const TVec3 eye = camera ? camera->GetWorldPosition() : Vec3Zero;
  if (!envelope_) return 0.0f;
  TVec3 nearest = eye;
  // ClampPoint moves the eye onto the box; an eye inside stays put, giving distance 0.
  envelope_->ClampPoint(nearest);
  return Vec3Distance(eye, nearest);
}

// The part is the group, so its BeginGroup and EndGroup bracket this sub-object's drawing.
IGeometryGroup* TSolidSubObject::GetGroup() { return part_; }

// ---- TSolidObject ---------------------------------------------------------------------------

std::unique_ptr<TSolidObject> TSolidObject::Create(TSceneNode* node, TSolidObjectAbstract* model,
                                                   TRenderableMesh* mesh) {
  std::unique_ptr<TSolidObject> part(new TSolidObject());
  // The part has no sub-objects yet, so SetNode moves no envelopes.
  part->SetNode(node);
  part->mesh_ = mesh;
  part->model_ = model;
  return part;
}

std::unique_ptr<TSolidObject> TSolidObject::CreateCopy(TSceneNode* node, TSolidObjectAbstract* model,
                                                       const TSolidObject& source, TRenderableMesh* mesh) {
  // worldCentre_ is not copied: UpdateBoundingSphere below derives it from the new node.
  std::unique_ptr<TSolidObject> part = Create(node, model, mesh);
  part->visible_ = source.visible_;
  part->radius_ = source.radius_;
  part->boxMin_ = source.boxMin_;
  part->boxMax_ = source.boxMax_;
  part->localCentre_ = source.localCentre_;
  for (size_t level = 0; level < source.levels_.size(); ++level)
    for (const TSolidSubObject* sub : source.levels_[level])
      part->AddSubObject(std::make_unique<TSolidSubObject>(*part, *sub), int(level));
  part->UpdateBoundingSphere();
  return part;
}

TSolidObject::~TSolidObject() {
  // Leaves the quadtree first, while the part is still whole.
  if (TQuadtreeScene* quadtree = EngineQuadtree()) quadtree->RemoveObject(this);
  // Any NodeTransformChanged arriving from here on returns early instead of re-placing a dying
  // part.
  destroying_ = true;
  // levels_ holds raw pointers into subObjects_, so it is emptied first; freeing the sub-objects
  // then frees their envelope nodes from this part's node.
  levels_.clear();
  subObjects_.clear();
  DetachFromNode();
}

TSolidSubObject* TSolidObject::AddSubObject(std::unique_ptr<TSolidSubObject> sub, int level) {
  ENGINE_ASSERT(sub != nullptr && level >= 0);
  TSolidSubObject* raw = sub.get();
  // Levels 0 and 1 with a new level 3: resized to 4, and level 2 stays empty.
  if (level >= int(levels_.size())) levels_.resize(size_t(level) + 1);
  levels_[size_t(level)].push_back(raw);
  subObjects_.push_back(std::move(sub));
  return raw;
}

TSolidSubObject* TSolidObject::GetSubObject(int index) const {
  if (index < 0 || index >= int(subObjects_.size())) RaiseListIndex(index);
  return subObjects_[size_t(index)].get();
}

void TSolidObject::SetBounds(const TModelBounds& bounds) {
  radius_ = bounds.SphereRadius;
  boxMin_ = bounds.Mins;
  boxMax_ = bounds.Maxs;
  // The centre of the bounds, which need not be the node's origin.
  localCentre_ = bounds.Centre();
}

bool TSolidObject::IsInFrustum(const TFrustum& frustum) const {
  // Uses worldCentre_ as of the last UpdateBoundingSphere.
  return visible_ && frustum.IsSphereVisible(worldCentre_, radius_);
}

TMat4 TSolidObject::GetWorldMatrix() const { return GetNode() ? GetNode()->GetWorldMatrixRef() : Mat4Identity; }

void TSolidObject::UpdateBoundingSphere() {
  worldCentre_ = GetNode() ? GetNode()->LocalPointToWorld(localCentre_) : Vec3Zero;
  // Any move of a part makes the model's cached boxes stale.
  if (model_) model_->MarkBoundsDirty();
}

void TSolidObject::SetNode(TSceneNode* node) {
  // The same node again: the envelopes stay where they are.
  if (node == GetNode()) return;
  // The envelopes are children of the part's node: they follow the part, and a node that dies
  // must not take them along while their sub-objects still point at them.
  for (auto& sub : subObjects_) sub->MoveEnvelope(nullptr);
  TSceneObject::SetNode(node);
  if (node)
    for (auto& sub : subObjects_) sub->MoveEnvelope(node);
}

void TSolidObject::NodeTransformChanged() {
  // A part made by Create has no mesh while SetNode runs, and a dying part is skipped.
  if (!mesh_ || !GetNode() || destroying_) return;
  UpdateBoundingSphere();
  if (TQuadtreeScene* quadtree = EngineQuadtree()) quadtree->UpdateObject(this);
}

void TSolidObject::BeginGroup() {
  // Pushes the modelview matrix and multiplies in the world matrix, so vertices in the node's
  // frame land in world space; EndGroup must pop it.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const TMat4 world = GetWorldMatrix();
  glMultMatrixf(world.Data());
  if (mesh_) mesh_->BeginDraw();
}

void TSolidObject::EndGroup() {
  // Undoes BeginGroup in reverse order.
  if (mesh_) mesh_->EndDraw();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void TSolidObject::QueueGeometry() {
  TGeometryRenderer* renderer = GeometryRenderer();
  if (!renderer) return;
  for (auto& sub : subObjects_) renderer->Add(sub.get());
}

void TSolidObject::GetWaterPartBox(int part, TVec3& boxMin, TVec3& boxMax, TMat4& world) const {
  // GetSubObject throws for a bad part index.
  const TBoxEnvelope* envelope = GetSubObject(part)->Envelope();
  if (!envelope) {
    // Not placed on a node: the part's own box stands in.
    boxMin = boxMin_;
    boxMax = boxMax_;
    world = GetWorldMatrix();
    return;
  }
  // The envelope was moved to the box centre, so the box is centred on its origin: size (4, 2, 2)
  // gives -2..2 in x and -1..1 in y and z.
  const TVec3 half = Vec3Scale(envelope->GetSize(), 0.5f);
  boxMin = Vec3Scale(half, -1.0f);
  boxMax = half;
  world = envelope->GetWorldMatrixRef();
}

void TSolidObject::QueueWaterPart(int part) {
  // Without a renderer, nothing is queued.
  if (TGeometryRenderer* renderer = GeometryRenderer()) renderer->Add(GetSubObject(part));
}

// ---- TSolidObjectAbstract -------------------------------------------------------------------

std::unique_ptr<TSolidObjectAbstract> TSolidObjectAbstract::Create(TSceneNode* node) {
  std::unique_ptr<TSolidObjectAbstract> model(new TSolidObjectAbstract());
  // The node is set before anything is built, so LoadFromFile can read it.
  model->SetNode(node);
  return model;
}

std::unique_ptr<TSolidObjectAbstract> TSolidObjectAbstract::CreateFromFile(TSceneNode* node,
                                                                           const std::string& fileName) {
  std::unique_ptr<TSolidObjectAbstract> model = Create(node);
  model->LoadFromFile(fileName);
  return model;
}

TSolidObjectAbstract::~TSolidObjectAbstract() {
  // Parts go first, so their sub-objects free their envelopes while the part nodes still exist.
  parts_.clear();
  // Every node first leaves its parent, so freeing one never frees another listed node twice.
  std::vector<std::unique_ptr<TSceneNode>> detached;
  for (auto& entry : nodes_)
    if (auto own = entry.second->Detach()) detached.push_back(std::move(own));
  nodes_.clear();
  // Freeing a detached node also frees its subtree, including nodes other code hung below it.
  detached.clear();
  // The bone roots own the whole bone trees.
  FreeBones();
  if (mesh_) {
    // mesh_ is cleared before the release, so the model never points at a released mesh, even if
    // ReleaseMesh throws.
    TRenderableMesh* mesh = std::exchange(mesh_, nullptr);
    // A destructor must not throw: a mesh the manager no longer knows is only reported.
    try {
      if (MeshManager()) MeshManager()->ReleaseMesh(mesh);
    } catch (const std::exception& e) {
      ConsoleLog("TSolidObjectAbstract", e.what());
    }
  }
  DetachFromNode();
}

void TSolidObjectAbstract::LoadFromFile(const std::string& fileName) {
  // Loading only onto an empty model.
  ENGINE_ASSERT(mesh_ == nullptr && parts_.empty());
  TSceneNode* modelNode = GetNode();
  ENGINE_ASSERT(modelNode != nullptr);
  const TModelFile model = ReadModelFile(fileName);
  if (!MeshManager()) throw EEngineError("TSolidObjectAbstract.LoadFromFile: no mesh manager");
  mesh_ = MeshManager()->GetMesh(ModelMeshFileName(fileName));
  // A range past the mesh would make the GPU read outside its buffers.
  CheckModelSubMeshRanges(model, mesh_->ElementCount());
  // Bones are built before the parts, and their inverse bind matrices are fixed at this load pose.
  if (model.HasBones) BuildBones(model.Bones);

  // The top part sits on the model node; BuildNode makes the other parts.
  TSolidObject* top = AddPart(TSolidObject::Create(modelNode, this, mesh_));
  top->SetBounds(model.TopNode.Bounds);
  for (const TModelNode& element : model.TopNode.Nodes) BuildNode(modelNode, element);

  for (size_t level = 0; level < model.Lods.size(); ++level) {
    for (const TModelSubMesh& element : model.Lods[level].SubMeshes) {
      // An empty NodeName gives the model node and so the top part; an unknown name throws from
      // GetNode.
      TSolidObject* part = GetObject(GetNode(element.NodeName));
      part->AddSubObject(std::make_unique<TSolidSubObject>(*part, element), int(level));
    }
  }
  // Parts and bounds changed without the flags being set, so the next update recomputes.
  MarkBoundsDirty();
}

TSolidObject* TSolidObjectAbstract::AddPart(std::unique_ptr<TSolidObject> part) {
  parts_.push_back(std::move(part));
  return parts_.back().get();
}

int TSolidObjectAbstract::NodeIndex(const std::string& name, bool& found) const {
  // A binary search with the case-insensitive compare, returning the insertion point: in ("arm",
  // "Leg"), "LEG" is found at 1 and "body" would go in at 1.
  auto it = std::lower_bound(nodes_.begin(), nodes_.end(), name,
                             [](const std::pair<std::string, TSceneNode*>& e, const std::string& n) {
                               return CompareText(e.first, n) < 0;
                             });
  found = it != nodes_.end() && CompareText(it->first, name) == 0;
  return int(it - nodes_.begin());
}

void TSolidObjectAbstract::AddNodeToList(const std::string& name, TSceneNode* node) {
  bool found = false;
  const int index = NodeIndex(name, found);
  // Names that differ only in case count as duplicates.
  if (found) throw EEngineError("String list does not allow duplicates");
  nodes_.insert(nodes_.begin() + index, {name, node});
}

void TSolidObjectAbstract::BuildNode(TSceneNode* parent, const TModelNode& element) {
  // The duplicate is refused before the node exists, so nothing unlisted is left behind.
  bool found = false;
  NodeIndex(element.Name, found);
  if (found) throw EEngineError("String list does not allow duplicates");
  TSceneNode* node = parent->CreateChild<TSceneNode>(element.Name);
  AddNodeToList(element.Name, node);
  // The marker lets CopyNode tell description nodes from ones other code adds.
  node->SetParameter("_NodeFromXML", true);
  ApplyModelTransform(*node, element.Translation, element.Rotation);
  // Made with the mesh already set, so the part joins the quadtree at its node's next world
  // update.
  AddPart(TSolidObject::Create(node, this, mesh_))->SetBounds(element.Bounds);
  // Depth-first, parent before children, so a duplicate child name throws with its parent already
  // built and listed.
  for (const TModelNode& child : element.Children) BuildNode(node, child);
}

void TSolidObjectAbstract::GrowBones(int id) {
  // The three arrays grow in step: size 2 and id 4 give size 5, the new entries null or default
  // matrices.
  while (int(boneNodes_.size()) <= id) {
    boneNodes_.push_back(nullptr);
    inverseBind_.push_back(TMat4{});
    boneMatrices_.push_back(TMat4{});
  }
}

void TSolidObjectAbstract::FreeBones() {
  boneRoots_.clear();
  boneNodes_.clear();
  inverseBind_.clear();
  boneMatrices_.clear();
}

void TSolidObjectAbstract::BuildBones(const std::vector<TModelBone>& bones) {
  // Bones are rebuilt from empty.
  FreeBones();
  for (const TModelBone& bone : bones) BuildBone(nullptr, bone);
  for (size_t id = 0; id < boneNodes_.size(); ++id) {
    if (!boneNodes_[id]) continue;
    // World matrices are updated once every bone is linked; each inverse bind is taken from that
    // rest pose.
    boneNodes_[id]->UpdateWorld(true);
    inverseBind_[id] = Inverted(boneNodes_[id]->GetWorldMatrixRef());
  }
}

void TSolidObjectAbstract::BuildBone(TSceneNode* parent, const TModelBone& element) {
  // Owned by its parent node, or, for a top-level bone, by boneRoots_.
  auto made = std::make_unique<TSceneNode>(element.Name);
  TSceneNode* node = made.get();
  if (parent)
    parent->AddChild(std::move(made));
  else
    boneRoots_.push_back(std::move(made));
  ApplyModelTransform(*node, element.Translation, element.Rotation);
  node->UpdateWorld(true);
  node->SetParameter("ID", TVariant(int32_t(element.ID)));
  GrowBones(element.ID);
  // A repeated ID replaces the earlier pointer, while the earlier node stays owned by its parent
  // or the roots.
  boneNodes_[size_t(element.ID)] = node;
  for (const TModelBone& child : element.Children) BuildBone(node, child);
}

std::unique_ptr<TSolidObjectAbstract> TSolidObjectAbstract::CreateCopy(TSceneNode* node,
                                                                       TSolidObjectAbstract& source) {
  std::unique_ptr<TSolidObjectAbstract> model = Create(node);
  TSolidObjectAbstract& m = *model;
  m.localCentre_ = source.localCentre_;
  // Read through the getters, which recompute the source's local bounds if they are dirty.
  m.localMin_ = source.GetLocalBoundsMin();
  m.localMax_ = source.GetLocalBoundsMax();

  // Bones: parentless copies first, then linked as the source links them.
  const size_t boneCount = source.boneNodes_.size();
  // With no bones, GrowBones(-1) adds nothing.
  m.GrowBones(int(boneCount) - 1);
  std::vector<std::unique_ptr<TSceneNode>> made(boneCount);
  for (size_t id = 0; id < boneCount; ++id) {
    const TSceneNode* bone = source.boneNodes_[id];
    if (!bone) continue;
    // Every bone is copied on its own first, so each parent exists whatever the ID order.
    made[id] = std::make_unique<TSceneNode>(bone->GetName());
    made[id]->CopyFrom(*bone);
    made[id]->SetParameter("ID", TVariant(int32_t(id)));
    m.boneNodes_[id] = made[id].get();
  }
  for (size_t id = 0; id < boneCount; ++id) {
    if (!made[id]) continue;
    // Each copy is linked under the copy that has the same ID as the source bone's parent.
    const TSceneNode* parent = source.boneNodes_[id]->GetParent();
    if (!parent) {
      m.boneRoots_.push_back(std::move(made[id]));
      continue;
    }
    auto it = std::find(source.boneNodes_.begin(), source.boneNodes_.end(), parent);
    if (it == source.boneNodes_.end()) RaiseAssertionFailed("bone parent is a bone of the model", __FILE__, __LINE__);
    m.boneNodes_[size_t(it - source.boneNodes_.begin())]->AddChild(std::move(made[id]));
  }
  for (size_t id = 0; id < boneCount; ++id) {
    if (!m.boneNodes_[id]) continue;
    m.boneNodes_[id]->UpdateWorld(true);
    // The inverse bind is copied from the source, not recomputed from the copy's pose.
    m.inverseBind_[id] = source.inverseBind_[id];
  }

  TSceneNode* sourceNode = source.GetNode();
  for (const auto& entry : source.nodes_)
    if (entry.second->GetParent() == sourceNode) m.CopyNode(node, *entry.second);

  m.mesh_ = source.mesh_;
  // One more use, so each model's destructor releases its own.
  if (m.mesh_) MeshManager()->AddRef(m.mesh_);
  for (const auto& part : source.parts_) {
    // The part on the source's model node goes to the new model node; the others are matched by
    // node name.
    TSceneNode* partNode = part->GetNode() == sourceNode ? node : m.GetNode(part->GetNode()->GetName());
    m.AddPart(TSolidObject::CreateCopy(partNode, &m, *part, m.mesh_));
  }
  // The new tree's world matrices are brought up to date before the bounds are computed.
  node->UpdateWorld(true);
  m.MarkBoundsDirty();
  m.UpdateWorldBounds();
  return model;
}

void TSolidObjectAbstract::CopyNode(TSceneNode* parent, const TSceneNode& source) {
  // Only the nodes the description made: what other code hung below them stays with the source.
  if (source.GetParameter("_NodeFromXML").IsNull()) return;
  TSceneNode* node = parent->CreateChild<TSceneNode>(source.GetName());
  AddNodeToList(source.GetName(), node);
  node->CopyFrom(source);
  node->SetParameter("_NodeFromXML", true);
  for (int i = 0; i < source.GetChildCount(); ++i) CopyNode(node, *source.GetChild(i));
}

TSceneNode* TSolidObjectAbstract::GetNode(const std::string& name) const {
  // An empty name stands for the model node itself.
  if (name.empty()) return GetNode();
  bool found = false;
  const int index = NodeIndex(name, found);
  if (!found) throw EEngineError(Format("TSolidObjectAbstract.GetNode: Node \"%s\" not found", name.c_str()));
  return nodes_[size_t(index)].second;
}

TSolidObject* TSolidObjectAbstract::GetObject(const TSceneNode* node) const {
  // A linear search by node pointer.
  for (const auto& part : parts_)
    if (part->GetNode() == node) return part.get();
  throw EEngineError(
      Format("TSolidObjectAbstract.GetObject: Node \"%s\" not found", node ? node->GetName().c_str() : ""));
}

TSolidObject* TSolidObjectAbstract::GetSolidObject(int index) const {
  if (index < 0 || index >= int(parts_.size())) RaiseListIndex(index);
  return parts_[size_t(index)].get();
}

TSceneNode* TSolidObjectAbstract::FindNode(const TVariant& key) const {
  // An integer is a position in the name-sorted list, not in creation order.
  if (key.IsInteger()) {
    const int index = key.AsInteger();
    if (index < 0 || index >= int(nodes_.size())) RaiseListIndex(index);
    return nodes_[size_t(index)].second;
  }
  bool found = false;
  const int index = NodeIndex(key.AsString(), found);
  // Unlike GetNode, a missing name gives null instead of throwing.
  return found ? nodes_[size_t(index)].second : nullptr;
}

TSceneNode* TSolidObjectAbstract::GetBone(const TVariant& key) const {
  if (key.IsInteger()) {
    const int id = key.AsInteger();
    if (id < 0 || id >= int(boneNodes_.size())) RaiseListIndex(id);
    return boneNodes_[size_t(id)];
  }
  const std::string name = key.AsString();
  // A case-sensitive compare, unlike the node list.
  for (TSceneNode* bone : boneNodes_)
    if (bone && bone->GetName() == name) return bone;
  return nullptr;
}

// The cursor lives on the model, so one walk runs at a time; any non-null sub just advances from
// the cursor, whatever it points at.
bool TSolidObjectAbstract::NextSubObject(TSolidSubObject*& sub) {
  if (sub == nullptr) {
    cursorPart_ = 0;
    cursorSub_ = 0;
  } else {
    ++cursorSub_;
  }
  while (cursorPart_ < int(parts_.size())) {
    TSolidObject& part = *parts_[size_t(cursorPart_)];
    if (cursorSub_ < part.GetSubObjectCount()) {
      sub = part.GetSubObject(cursorSub_);
      return true;
    }
    ++cursorPart_;
    cursorSub_ = 0;
  }
  // The cursor is reset so that a later walk starting with null begins cleanly.
  cursorPart_ = cursorSub_ = 0;
  return false;
}

void TSolidObjectAbstract::SetMap(const std::string& mapName, const TRefPtr<ITexture>& texture, bool skipAutoLoaded) {
  for (auto& part : parts_)
    for (int i = 0; i < part->GetSubObjectCount(); ++i)
      for (int c = 0; c < kRenderCaseCount; ++c)
        for (TSubObjectMap& map : part->GetSubObject(i)->Maps(TRenderCase(c)))
          if (map.Name == mapName && !(skipAutoLoaded && map.AutoLoad)) map.Texture = texture;
}

void TSolidObjectAbstract::SetMapFile(const std::string& mapName, const std::string& fileName, bool skipAutoLoaded) {
  if (!TextureManager()) throw EEngineError("TSolidObjectAbstract.SetMapFile: no texture manager");
  SetMap(mapName, TextureManager()->GetTexture(fileName), skipAutoLoaded);
}

void TSolidObjectAbstract::SetVisible(bool visible) {
  for (auto& part : parts_) part->SetVisible(visible);
}

void TSolidObjectAbstract::UpdateWorldBounds() {
  // A clean cache returns at once.
  if (!worldBoundsDirty_) return;
  const TSceneNode* modelNode = GetNode();
  if (parts_.empty()) {
    worldCentre_ = worldMin_ = worldMax_ = modelNode ? modelNode->GetWorldPosition() : Vec3Zero;
    radius_ = 0.0f;
  } else {
    // Seeded with the first part's world centre; parts without a node add nothing.
    parts_.front()->GetWorldCentre(worldMin_);
    worldMax_ = worldMin_;
    for (const auto& part : parts_) {
      const TSceneNode* node = part->GetNode();
      if (!node) continue;
      TVec3 corners[8];
      BoxCorners(part->BoxMin(), part->BoxMax(), corners);
      // A part box of -1..1 on a node shifted +10 in x covers 9..11 in x in world space.
      for (const TVec3& p : corners) Widen(worldMin_, worldMax_, node->LocalPointToWorld(p));
    }
    worldCentre_ = Vec3Scale(Vec3Add(worldMin_, worldMax_), 0.5f);
    // Half the diagonal: a box from 0 to 2 on each axis has centre (1, 1, 1) and radius about
    // 1.73.
    radius_ = Vec3Distance(worldMin_, worldCentre_);
  }
  worldBoundsDirty_ = false;
}

void TSolidObjectAbstract::UpdateLocalBounds() {
  if (!localBoundsDirty_) return;
  const TSceneNode* modelNode = GetNode();
  if (parts_.empty()) {
    localCentre_ = localMin_ = localMax_ = modelNode ? modelNode->GetPosition() : Vec3Zero;
    localRadius_ = 0.0f;
  } else {
    bool first = true;
    for (const auto& part : parts_) {
      const TSceneNode* node = part->GetNode();
      if (!node) continue;
      // The part's frame in the model node's frame (the identity for the part on the model node).
      TMat4 toModel;
      // The part's matrix relative to the model node.
      node->GetRelativeMatrix(modelNode, toModel);
      if (first) {
        // Seeded with the first placed part's centre in the model frame.
        localMin_ = localMax_ = Vec3TransformPoint(part->LocalCentre(), toModel);
        first = false;
      }
      TVec3 corners[8];
      BoxCorners(part->BoxMin(), part->BoxMax(), corners);
      for (const TVec3& p : corners) Widen(localMin_, localMax_, Vec3TransformPoint(p, toModel));
    }
    localCentre_ = Vec3Scale(Vec3Add(localMin_, localMax_), 0.5f);
    localRadius_ = Vec3Distance(localMin_, localCentre_);
  }
  localBoundsDirty_ = false;
}

void TSolidObjectAbstract::SetBonesUniform(TShaderProgramObject& program) {
  // A model without bones sends nothing.
  if (boneNodes_.empty()) return;
  for (size_t id = 0; id < boneNodes_.size(); ++id) {
    if (!boneNodes_[id]) continue;
    TMat4 world;
    // Computed afresh, so any bone move since the last UpdateWorld counts.
    boneNodes_[id]->ComputeWorldMatrix(world);
    // At the pose the bind was taken in, the world matrix is the inverse of inverseBind_, so the
    // product is the identity.
    boneMatrices_[id] = Mat4Multiply(inverseBind_[id], world);
  }
  // The whole array is sent, unused IDs with the default matrices GrowBones gave them.
  program.SetUniformMatrixArray("Eng_Bones", boneMatrices_.data(), int(boneMatrices_.size()));
}
