#pragma once
// The game objects that "GameScene" files place into a venue: race gates (left and right
// checkpoints), course points of the computer racers (nav points), start positions, decorative
// craft (boats) and props chosen from a prop group (jumps, obstacles, floating objects).
//
//   class              registered name    prop                group
//   TLeftCheckpoint    "CheckpointLeft"   "checkpoint_left"   -
//   TRightCheckpoint   "CheckpointRight"  "checkpoint_right"  -
//   TNavPoint          "NavPoint"         "NavPoint"          -
//   TStartPoint        "StartPoint"       "NavPoint"          -
//   TBoat              "Boat"             "boaticon"          -
//   TJump              "Jump"             from the file       "jumps"
//   TObstacle          "Obstacle"         from the file       "obstacles"
//   TFloatingObject    "FloatingObject"   from the file       "floatingobjects"
//
// Checkpoints and nav points keep a race order across every live object of their class
// (Checkpoints(), NavPoints()): a new one takes the next index, a freed one closes its gap.
// The lists are not owning, in creation order, and span every game scene of the process.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "game/scene/GameObject.h"

class TCheckpoint;
class TNavPoint;
class TStartPoint;

std::vector<TCheckpoint*>& Checkpoints();
std::vector<TNavPoint*>& NavPoints();
std::vector<TStartPoint*>& StartPoints();

// Registers the eight classes through add, in their order (the class registry calls it once).
void RegisterGameClasses(const std::function<void(const std::string&, const TGameObjectClass&)>& add);

class TCheckpoint : public TGameObject {
public:
  // Side 0 left, 1 right.
  TCheckpoint(TGameScene& scene, const std::string& name, int side);
  ~TCheckpoint() override;
  // The side's prop; the order is the number of checkpoints so far; the gate body leaves the
  // solver until PrepareGate.
  void Init(const std::string& propName) override;
  std::span<const TPublishedProperty> PublishedProperties() const override;
  void DebugDraw() override;
  // The base's switch; with KeepGatesStill the gate body then leaves the solver again.
  void ApplyEnabled() override;
  void SaveAttributes(TXmlNode& attributes) const override;
  // "Order" only when present (unchanged, no clamping); "Turbo" when present, else false.
  void LoadAttributes(const TXmlNode& attributes) override;

  // Before a race: the gate's horizontal direction and normal from the node's world Y axis,
  // the node at the water level, the body into the solver with one wave plane per buoy, tied
  // to the ground below (slack twice the wave range), asleep until the camera comes within
  // 100 m. Raises EEngineError naming the gate when its prop has no model or no buoy body.
  void PrepareGate();
  // Whether the segment p-q crosses the gate line (ends on the line count). On a crossing,
  // missed := both ends behind the buoy (against the gate direction); else missed is untouched.
  bool Crossed(const TVec3& p, const TVec3& q, bool& missed) const;
  // Distance of the point from the line through the gate with the gate direction.
  float DistanceToLine(const TVec2& point) const;

  // The editor's order changes, on Checkpoints(): both clamp value to 0..n-1. SetOrder swaps
  // with the holder of value; InsertAtOrder moves every order >= value up by one first.
  void SetOrder(int value);
  void InsertAtOrder(int value);

  int Side = 0;
  int Order = 0;
  TVec3 GateDirection;
  TVec3 GateNormal;
  bool AddsTurbo = false;

  // The devel builds keep gates still: enabling a gate, or adding it to a visible layer or
  // showing its layer, leaves its body out of the solver.
  static bool KeepGatesStill;

private:
  bool listed_ = false;
};

class TLeftCheckpoint : public TCheckpoint {
public:
  TLeftCheckpoint(TGameScene& scene, const std::string& name) : TCheckpoint(scene, name, 0) {}
  static const TGameObjectClass& Class();
  const TGameObjectClass& GetClass() const override { return Class(); }
};

class TRightCheckpoint : public TCheckpoint {
public:
  TRightCheckpoint(TGameScene& scene, const std::string& name) : TCheckpoint(scene, name, 1) {}
  static const TGameObjectClass& Class();
  const TGameObjectClass& GetClass() const override { return Class(); }
};

// Nav points and start points carry a small marker model so the editor can show and pick them;
// on screen it is the tools' alone: the model stays hidden unless ShowMarkers (the editor sets
// it), whatever the object's layer does.
class TCourseMarker : public TGameObject {
public:
  using TGameObject::TGameObject;
  void ApplyEnabled() override;
  static bool ShowMarkers;
};

