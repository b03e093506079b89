#pragma once
// Models in a scene. A model (TSolidObjectAbstract) sits on one scene node, the model node, and
// builds from a ".sob" description and its KVB mesh:
//  - a tree of scene nodes below the model node, one per "Node" element (the node list);
//  - one part (TSolidObject) on the model node and on every node of that tree: the part groups
//    the sub-objects drawn with the node's matrix, carries the bounding sphere the quadtree and
//    the frustum test use, and is what the quadtree indexes;
//  - one sub-object (TSolidSubObject) per "SubMesh" of every level of detail: an index range of
//    the one shared mesh with its material, maps, uniforms and per-render-case visibility; this
//    is what the geometry renderer draws. Every level is queued and drawn (no level is chosen
//    by distance);
//  - optional bone nodes, parentless, whose movement drives "Eng_Bones".
//
// Ownership: the model owns its parts, its bone nodes and (through the scene tree below the
// model node) its nodes, and holds one use of its mesh in the mesh manager; a part owns its
// sub-objects; a sub-object owns its sub-mesh and its envelope node (a child of the part's
// node). Free the model before its model node: the model detaches and frees the nodes it made.
// Nodes that other code hangs below the model's nodes die with them.
//
// Placement: a part enters the engine's quadtree at the first world update of its node after
// it got its mesh, is re-placed on every later one and leaves it when it dies.
//
// Sub-object IDs: a process-wide 16-bit counter; every sub-object made (copies too) takes the
// next value, starting at 1; after 65535 the counter wraps to 1, never handing out 0.
//
// Main (GL) thread only: loading uploads the mesh and the textures.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/EngineShaderParams.h"
#include "engine/render/Geometry.h"
#include "engine/render/QuadtreeObject.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/ModelFile.h"
#include "engine/scene/RefPtr.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Variant.h"

class TBoxEnvelope;
class TFrustum;
class TRenderableMesh;
class TRenderableSubMesh;
class TSceneNode;
class TSolidObject;
class TSolidObjectAbstract;

// One map of one render case: the graphic class's map name and the texture bound for it.
struct TSubObjectMap {
  bool AutoLoad = true;  // false: the file was not loaded, the program fills the map (skins)
  std::string Name;
  TRefPtr<ITexture> Texture;  // null: no texture for the map
};

// A uniform value a sub-object sends in one render case: Count components (1-4), float or int.
struct TSubObjectUniform {
  std::string Name;
  uint8_t Count = 0;
  bool IsFloat = true;
  float Floats[4] = {0, 0, 0, 0};
  int32_t Ints[4] = {0, 0, 0, 0};
};

// The process-wide sub-object ID counter: the ID taken last (0 before the first). The setter is
// a test seam (the counter is otherwise never reset).
uint16_t SolidObjectIDCounter();
void SetSolidObjectIDCounter(uint16_t value);

class TSolidSubObject : public TNonRefInterfacedObject, public IGeometry {
public:
  // From a "SubMesh" element of level `level`; the class and object type are looked up in the
  // graphic-class manager, file maps with AutoLoad loaded through the texture manager. The
  // caller adds the result to the part.
  TSolidSubObject(TSolidObject& part, const TModelSubMesh& element);
  // A copy of source on part (whose node matches source's): a new ID, the same textures.
  TSolidSubObject(TSolidObject& part, const TSolidSubObject& source);
  ~TSolidSubObject() override;

  // ---- IGeometry ----
  void SetProgramParams(TRenderCase renderCase, TShaderProgramObject* program) override;
  void BindMap(TRenderCase renderCase, const std::string& mapName, bool& enable) override;
  void SetAsmParams(TRenderCase renderCase, TAsmShader* program) override;
  void ResetAsmParams(TRenderCase) override {}
  // Draws when enabled, the part is visible and the sub-object is visible in the case in force.
  void Draw(int pass) override;
  int GetTriangleCount() override;
  // Distance from the render camera to the nearest point of the envelope box (0 inside).
  float GetSortKey() override;
  IGeometryGroup* GetGroup() override;
  int GetClassIndex() override { return classIndex_; }
  int GetPassCount() override { return 1; }
  int GetObjectTypeIndex(int) override { return objectTypeIndex_; }

