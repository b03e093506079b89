/*
 * Defines the game's eight object classes and their shared order lists. Checkpoints and nav points
 * join process-wide vectors and keep an Order from 0 that the editor can swap or insert at; the
 * gap closes when an object is destroyed. Start points keep a plain list. Each class takes its
 * prop in Init, publishes editor properties from static tables, and saves and loads custom
 * attributes. PrepareGate turns a checkpoint into an anchored floating gate that Crossed and
 * DistanceToLine test against, while a boat swaps its icon prop for a craft loaded through the
 * replaceable BoatCraftLoader.
 */
#include "game/scene/GameObjects.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/Console.h"
#include "core/FileServices.h"
#include "game/craft/BoatCraft.h"
#include "engine/physics/BuoyObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/DebugDraw.h"
#include "engine/water/GroundHeight.h"
#include "engine/water/WaterBase.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameScene.h"
#include "platform/Assert.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Xml.h"

namespace {

// The prop-group hook for classes that pick their own prop.
std::string NoGroup() { return {}; }

template <class T>
const TGameObjectClass MakeClass(const char* typeName, std::string (*group)()) {
  // The lambda captures nothing, so it converts to the plain function pointer that
  // TGameObjectClass::Create holds.
  return {typeName, group, [](TGameScene& scene, const std::string& prop, const std::string& name) -> TGameObject* {
            return CreateGameObject<T>(scene, prop, name);
          }};
}

// Leaves list and closes the gap in the orders of the rest.
template <class T>
void LeaveOrderedList(std::vector<T*>& list, T* self) {
  // Every order above the leaver drops by one, so orders 0,1,2,3 without the object at 1 become
  // 0,1,2.
  for (T* other : list)
    if (other->Order > self->Order) --other->Order;
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

// Clamps into 0..count-1. With count 0, last is -1 and the result is still 0.
int ClampOrder(int value, size_t count) {
  const int last = int(count) - 1;
  if (value > last) value = last;
  if (value < 0) value = 0;
  return value;
}

template <class T>
void SwapOrder(std::vector<T*>& list, T* self, int value) {
  // Swaps with whichever object holds the target order. With orders 0 to 3, setting the object at
  // 3 to 1 gives the object at 1 order 3 and the caller order 1; a value of 9 is first clamped to
  // 3.
  value = ClampOrder(value, list.size());
  for (T* other : list)
    if (other->Order == value) {
      other->Order = self->Order;
      break;
    }
  self->Order = value;
}

template <class T>
void InsertOrder(std::vector<T*>& list, T* self, int value) {
  // Shifts every order at or above value up by one, the caller's own included, and then sets the
  // caller. A0 B1 C2 with the caller at 3, inserted at 1, gives A0 B2 C3 and the caller at 1.
  value = ClampOrder(value, list.size());
  for (T* other : list)
    if (other->Order >= value) ++other->Order;
  self->Order = value;
}

// Custom-attribute text: single-precision numbers in their shortest text, Booleans
// "true"/"false".
void WriteValue(TXmlNode& attributes, const char* name, float value) { attributes.WriteChildSingle(name, value); }

std::string FloatText(float value) { return SingleToStr(value); }

// Local bounds are relative to the model node and world bounds are in world space. A support table
// without the matching entry raises.
TPropBounds ModelBounds(TSceneObject& model, bool world) {
  const TPropModelSupport& support = PropModelSupport();
  const auto& get = world ? support.WorldBounds : support.LocalBounds;
  if (!get) throw EEngineError("TGameObject: no model support for bounds");
  return get(model);
}

// The text of Order above the model, in the object's own frame.
void DrawOrderLabel(TSceneObject& model, int order) {
  // The label sits above the local centre, raised by the bounding radius along z, so it clears the
  // model.
  const TPropBounds local = ModelBounds(model, false);
  DbgDrawText(local.Centre + Vec3Make(0.0f, 0.0f, local.Radius), IntToStr(order));
}

template <class T, class V>
TPublishedProperty FloatProperty(const char* name, V T::*field) {
  return {name, TPropertyKind::Float,
          [field](const TGameObject& o) { return FloatText(static_cast<const T&>(o).*field); },
          [field](TGameObject& o, const std::string& text) { static_cast<T&>(o).*field = StrToFloat(text); }};
}

}  // namespace

// Function-local statics shared by every scene in the process. Objects join them in Init and leave
// them in their destructors.
std::vector<TCheckpoint*>& Checkpoints() {
  static std::vector<TCheckpoint*> list;
  return list;
}

std::vector<TNavPoint*>& NavPoints() {
  static std::vector<TNavPoint*> list;
  return list;
}

std::vector<TStartPoint*>& StartPoints() {
  static std::vector<TStartPoint*> list;
  return list;
}

// These are the names the registry and "GameScene" files use; they differ from the TypeName
// strings in each class record.
void RegisterGameClasses(const std::function<void(const std::string&, const TGameObjectClass&)>& add) {
  add("CheckpointLeft", TLeftCheckpoint::Class());
  add("CheckpointRight", TRightCheckpoint::Class());
  add("Jump", TJump::Class());
  add("Obstacle", TObstacle::Class());
  add("NavPoint", TNavPoint::Class());
  add("StartPoint", TStartPoint::Class());
  add("Boat", TBoat::Class());
  add("FloatingObject", TFloatingObject::Class());
}

// ---------------- TCheckpoint ----------------

bool TCheckpoint::KeepGatesStill = false;

const TGameObjectClass& TLeftCheckpoint::Class() {
  static const TGameObjectClass cls = MakeClass<TLeftCheckpoint>("TLeftCheckpoint", NoGroup);
  return cls;
}

const TGameObjectClass& TRightCheckpoint::Class() {
  static const TGameObjectClass cls = MakeClass<TRightCheckpoint>("TRightCheckpoint", NoGroup);
  return cls;
}

// Side 0 is the left gate and any other value the right.
TCheckpoint::TCheckpoint(TGameScene& scene, const std::string& name, int side) : TGameObject(scene, name), Side(side) {}

TCheckpoint::~TCheckpoint() {
  // Only an object that Init listed leaves the list and closes the order gap.
  if (listed_) LeaveOrderedList(Checkpoints(), this);
}

void TCheckpoint::Init(const std::string&) {
  // The file's prop name is ignored; the side picks the prop.
  TGameObject::Init(Side == 0 ? "checkpoint_left" : "checkpoint_right");
  // A new checkpoint takes the next order at the end: the fourth one gets 3.
  Order = int(Checkpoints().size());
  Checkpoints().push_back(this);
  listed_ = true;
  // The gate stays out of the solver until PrepareGate anchors it.
  if (GetProp() && GetProp()->GetBody()) GetProp()->GetBody()->SetSimulated(false);
}

std::span<const TPublishedProperty> TCheckpoint::PublishedProperties() const {
  // Built once and shared by every checkpoint; the returned span points at this static array.
  static const TPublishedProperty properties[] = {
      {"Order", TPropertyKind::Integer, [](const TGameObject& o) { return IntToStr(static_cast<const TCheckpoint&>(o).Order); },
       [](TGameObject& o, const std::string& t) { static_cast<TCheckpoint&>(o).SetOrder(StrToInt(t)); }},
      {"AddsTurbo", TPropertyKind::Boolean,
       [](const TGameObject& o) { return BoolToStr(static_cast<const TCheckpoint&>(o).AddsTurbo); },
       [](TGameObject& o, const std::string& t) { static_cast<TCheckpoint&>(o).AddsTurbo = StrToBool(t); }},
  };
  return properties;
}

void TCheckpoint::ApplyEnabled() {
  TGameObject::ApplyEnabled();
  // When the object is active, the base has just put the body back in the solver; KeepGatesStill
  // takes it out again.
  if (KeepGatesStill && GetProp() && GetProp()->GetBody()) GetProp()->GetBody()->SetSimulated(false);
}

void TCheckpoint::SaveAttributes(TXmlNode& attributes) const {
  attributes.WriteChildString("Order", IntToStr(Order));
  attributes.WriteChildString("Turbo", BoolToStr(AddsTurbo));
}

void TCheckpoint::LoadAttributes(const TXmlNode& attributes) {
  // Order keeps the value Init gave unless the file has one; a missing Turbo reads as false.
  if (attributes.Child("Order")) Order = attributes.RequiredChildInteger("Order");
  AddsTurbo = attributes.ChildBool("Turbo", false);
}

void TCheckpoint::PrepareGate() {
  // Only the horizontal part of the gate's world Y axis counts.
  TVec3 direction = GetWorldAxisY();
  direction.z = 0.0f;
  // A gate set straight up or down in the track's file has no line to cross.
  if (Vec3IsNull(direction))
    throw EEngineError(Format("TCheckpoint.PrepareGate: %s: gate \"%s\" points straight up or down; its Direction "
                              "needs a horizontal part",
                              GetScene().GameSceneFile().c_str(), GetName().c_str()));
  GateDirection = Vec3Normalized(direction);
  // The normal is the direction turned a quarter turn counter-clockwise: direction (1,0,0) gives
  // normal (0,1,0).
  GateNormal = Vec3Make(-GateDirection.y, GateDirection.x, 0.0f);

  TProp* prop = GetProp();
  auto* body = prop ? dynamic_cast<TBuoyObject*>(prop->GetBody()) : nullptr;
  if (!prop || !prop->GetModel() || !body)
    throw EEngineError(Format("TCheckpoint.PrepareGate: gate \"%s\" needs a model and a floating body", GetName().c_str()));

  const TWaterBase* water = CurrentWater();
  TMat4& local = GetLocalMatrixRef();
  // Puts the gate at the water level, or at 0 without water, before its world bounds are taken.
  local.m[3][2] = water ? water->Level : 0.0f;
  UpdateWorld(true);

  const TPropBounds localBounds = ModelBounds(*prop->GetModel(), false);
  // The anchor point on the body is the local centre moved down by the model's lowest z.
  TVec3 bodyPoint = localBounds.Centre;
  bodyPoint.z += localBounds.Min.z;
  const TPropBounds worldBounds = ModelBounds(*prop->GetModel(), true);
  // Without a ground the sea floor is taken as flat at height 0.
  const IGroundHeight* ground = GroundHeightSource();
  const TVec3 worldPoint = Vec3Make(worldBounds.Centre.x, worldBounds.Centre.y,
                                    ground ? ground->GetGroundHeight(worldBounds.Centre.x, worldBounds.Centre.y) : 0.0f);

  body->SetSimulated(true);
  for (auto& buoy : body->Buoys) buoy->PerTrianglePlanes = false;
  // Anchors the body point to the ground straight below the model's world centre. The last
  // argument is twice the water's wave range, or 0 without water.
  body->AddAnchor(bodyPoint, worldPoint, 2.0f * (water ? water->WaveRange : 0.0f));
  body->SleepMode = 2;
  body->SleepDistanceSq = 10000.0f;
  // Per-triangle planes are switched off for every buoy, and the body is put to sleep after its
  // sleep settings are set.
  body->SetSleeping(true);
}

// Tests the step from p to q in the horizontal plane: it crosses when its two ends lie on
// different sides of the gate line. A point exactly on the line has sign 0, so a step that starts
// or ends on the line from one side counts, while a step along the line does not. With normal
// (0,1,0), p at (0,-1) and q at (0,1) relative to the gate, the signs are -1 and 1, so the step
// crossed.
bool TCheckpoint::Crossed(const TVec3& p, const TVec3& q, bool& missed) const {
  const TVec3 position = GetPosition();
  TVec3 a = p - position;
  TVec3 b = q - position;
  a.z = 0.0f;
  b.z = 0.0f;
  auto sign = [](float v) { return v > 0.0f ? 1 : v < 0.0f ? -1 : 0; };
  if (sign(Vec3Dot(a, GateNormal)) == sign(Vec3Dot(b, GateNormal))) return false;
  // missed is written only for a crossing and is true when both ends lie behind the gate's
  // position along GateDirection. In the example above both dot products are 0, so missed is
  // false.
  missed = Vec3Dot(a, GateDirection) < 0.0f && Vec3Dot(b, GateDirection) < 0.0f;
  return true;
}

// Distance from point to the gate's line through its position, using the line's normal form a x +
// b y + c. With GateDirection (1,0), position (5,5) and point (7,8): a is 0, b is 1, c is -5, and
// the distance is 3.
float TCheckpoint::DistanceToLine(const TVec2& point) const {
  const TVec3 position = GetPosition();
  const float length = std::sqrt(GateDirection.x * GateDirection.x + GateDirection.y * GateDirection.y);
  // Before PrepareGate there is no line: the distance to the gate itself, not a NaN.
  if (length == 0.0f) return std::hypot(point.x - position.x, point.y - position.y);
  const float a = -GateDirection.y / length;
  const float b = GateDirection.x / length;
  const float c = -(a * position.x + b * position.y);
  return std::fabs(a * point.x + b * point.y + c);
}

void TCheckpoint::SetOrder(int value) { SwapOrder(Checkpoints(), this, value); }
void TCheckpoint::InsertAtOrder(int value) { InsertOrder(Checkpoints(), this, value); }

void TCheckpoint::DebugDraw() {
  TSceneObject* model = GetProp() ? GetProp()->GetModel() : nullptr;
  if (!model) return;
  if (AddsTurbo)
    DbgSetColorRGB(0.93f, 0.68f, 0.01f);
  else
    DbgSetColorRGB(1.0f, 1.0f, 1.0f);
  // The flattened local Y axis is drawn 10 units long from the model's world centre; a vertical
  // axis draws no line.
  TVec3 axis = GetLocalAxisY();
  axis.z = 0.0f;
  if (!Vec3IsNull(axis)) {
    const TVec3 centre = ModelBounds(*model, true).Centre;
    DbgBegin();
    DbgDrawLine(centre, centre + Vec3Normalized(axis) * 10.0f);
    DbgEnd();
  }
  DrawOrderLabel(*model, Order);
}

// ---------------- TCourseMarker ----------------

bool TCourseMarker::ShowMarkers = false;

void TCourseMarker::ApplyEnabled() {
  TGameObject::ApplyEnabled();
  // Markers stay hidden unless ShowMarkers is set, while their body and shapes still follow the
  // enabled state.
  if (!ShowMarkers && GetProp()) GetProp()->SetModelVisible(false);
}

// ---------------- TNavPoint ----------------

const TGameObjectClass& TNavPoint::Class() {
  static const TGameObjectClass cls = MakeClass<TNavPoint>("TNavPoint", NoGroup);
  return cls;
}

TNavPoint::~TNavPoint() {
  if (listed_) LeaveOrderedList(NavPoints(), this);
}

void TNavPoint::Init(const std::string&) {
  TGameObject::Init("NavPoint");
  // Base Init leaves the clone as Activate made it, shown. ApplyEnabled applies this class's rules
  // at once, so the marker can be hidden.
  ApplyEnabled();
  Order = int(NavPoints().size());
  NavPoints().push_back(this);
  listed_ = true;
}

std::span<const TPublishedProperty> TNavPoint::PublishedProperties() const {
  static const TPublishedProperty properties[] = {
      {"Order", TPropertyKind::Integer, [](const TGameObject& o) { return IntToStr(static_cast<const TNavPoint&>(o).Order); },
       [](TGameObject& o, const std::string& t) { static_cast<TNavPoint&>(o).SetOrder(StrToInt(t)); }},
      FloatProperty("Dist", &TNavPoint::Dist),
      FloatProperty("Track1", &TNavPoint::Track1),
      FloatProperty("Track2", &TNavPoint::Track2),
      FloatProperty("Track3", &TNavPoint::Track3),
  };
  return properties;
}

void TNavPoint::SaveAttributes(TXmlNode& attributes) const {
  attributes.WriteChildString("Order", IntToStr(Order));
  WriteValue(attributes, "Dist", Dist);
  WriteValue(attributes, "Track1", Track1);
  WriteValue(attributes, "Track2", Track2);
  WriteValue(attributes, "Track3", Track3);
}

void TNavPoint::LoadAttributes(const TXmlNode& attributes) {
  // Every value is required, so an incomplete record raises. The Order read here replaces the one
  // Init gave without shifting the other points.
  Order = attributes.RequiredChildInteger("Order");
  Dist = attributes.RequiredChildFloat("Dist");
  Track1 = attributes.RequiredChildFloat("Track1");
  Track2 = attributes.RequiredChildFloat("Track2");
  Track3 = attributes.RequiredChildFloat("Track3");
}

TVec3 TNavPoint::LanePoint(int index) const {
  // There are three lanes, index 0 to 2. Each Track value is a fraction of Dist along the local Y
  // axis: Track2 of 0.5 with Dist 20 puts lane 1 10 units from the point.
  RangeCheck(index >= 0 && index <= 2);
  const float track = index == 0 ? Track1 : index == 1 ? Track2 : Track3;
  return GetPosition() + GetLocalAxisY() * (track * Dist);
}

TNavPoint* TNavPoint::NextNavPoint() const {
  // The last order wraps to 0, so with orders 0 to 2 the point at 2 links to 0.
  const int next = Order == int(NavPoints().size()) - 1 ? 0 : Order + 1;
  for (TNavPoint* point : NavPoints())
    if (point->Order == next) return point;
  // When no point holds the next order, the point is its own successor.
  return const_cast<TNavPoint*>(this);
}

void TNavPoint::SetOrder(int value) { SwapOrder(NavPoints(), this, value); }
void TNavPoint::InsertAtOrder(int value) { InsertOrder(NavPoints(), this, value); }

void TNavPoint::DebugDraw() {
  TSceneObject* model = GetProp() ? GetProp()->GetModel() : nullptr;
  if (!model) return;
  const TVec3 centre = ModelBounds(*model, true).Centre;
  const TVec3 axis = GetLocalAxisY();
  const TNavPoint* next = NextNavPoint();
  DbgBegin();
  DbgSetColorRGB(0.0f, 0.0f, 1.0f);
  // The blue bar spans Dist both ways along the local Y axis; the darker lines join each lane to
  // the same lane of the next point.
  DbgDrawLine(centre, centre + axis * Dist);
  DbgDrawLine(centre, centre - axis * Dist);
  for (int lane = 0; lane < 3; ++lane) DbgDrawCross(Vec3Make(0.0f, 0.0f, 1.0f), LanePoint(lane));
  DbgSetColorRGB(0.0f, 0.0f, 0.5f);
  for (int lane = 0; lane < 3; ++lane) DbgDrawLine(LanePoint(lane), next->LanePoint(lane));
  DbgEnd();
  DrawOrderLabel(*model, Order);
}

// ---------------- TStartPoint ----------------

const TGameObjectClass& TStartPoint::Class() {
  static const TGameObjectClass cls = MakeClass<TStartPoint>("TStartPoint", NoGroup);
  return cls;
}

TStartPoint::~TStartPoint() {
  // Start points keep no order, only a place in the list.
  if (listed_) StartPoints().erase(std::remove(StartPoints().begin(), StartPoints().end(), this), StartPoints().end());
}

void TStartPoint::Init(const std::string&) {
  // Shares the nav point prop.
  TGameObject::Init("NavPoint");
  ApplyEnabled();
  StartPoints().push_back(this);
  listed_ = true;
}

void TStartPoint::DebugDraw() {
  DbgSetColorRGB(1.0f, 0.0f, 0.0f);
  // Draws a 2 by 1 by 1 box in the object's own frame and needs no prop.
  DbgDrawBox(2.0f, 1.0f, 1.0f);
}

// ---------------- TBoat ----------------

TBoatCraftLoader& BoatCraftLoader() {
  // Defaults to LoadBoatWaterCraft; a test can replace the loader through the returned reference.
  static TBoatCraftLoader loader = &LoadBoatWaterCraft;
  return loader;
}

const TGameObjectClass& TBoat::Class() {
  static const TGameObjectClass cls = MakeClass<TBoat>("TBoat", NoGroup);
  return cls;
}

TBoat::~TBoat() { FreeCraft(); }

// The icon prop stands for the boat until a craft is loaded.
void TBoat::Init(const std::string&) { TGameObject::Init("boaticon"); }

namespace {

// A skin typed into the editor's grid that the boat cannot wear raises with the reason, where
// SetSkinID and SetSkinNum (which loading uses) would drop it silently. Without a craft only
// the value the boat already has passes; with one, a skin of the craft or none.
void CheckSkinID(const TBoat& boat, const std::string& id) {
  const IBoatCraft* craft = boat.GetCraft();
  if (!craft) {
    if (id != boat.SkinID)
      throw EEngineError("SkinID: the boat has no craft to wear a skin; choose a BoatFile first");
    return;
  }
  if (id.empty()) return;
  std::string skins;
  // Builds the list of skin names while searching, for the error text, such as "skins: red, blue".
  for (int i = 0; i < craft->SkinCount(); ++i) {
    if (craft->SkinName(i) == id) return;
    skins += (i ? ", " : "") + craft->SkinName(i);
  }
  throw EEngineError(Format("SkinID: %s has no skin \"%s\" (%s)", boat.BoatFile.c_str(), id.c_str(),
                            skins.empty() ? "it has none" : ("skins: " + skins).c_str()));
}

void CheckSkinNum(const TBoat& boat, int value) {
  const IBoatCraft* craft = boat.GetCraft();
  if (!craft) {
    if (value != boat.GetSkinNum())
      throw EEngineError("SkinNum: the boat has no craft to wear a skin; choose a BoatFile first");
    return;
  }
  const int count = craft->SkinCount();
  // -1 means no skin; with three skins, the values 0 to 2 also pass.
  if (value >= -1 && value < count) return;
  throw EEngineError(count > 0 ? Format("SkinNum: %s has skins 0 to %d (-1 for none)", boat.BoatFile.c_str(), count - 1)
                               : Format("SkinNum: %s has no skins (-1 for none)", boat.BoatFile.c_str()));
}

}  // namespace

std::span<const TPublishedProperty> TBoat::PublishedProperties() const {
  static const TPublishedProperty properties[] = {
      {"BoatFile", TPropertyKind::String, [](const TGameObject& o) { return static_cast<const TBoat&>(o).BoatFile; },
       [](TGameObject& o, const std::string& t) { static_cast<TBoat&>(o).SetBoatFile(t); }},
      {"SkinID", TPropertyKind::String, [](const TGameObject& o) { return static_cast<const TBoat&>(o).SkinID; },
       [](TGameObject& o, const std::string& t) {
         auto& boat = static_cast<TBoat&>(o);
         // Checked first, so a bad value raises with its reason instead of being cleared by
         // SetSkinID.
         CheckSkinID(boat, t);
         boat.SetSkinID(t);
       }},
      {"SkinNum", TPropertyKind::Integer, [](const TGameObject& o) { return IntToStr(static_cast<const TBoat&>(o).GetSkinNum()); },
       [](TGameObject& o, const std::string& t) {
         auto& boat = static_cast<TBoat&>(o);
         const int value = StrToInt(t);
         CheckSkinNum(boat, value);
         boat.SetSkinNum(value);
       }},
  };
  return properties;
}

void TBoat::SaveAttributes(TXmlNode& attributes) const {
  attributes.WriteChildString("BoatFile", BoatFile);
  attributes.WriteChildString("SkinID", SkinID);
}

void TBoat::LoadAttributes(const TXmlNode& attributes) {
  const std::string file = attributes.ChildString("BoatFile");
  // The name is resolved through the search paths when file services exist.
  if (!file.empty()) SetBoatFile(FileServices() ? FileServices()->FindFile(file) : file);
  SkinID = attributes.ChildString("SkinID");
  // SetBoatFile has cleared SkinID, so the read value is put back and applied; a skin the craft
  // lacks ends up cleared.
  if (!SkinID.empty()) SetSkinID(SkinID);
}

void TBoat::FreeCraft() {
  if (!craft_) return;
  TSceneNode* node = craft_->CraftNode();
  // craft_ is cleared before the node is freed, and a craft node without a parent is left in
  // place.
  craft_ = nullptr;
  if (TSceneNode* parent = node->GetParent()) parent->FreeChild(node);
}

void TBoat::SetBoatFile(const std::string& fileName) {
  if (!fileName.empty()) {
    const TBoatCraftLoader& loader = BoatCraftLoader();
    if (!loader) throw EEngineError(Format("TBoat.SetBoatFile: no craft loader for %s", fileName.c_str()));
    // Only the file-name part is kept in BoatFile and in the craft node's name; the loader gets
    // the full path.
    const std::string file = std::filesystem::path(fileName).filename().string();
    // The new craft first: a file that does not load leaves the boat, its craft and its file
    // name as they were, so a save never writes a name the next load fails on.
    IBoatCraft* craft = loader(GetScene().RootNode(), GetName() + "_" + file, fileName);
    FreeCraft();
    craft_ = craft;
    BoatFile = file;
    TSceneNode* node = craft_->CraftNode();
    // The craft starts at the object's local matrix; WorldChanged keeps it there afterwards.
    node->GetLocalMatrixRef() = GetLocalMatrixRef();
    node->UpdateWorld(true);
  } else {
    FreeCraft();
    BoatFile.clear();
  }
  // The icon prop is enabled only while there is no craft, and either branch clears the skin.
  SetEnabled(craft_ == nullptr);
  SkinID.clear();
}

void TBoat::SetSkinID(const std::string& id) {
  if (!craft_) return;
  for (int i = 0; i < craft_->SkinCount(); ++i)
    if (craft_->SkinName(i) == id) {
      SkinID = id;
      craft_->UseSkinByName(id);
      return;
    }
  // An unknown name clears SkinID and takes the skin off.
  SkinID.clear();
  craft_->UseSkin(-1);
}

int TBoat::GetSkinNum() const {
  // Returns the index of SkinID among the craft's skins, or -1 without a craft or without a match.
  if (!craft_) return -1;
  for (int i = 0; i < craft_->SkinCount(); ++i)
    if (craft_->SkinName(i) == SkinID) return i;
  return -1;
}

void TBoat::SetSkinNum(int value) {
  if (!craft_) return;
  craft_->UseSkin(value);
  // Out-of-range values still go to UseSkin, but SkinID is cleared for them.
  SkinID = value >= 0 && value < craft_->SkinCount() ? craft_->SkinName(value) : std::string();
}

void TBoat::WorldChanged() {
  if (!craft_) return;
  TSceneNode* node = craft_->CraftNode();
  // Copies the object's local matrix to the craft node, so moving the object moves the craft.
  node->GetLocalMatrixRef() = GetLocalMatrixRef();
  node->UpdateWorld(true);
}

// ---------------- Prop-group classes ----------------

const TGameObjectClass& TJump::Class() {
  // Group classes name the prop-library group their props come from.
  static const TGameObjectClass cls = MakeClass<TJump>("TJump", [] { return std::string("jumps"); });
  return cls;
}

const TGameObjectClass& TObstacle::Class() {
  static const TGameObjectClass cls = MakeClass<TObstacle>("TObstacle", [] { return std::string("obstacles"); });
  return cls;
}

const TGameObjectClass& TFloatingObject::Class() {
  static const TGameObjectClass cls =
      MakeClass<TFloatingObject>("TFloatingObject", [] { return std::string("floatingobjects"); });
  return cls;
}

std::span<const TPublishedProperty> TFloatingObject::PublishedProperties() const {
  static const TPublishedProperty properties[] = {
      {"Sleep", TPropertyKind::Boolean, [](const TGameObject& o) { return BoolToStr(static_cast<const TFloatingObject&>(o).Sleep); },
       [](TGameObject& o, const std::string& t) { static_cast<TFloatingObject&>(o).SetSleep(StrToBool(t)); }},
  };
  return properties;
}

void TFloatingObject::SaveAttributes(TXmlNode& attributes) const {
  attributes.WriteChildString("Sleep", BoolToStr(Sleep));
}

void TFloatingObject::LoadAttributes(const TXmlNode& attributes) {
  // Sleep is applied only when the file has it; otherwise the body keeps its state.
  if (attributes.Child("Sleep")) SetSleep(attributes.RequiredChildBool("Sleep"));
}

void TFloatingObject::SetSleep(bool value) {
  Sleep = value;
  TRigidBody* body = GetProp() ? GetProp()->GetBody() : nullptr;
  if (!body) return;
  // Going to sleep also stops focus from waking the body, while waking leaves WakeByFocus as it
  // was.
  if (value) {
    body->SetSleeping(true);
    body->WakeByFocus = false;
  } else {
    body->SetSleeping(false);
  }
}