class TNavPoint : public TCourseMarker {
public:
  TNavPoint(TGameScene& scene, const std::string& name) : TCourseMarker(scene, name) {}
  ~TNavPoint() override;
  void Init(const std::string& propName) override;
  static const TGameObjectClass& Class();
  const TGameObjectClass& GetClass() const override { return Class(); }
  std::span<const TPublishedProperty> PublishedProperties() const override;
  void DebugDraw() override;
  void SaveAttributes(TXmlNode& attributes) const override;
  // All five elements must be there.
  void LoadAttributes(const TXmlNode& attributes) override;

  // Local position + local Y axis * (Track[index] * Dist); index 0..2 (else a range error).
  TVec3 LanePoint(int index) const;
  // The nav point of the next order, the one of order 0 after the last, itself when none.
  TNavPoint* NextNavPoint() const;
  void SetOrder(int value);
  void InsertAtOrder(int value);

  int Order = 0;
  float Track1 = 1.0f;
  float Track2 = 0.0f;
  float Track3 = -1.0f;
  float Dist = 10.0f;

private:
  bool listed_ = false;
};

class TStartPoint : public TCourseMarker {
public:
  TStartPoint(TGameScene& scene, const std::string& name) : TCourseMarker(scene, name) {}
  ~TStartPoint() override;
  void Init(const std::string& propName) override;
  static const TGameObjectClass& Class();
  const TGameObjectClass& GetClass() const override { return Class(); }
  void DebugDraw() override;

  bool Used = false;

private:
  bool listed_ = false;
};

// What a boat object needs of a craft (a node under the scene's root that the craft loader
// made and owns through that node).
class IBoatCraft {
public:
  virtual TSceneNode* CraftNode() = 0;
  virtual int SkinCount() const = 0;
  virtual std::string SkinName(int index) const = 0;
  virtual void UseSkin(int index) = 0;
  virtual void UseSkinByName(const std::string& id) = 0;
  // The craft's hull model, which the editor picks the boat by; null when it has none.
  virtual TSceneObject* CraftModel() { return nullptr; }

protected:
  ~IBoatCraft() = default;
};
// Makes a craft node named nodeName under parent from a resolved "Boat" file: by default a water
// craft (LoadBoatWaterCraft); tests and tools may put their own in place. Without one a boat
// object cannot load a craft.
using TBoatCraftLoader =
    std::function<IBoatCraft*(TSceneNode* parent, const std::string& nodeName, const std::string& fileName)>;
TBoatCraftLoader& BoatCraftLoader();

class TBoat : public TGameObject {
public:
  TBoat(TGameScene& scene, const std::string& name) : TGameObject(scene, name) {}
  ~TBoat() override;
  void Init(const std::string& propName) override;
  static const TGameObjectClass& Class();
  const TGameObjectClass& GetClass() const override { return Class(); }
  // BoatFile, SkinID, SkinNum. A skin the boat cannot wear (no craft yet, no such skin) raises
  // with the reason instead of being dropped.
  std::span<const TPublishedProperty> PublishedProperties() const override;
  void SaveAttributes(TXmlNode& attributes) const override;
  // "BoatFile" resolved and loaded when not empty, then "SkinID" when not empty.
  void LoadAttributes(const TXmlNode& attributes) override;
  // The craft follows the boat object.
  void WorldChanged() override;

  // Loads fileName (resolved) into a new craft under the scene's root named node name + "_" +
  // file name without folder, placed like this object, and frees the old craft; an empty name
  // frees the craft. The icon shows only while there is no craft. SkinID is cleared. A file
  // that fails to load raises and changes nothing: craft, BoatFile and SkinID stay.
  void SetBoatFile(const std::string& fileName);
  // Applies the skin of exactly that Id, or none (and SkinID empty) when the craft has none.
  void SetSkinID(const std::string& id);
  int GetSkinNum() const;
  void SetSkinNum(int value);
  IBoatCraft* GetCraft() const { return craft_; }

  std::string BoatFile;
  std::string SkinID;

private:
  void FreeCraft();
  IBoatCraft* craft_ = nullptr;
};

class TJump : public TGameObject {
public:
  using TGameObject::TGameObject;
  static const TGameObjectClass& Class();
  const TGameObjectClass& GetClass() const override { return Class(); }
};

class TObstacle : public TGameObject {
public:
  using TGameObject::TGameObject;
  static const TGameObjectClass& Class();
  const TGameObjectClass& GetClass() const override { return Class(); }
};

class TFloatingObject : public TGameObject {
public:
  using TGameObject::TGameObject;
  static const TGameObjectClass& Class();
  const TGameObjectClass& GetClass() const override { return Class(); }
  std::span<const TPublishedProperty> PublishedProperties() const override;
  void SaveAttributes(TXmlNode& attributes) const override;
  // "Sleep" only when present.
  void LoadAttributes(const TXmlNode& attributes) override;
  // Stores the flag; with a body: true puts it to sleep until a contact wakes it (no waking by
  // the camera), false wakes it.
  void SetSleep(bool value);

  bool Sleep = false;
};