  uint16_t ObjectID() const { return id_; }
  // "Eng_ObjID": (ID div 256, ID mod 256).
  static TVec2 ObjIDUniform(uint16_t id) { return {float(id / 256), float(id % 256)}; }
  const std::string& Name() const { return name_; }
  const std::string& ClassName() const { return className_; }
  const std::string& ObjectTypeName() const { return objectTypeName_; }
  TSolidObject& Part() const { return *part_; }
  TBoxEnvelope* Envelope() const { return envelope_; }
  TRenderableSubMesh& SubMesh() const { return *subMesh_; }
  const std::vector<TSubObjectMap>& Maps(TRenderCase c) const { return cases_[c].Maps; }
  std::vector<TSubObjectMap>& Maps(TRenderCase c) { return cases_[c].Maps; }
  const std::vector<TSubObjectUniform>& Uniforms(TRenderCase c) const { return cases_[c].Uniforms; }
  const std::vector<TObjUniform>& ObjectUniforms(TRenderCase c) const { return cases_[c].ObjectUniforms; }
  bool VisibleIn(TRenderCase c) const { return cases_[c].Visible; }

  bool Enabled = true;
  // Called last by SetProgramParams (the checkpoint arrow sets its own values).
  std::function<void(TRenderCase, TShaderProgramObject*)> OnSetProgramParams;

private:
  friend class TSolidObject;
  struct TCase {
    std::vector<TSubObjectMap> Maps;
    std::vector<TSubObjectUniform> Uniforms;
    std::vector<TObjUniform> ObjectUniforms;
    bool Visible = false;
  };
  // The part moves to another node (or loses it): the envelope goes along, or is kept here.
  void MoveEnvelope(TSceneNode* to);

  uint16_t id_ = 0;
  std::string objectTypeName_, className_;
  int objectTypeIndex_ = -1, classIndex_ = -1;
  TSolidObject* part_;
  std::string name_;
  TBoxEnvelope* envelope_ = nullptr;
  std::unique_ptr<TSceneNode> heldEnvelope_;  // the envelope while the part has no node
  std::unique_ptr<TRenderableSubMesh> subMesh_;
  TCase cases_[kRenderCaseCount];
};

class TSolidObject : public TSceneObject, public IGeometryGroup, public IQuadtreeObject, public IWaterBoundsObject {
public:
  // Attached to node first, then given model and mesh (so attaching does not place it yet).
  static std::unique_ptr<TSolidObject> Create(TSceneNode* node, TSolidObjectAbstract* model, TRenderableMesh* mesh);
  // A copy of source on node: its bounds and visibility, a copy of every sub-object level by
  // level; the bounding sphere is updated.
  static std::unique_ptr<TSolidObject> CreateCopy(TSceneNode* node, TSolidObjectAbstract* model,
                                                  const TSolidObject& source, TRenderableMesh* mesh);
  ~TSolidObject() override;

  // Appends sub to the sub-objects and to level `level` (levels up to it are made, empty).
  TSolidSubObject* AddSubObject(std::unique_ptr<TSolidSubObject> sub, int level);
  int GetSubObjectCount() const { return int(subObjects_.size()); }
  // A bad index raises EEngineError "List index out of bounds (%d)".
  TSolidSubObject* GetSubObject(int index) const;
  int GetLevelCount() const { return int(levels_.size()); }
  const std::vector<TSolidSubObject*>& GetLevel(int level) const { return levels_.at(size_t(level)); }

  // The bounds of "BoundingObjects", in the node's frame.
  void SetBounds(const TModelBounds& bounds);
  float Radius() const { return radius_; }
  const TVec3& BoxMin() const { return boxMin_; }
  const TVec3& BoxMax() const { return boxMax_; }
  const TVec3& LocalCentre() const { return localCentre_; }

