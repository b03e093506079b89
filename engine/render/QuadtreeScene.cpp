#include "engine/render/QuadtreeScene.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/SettingsReader.h"
#include "engine/math/PowerOfTwo.h"
#include "engine/scene/Frustum.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

namespace {

TQuadtreeScene* gEngineQuadtree = nullptr;

// The fixed occluder every quadtree starts with, in polygon order.
constexpr TVec3 kFixedOccluder[] = {{192, -38, -8}, {57, 83, -9}, {74, 75, 40}, {125, 29, 46}, {185, -22, 37}};

// The finest cell index along one axis: the cell whose upper border is the first at or above
// the coordinate, so a point on a border belongs to the cell below it. False for points off
// the grid, the origin line included; a NaN or infinite coordinate is off the grid too, and
// is never converted to an integer.
bool CellIndex(float coordinate, float origin, float width, int segments, int& index) {
  const float cell = std::ceil((coordinate - origin) / width * float(segments)) - 1.0f;
  if (!(cell >= 0.0f && cell < float(segments))) return false;
  index = int(cell);
  return true;
}

}  // namespace

TQuadtreeScene* EngineQuadtree() { return gEngineQuadtree; }
void SetEngineQuadtree(TQuadtreeScene* quadtree) { gEngineQuadtree = quadtree; }

void TSceneList::Remove(IQuadtreeObject* object) {
  auto it = std::find(items_.begin(), items_.end(), object);
  if (it != items_.end()) items_.erase(it);
}

TQuadtreeSettings TQuadtreeSettings::Read(const TIniFile& ini) {
  TQuadtreeSettings s;
  // The player can mend the file by hand: name it, the key, what is allowed and what is written.
  const TSettingsReader r(ini, "");
  const char* q = "QuadtreeScene";
  s.SceneWidth = float(r.Float(q, "SceneWidth", 0.0, 0.0, kMaxExtent));
  // The columns reach up from z = 0: a negative height would send every part to the top.
  s.SceneHeight = float(r.Float(q, "SceneHeight", 0.0, 0.0, kMaxExtent));
  s.SceneOrigX = float(r.Float(q, "SceneOrigX", 0.0, -kMaxExtent, kMaxExtent));
  s.SceneOrigY = float(r.Float(q, "SceneOrigY", 0.0, -kMaxExtent, kMaxExtent));
  const std::string segmentsAllowed = Format("SegmentsWidth must be power of 2 (1, 2, 4, 8, ..., %d)", kMaxSegmentsWidth);
  s.SegmentsWidth = r.Integer(q, "SegmentsWidth", 0, INT32_MIN, INT32_MAX, segmentsAllowed);
  if (!IsPowerOfTwo(s.SegmentsWidth) || s.SegmentsWidth > kMaxSegmentsWidth) r.Refuse(q, "SegmentsWidth", segmentsAllowed);
  if (!(s.SceneWidth > 0.0f)) r.Refuse(q, "SceneWidth", "SceneWidth must be positive (a number greater than 0)");
  return s;
}

TQuadtreeScene::TQuadtreeScene() {
  auto occluder = std::make_unique<TOccluder>();
  for (const TVec3& v : kFixedOccluder) occluder->AddVertex(v);
  occlusion_.AddOccluder(std::move(occluder));
  occlusion_.UpdateOccluders();
}

TQuadtreeScene::~TQuadtreeScene() {
  if (gEngineQuadtree == this) gEngineQuadtree = nullptr;
  FreeGrid();
}

// Objects keep no link into a grid that goes away.
void TQuadtreeScene::FreeGrid() {
  for (IQuadtreeObject* o : objects_) o->SetQuadtreeSegment(nullptr);
  levels_.clear();
}

void TQuadtreeScene::Initialize(const TQuadtreeSettings& settings) {
  if (!IsPowerOfTwo(settings.SegmentsWidth) || settings.SegmentsWidth > TQuadtreeSettings::kMaxSegmentsWidth)
    throw EEngineError("SegmentsWidth must be power of 2");
  // The placement divides by the width: a square of no size could hold nothing.
  if (!(settings.SceneWidth > 0.0f) || !std::isfinite(settings.SceneWidth))
    throw EEngineError("SceneWidth must be positive");

  std::vector<IQuadtreeObject*> placed;
  placed.swap(objects_);
  for (IQuadtreeObject* o : placed) o->SetQuadtreeSegment(nullptr);
  levels_.clear();

  settings_ = settings;
  const int levelCount = std::countr_zero(unsigned(settings.SegmentsWidth)) + 1;
  levels_.resize(size_t(levelCount));
  for (int k = 0; k < levelCount; ++k) {
    const int t = 1 << k;
    const float side = settings.SceneWidth / float(t);
    auto& level = levels_[size_t(k)];
    level.reserve(size_t(t) * size_t(t));
    for (int i = 0; i < t; ++i)
      for (int j = 0; j < t; ++j) {
        TSceneList* parent = k == 0 ? nullptr : GetSegment(k - 1, i / 2, j / 2);
        level.push_back(std::make_unique<TSceneList>(settings.SceneOrigX + side * float(i),
                                                     settings.SceneOrigX + side * float(i + 1),
                                                     settings.SceneOrigY + side * float(j),
                                                     settings.SceneOrigY + side * float(j + 1), parent));
      }
  }
  for (IQuadtreeObject* o : placed) UpdateObject(o);
}

