#pragma once
// The engine's spatial index of model parts: a square of the ground plane covered by a
// pyramid of grids. Level 0 is one segment for the whole square, level k has 2^k x 2^k
// segments, the finest level SegmentsWidth x SegmentsWidth. Each object sits in exactly one
// segment: the finest that holds its bounding circle (x and y, borders inclusive), or the top
// segment when it reaches above SceneHeight, lies off the square or is too large. A selection
// walks the pyramid from the top, descends only into segments whose column box (z from 0 to
// SceneHeight) passes the frustum, and tests each object's sphere.
//
// Lifecycle: construct (with the one fixed occluder) -> Initialize (builds the grid; may be
// called again, the objects already placed are placed anew) -> UpdateObject / RemoveObject as
// objects move and die -> Clear empties everything (the engine's Stop). The lists hold plain
// pointers to objects they do not own. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Occlusion.h"
#include "engine/render/QuadtreeObject.h"

class TFrustum;
class TIniFile;

// One segment: its objects (in order of arrival), its rectangle and its parent (null at level 0).
class TSceneList {
public:
  TSceneList(float minX, float maxX, float minY, float maxY, TSceneList* parent)
      : MinX(minX), MaxX(maxX), MinY(minY), MaxY(maxY), Parent(parent) {}

  int GetCount() const { return int(items_.size()); }
  IQuadtreeObject* Get(int index) const { return items_.at(size_t(index)); }
  const std::vector<IQuadtreeObject*>& Items() const { return items_; }
  void Add(IQuadtreeObject* object) { items_.push_back(object); }
  // Removes the first entry of object, keeping the order of the rest; nothing when absent.
  void Remove(IQuadtreeObject* object);
  void Clear() { items_.clear(); }

  // The circle (x, y, r) lies within the rectangle, borders included.
  bool Holds(float x, float y, float r) const {
    return x - r >= MinX && y - r >= MinY && x + r <= MaxX && y + r <= MaxY;
  }

  const float MinX, MaxX, MinY, MaxY;
  TSceneList* const Parent;

private:
  std::vector<IQuadtreeObject*> items_;
};

// The "[QuadtreeScene]" keys of "Engine.ini".
struct TQuadtreeSettings {
  float SceneWidth = 0.0f;
  float SceneHeight = 0.0f;
  float SceneOrigX = 0.0f;
  float SceneOrigY = 0.0f;
  int SegmentsWidth = 0;

  // The finest grid: 256 x 256 segments (87,381 in the pyramid) is more than any venue needs.
  static constexpr int kMaxSegmentsWidth = 256;
  // Coordinates and sizes are metres within this distance of the origin.
  static constexpr double kMaxExtent = 1.0e6;

  // Missing keys read as 0, unreadable ones too (with a warning in the log). A SegmentsWidth
  // that is no power of 2 from 1 to kMaxSegmentsWidth, a SceneWidth that is not above 0, a
  // SceneHeight below 0, or a value beyond kMaxExtent raises EEngineError naming the file, section and key, what is
  // allowed and the text written there.
  static TQuadtreeSettings Read(const TIniFile& ini);
};

class TQuadtreeScene {
public:
  // The callback of a selection: data as given to SelectObjects, then the selected object.
  using TAddObjectCallback = std::function<void(void* data, IQuadtreeObject* object)>;

  // An empty object list and the occlusion system with its fixed occluder; no grid yet.
  TQuadtreeScene();
  // Objects still placed forget their segment.
  ~TQuadtreeScene();
  TQuadtreeScene(const TQuadtreeScene&) = delete;
  TQuadtreeScene& operator=(const TQuadtreeScene&) = delete;

  // Builds the grid from the settings in place of the old one. A SegmentsWidth that is not a
  // power of two (0 included) or above kMaxSegmentsWidth raises EEngineError "SegmentsWidth
  // must be power of 2", a
  // SceneWidth that is not a positive number "SceneWidth must be positive"; either leaves the
  // old grid in place.
  void Initialize(const TQuadtreeSettings& settings);
  void Initialize(const TIniFile& engineIni) { Initialize(TQuadtreeSettings::Read(engineIni)); }
  bool IsInitialized() const { return !levels_.empty(); }

  // Empties every segment (each object forgets its segment) and the object list, and frees
  // every occluder, the fixed one too.
  void Clear();

  // (Re)places an object from its current bounds; an object without a segment joins the end
  // of the object list. Nothing before Initialize. A move that keeps the object in its
  // segment changes nothing.
  void UpdateObject(IQuadtreeObject* object);
  // Takes the object out of its segment and the object list; harmless for an object that is
  // not placed (after Clear, or never).
  void RemoveObject(IQuadtreeObject* object);

  // The object list, in order of first placement.
  int GetObjectCount() const { return int(objects_.size()); }
  IQuadtreeObject* GetObject(int index) const { return objects_.at(size_t(index)); }

  // Calls callback(data, object) for every visible object whose sphere passes the frustum
  // (and, with useOcclusion, is not hidden by an occluder): the top segment first, then each
  // of the four children whose column box passes, depth first. An empty callback raises
  // EEngineError "QuadtreeScene.SelectObjects: AddObjectCallBack must be assigned! ".
  void SelectObjects(const TFrustum& frustum, bool useOcclusion, const TAddObjectCallback& callback, void* data);
  // Adds the object's geometry to the renderer's lists.
  void QueueObject(IQuadtreeObject* object) { object->QueueGeometry(); }
  // SelectObjects without occlusion, queueing every selected object.
  void QueueVisible(const TFrustum& frustum);

  const TQuadtreeSettings& Settings() const { return settings_; }
  int GetLevelCount() const { return int(levels_.size()); }
  // Segment [i][j] of level k (i along x, j along y); level 0 holds the top segment [0][0].
  TSceneList* GetSegment(int level, int i, int j) const;
  TOcclusionSystem& OcclusionSystem() { return occlusion_; }

private:
  void FreeGrid();
  void Visit(int level, int i, int j, float x, float y, const TFrustum& frustum, bool useOcclusion,
             const TAddObjectCallback& callback, void* data);

  std::vector<IQuadtreeObject*> objects_;
  TQuadtreeSettings settings_;
  // levels_[k] holds 2^k x 2^k segments, [i][j] at i * 2^k + j.
  std::vector<std::vector<std::unique_ptr<TSceneList>>> levels_;
  TOcclusionSystem occlusion_;
};

// The quadtree of the engine, which model parts update themselves in; null when there is none.
// The engine sets it when it creates its quadtree and clears it before freeing it.
TQuadtreeScene* EngineQuadtree();
void SetEngineQuadtree(TQuadtreeScene* quadtree);