  bool IsInFrustum(const TFrustum& frustum) const;
  void GetWorldCentre(TVec3& out) const { out = worldCentre_; }
  // The node's world matrix; the identity without a node.
  TMat4 GetWorldMatrix() const;
  // World centre from the local centre and the node's world matrix; marks the model's bounds dirty.
  void UpdateBoundingSphere();

  void SetVisible(bool visible) { visible_ = visible; }
  TSolidObjectAbstract* Model() const { return model_; }
  TRenderableMesh* Mesh() const { return mesh_; }

  // ---- TSceneObject ----
  void SetNode(TSceneNode* node) override;
  // With a mesh and a node: UpdateBoundingSphere, then re-placed in the engine's quadtree.
  void NodeTransformChanged() override;

  // ---- IGeometryGroup: the node's matrix on the modelview stack and the mesh bound lazily ----
  void BeginGroup() override;
  void EndGroup() override;

  // ---- IQuadtreeObject ----
  TVec3 GetWorldCentre() const override { return worldCentre_; }
  float GetRadius() const override { return radius_; }
  bool IsVisible() const override { return visible_; }
  // Every sub-object of every level, in sub-object order, to the geometry renderer.
  void QueueGeometry() override;
  TSceneList* GetQuadtreeSegment() const override { return segment_; }
  void SetQuadtreeSegment(TSceneList* segment) override { segment_ = segment; }

  // ---- IWaterBoundsObject: one part per sub-object, its envelope box in the envelope's world ----
  int WaterPartCount() const override { return GetSubObjectCount(); }
  void GetWaterPartBox(int part, TVec3& boxMin, TVec3& boxMax, TMat4& world) const override;
  void QueueWaterPart(int part) override;

private:
  TSolidObject() = default;

  TSceneList* segment_ = nullptr;
  TSolidObjectAbstract* model_ = nullptr;
  bool visible_ = true;
  bool destroying_ = false;
  float radius_ = 0.0f;
  TVec3 boxMin_, boxMax_;
  TVec3 worldCentre_, localCentre_;
  TRenderableMesh* mesh_ = nullptr;
  std::vector<std::unique_ptr<TSolidSubObject>> subObjects_;
  std::vector<std::vector<TSolidSubObject*>> levels_;
};

class TSolidObjectAbstract : public TSceneObject {
public:
  // An empty model attached to node.
  static std::unique_ptr<TSolidObjectAbstract> Create(TSceneNode* node);
  // Create + LoadFromFile. A failure frees what was built and propagates.
  static std::unique_ptr<TSolidObjectAbstract> CreateFromFile(TSceneNode* node, const std::string& fileName);
  // A clone of a loaded model on node: its own nodes, bones, parts and sub-objects (new IDs),
  // the same mesh (one more use) and the same textures.
  static std::unique_ptr<TSolidObjectAbstract> CreateCopy(TSceneNode* node, TSolidObjectAbstract& source);
  ~TSolidObjectAbstract() override;

  // fileName: the ".sob" description as the caller resolved it; its mesh is the ".kvb" of the
  // same name, resolved by the mesh manager. Errors of the description, the mesh, a sub-mesh
  // range, the materials and the textures propagate; the model is then partly built (freeing
  // it cleans up). A model loads once.
  void LoadFromFile(const std::string& fileName);

  // "": the model node; otherwise the node of that name (without regard to case), or
  // EEngineError "TSolidObjectAbstract.GetNode: Node \"%s\" not found".
  TSceneNode* GetNode(const std::string& name) const;
  using TSceneObject::GetNode;
  // The part on node, or EEngineError "TSolidObjectAbstract.GetObject: Node \"%s\" not found".
  TSolidObject* GetObject(const TSceneNode* node) const;
  int GetSolidObjectCount() const { return int(parts_.size()); }
  // Parts in creation order; a bad index raises EEngineError "List index out of bounds (%d)".
  TSolidObject* GetSolidObject(int index) const;
  // Integer key: the node at that position of the name-sorted list (a bad index raises
  // EEngineError "List index out of bounds (%d)"); any other key: the node of that name, or null.
  TSceneNode* FindNode(const TVariant& key) const;
  int GetNodeCount() const { return int(nodes_.size()); }
  // Integer key: the bone node with that ID (null for an unused ID; outside the array:
  // "List index out of bounds (%d)"); any other key: the first bone in ID order whose name
  // equals the key exactly, or null.
  TSceneNode* GetBone(const TVariant& key) const;
  int GetBoneCount() const { return int(boneNodes_.size()); }
  const TMat4& GetInverseBindMatrix(int id) const { return inverseBind_.at(size_t(id)); }