TSceneList* TQuadtreeScene::GetSegment(int level, int i, int j) const {
  const auto& grid = levels_.at(size_t(level));
  const int t = 1 << level;
  if (i < 0 || i >= t || j < 0 || j >= t) return nullptr;
  return grid[size_t(i) * size_t(t) + size_t(j)].get();
}

void TQuadtreeScene::Clear() {
  for (auto& level : levels_)
    for (auto& segment : level) {
      for (IQuadtreeObject* o : segment->Items()) o->SetQuadtreeSegment(nullptr);
      segment->Clear();
    }
  objects_.clear();
  occlusion_.Clear();
}

void TQuadtreeScene::UpdateObject(IQuadtreeObject* object) {
  if (levels_.empty()) return;
  if (object->GetQuadtreeSegment() == nullptr) objects_.push_back(object);
  const TVec3 c = object->GetWorldCentre();
  const float r = object->GetRadius();
  const TQuadtreeSettings& s = settings_;

  TSceneList* top = GetSegment(0, 0, 0);
  TSceneList* segment = top;
  int i = 0, j = 0;
  // Written as "not above" so that a NaN height goes to the top as well.
  if (c.z + r <= s.SceneHeight && CellIndex(c.x, s.SceneOrigX, s.SceneWidth, s.SegmentsWidth, i) &&
      CellIndex(c.y, s.SceneOrigY, s.SceneWidth, s.SegmentsWidth, j))
    segment = GetSegment(GetLevelCount() - 1, i, j);
  while (!segment->Holds(c.x, c.y, r) && segment->Parent) segment = segment->Parent;

  TSceneList* current = object->GetQuadtreeSegment();
  if (segment == current) return;
  if (current) current->Remove(object);
  object->SetQuadtreeSegment(segment);
  segment->Add(object);
}

void TQuadtreeScene::RemoveObject(IQuadtreeObject* object) {
  if (TSceneList* segment = object->GetQuadtreeSegment()) segment->Remove(object);
  object->SetQuadtreeSegment(nullptr);
  auto it = std::find(objects_.begin(), objects_.end(), object);
  if (it != objects_.end()) objects_.erase(it);
}

void TQuadtreeScene::SelectObjects(const TFrustum& frustum, bool useOcclusion, const TAddObjectCallback& callback,
                                   void* data) {
  if (!callback) throw EEngineError("QuadtreeScene.SelectObjects: AddObjectCallBack must be assigned! ");
  if (levels_.empty()) return;
  const TQuadtreeSettings& s = settings_;
  Visit(0, 0, 0, s.SceneOrigX + s.SceneWidth / 2.0f, s.SceneOrigY + s.SceneWidth / 2.0f, frustum, useOcclusion,
        callback, data);
}

// (x, y) is the centre of segment [i][j] of the level; children are taken by index rather than
// found again from their centres, which is the same segment without the float round trip.
void TQuadtreeScene::Visit(int level, int i, int j, float x, float y, const TFrustum& frustum, bool useOcclusion,
                           const TAddObjectCallback& callback, void* data) {
  const TSceneList* segment = GetSegment(level, i, j);
  // By index: a callback that queues geometry does not move objects, but an index walk stays
  // in bounds even if one did.
  for (int n = 0; n < segment->GetCount(); ++n) {
    IQuadtreeObject* o = segment->Get(n);
    if (!o->IsVisible()) continue;
    const TVec3 centre = o->GetWorldCentre();
    const float radius = o->GetRadius();
    if (!frustum.IsSphereVisible(centre, radius)) continue;
    if (useOcclusion && occlusion_.IsOccluded(centre, radius)) continue;
    callback(data, o);
  }
  if (level + 1 >= GetLevelCount()) return;
  const float q = settings_.SceneWidth / float(1 << (level + 2));
  const float halfHeight = settings_.SceneHeight / 2.0f;
  struct TChild {
    int di, dj;
    float sx, sy;
  };
  static constexpr TChild kChildren[] = {{0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1}, {0, 1, -1, 1}};
  for (const TChild& c : kChildren) {
    const float cx = x + c.sx * q;
    const float cy = y + c.sy * q;
    if (frustum.IsColumnBoxVisible(Vec3Make(cx, cy, halfHeight), q, halfHeight))
      Visit(level + 1, 2 * i + c.di, 2 * j + c.dj, cx, cy, frustum, useOcclusion, callback, data);
  }
}

void TQuadtreeScene::QueueVisible(const TFrustum& frustum) {
  SelectObjects(
      frustum, false, [](void* data, IQuadtreeObject* o) { static_cast<TQuadtreeScene*>(data)->QueueObject(o); },
      this);
}