  // Iterates over every sub-object of every part: start with sub = null; false after the last.
  bool NextSubObject(TSolidSubObject*& sub);

  // Every map entry named mapName exactly, in every case of every sub-object, gets texture
  // (null clears); with skipAutoLoaded, entries loaded from their files are left alone.
  void SetMap(const std::string& mapName, const TRefPtr<ITexture>& texture, bool skipAutoLoaded);
  // The texture manager's texture of fileName, then SetMap.
  void SetMapFile(const std::string& mapName, const std::string& fileName, bool skipAutoLoaded);
  void SetVisible(bool visible);

  // ---- Bounds: recomputed lazily ----
  void MarkBoundsDirty() { worldBoundsDirty_ = localBoundsDirty_ = true; }
  // The box of all part boxes' corners in world space; Radius() is half its diagonal.
  void UpdateWorldBounds();
  // The same in the model node's frame, with its own radius.
  void UpdateLocalBounds();
  TVec3 GetLocalBoundsMin() { UpdateLocalBounds(); return localMin_; }
  TVec3 GetLocalBoundsMax() { UpdateLocalBounds(); return localMax_; }
  const TVec3& LocalCentre() const { return localCentre_; }
  const TVec3& WorldCentre() const { return worldCentre_; }
  const TVec3& WorldMin() const { return worldMin_; }
  const TVec3& WorldMax() const { return worldMax_; }
  // The world radius (of the last UpdateWorldBounds) and the local one.
  float Radius() const { return radius_; }
  float LocalRadius() const { return localRadius_; }

  // Bone matrices (inverse bind x the bone's world) sent as "Eng_Bones"; nothing without bones.
  void SetBonesUniform(TShaderProgramObject& program);
  const std::vector<TMat4>& BoneMatrices() const { return boneMatrices_; }

  TRenderableMesh* Mesh() const { return mesh_; }

private:
  TSolidObjectAbstract() = default;

  TSolidObject* AddPart(std::unique_ptr<TSolidObject> part);
  void AddNodeToList(const std::string& name, TSceneNode* node);
  int NodeIndex(const std::string& name, bool& found) const;
  void BuildNode(TSceneNode* parent, const TModelNode& element);
  void BuildBones(const std::vector<TModelBone>& bones);
  void BuildBone(TSceneNode* parent, const TModelBone& element);
  void CopyNode(TSceneNode* parent, const TSceneNode& source);
  void GrowBones(int id);
  void FreeBones();

  TVec3 localCentre_, localMin_, localMax_;
  TVec3 worldCentre_, worldMin_, worldMax_;
  float radius_ = 0.0f;
  float localRadius_ = 0.0f;
  std::vector<TMat4> inverseBind_;
  std::vector<TMat4> boneMatrices_;
  std::vector<TSceneNode*> boneNodes_;                   // by ID; null where no bone has the ID
  std::vector<std::unique_ptr<TSceneNode>> boneRoots_;  // top-level bones own the others
  std::vector<std::pair<std::string, TSceneNode*>> nodes_;  // sorted by CompareText
  std::vector<std::unique_ptr<TSolidObject>> parts_;        // creation order
  TRenderableMesh* mesh_ = nullptr;
  int cursorPart_ = 0, cursorSub_ = 0;
  bool worldBoundsDirty_ = true, localBoundsDirty_ = true;
};
