#pragma once
// A program folder for game-scene tests: file services on a temporary base folder whose "data"
// folder is searched, a console whose lines the test reads, a physics solver, the root node,
// a stand-in for models (props need no renderer here) and small prop files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/scene/SceneNode.h"
#include "engine/water/WaterBase.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "tests/support/LogLines.h"

namespace fs = std::filesystem;

// Water that stands flat at level 0 and draws nothing.
struct TStillWater : TWaterBase {
  void Render(double) override {}
  void RenderTextures() override {}
};

using TLogLines = TCaughtLogLines;

// A model without a renderer: a visibility flag and fixed bounds (a 2 x 2 x 4 box standing on
// z = -1 in the node's frame).
class TFakeModel : public TSceneObject {
public:
  explicit TFakeModel(TSceneNode* node) { SetNode(node); }
  ~TFakeModel() override { DetachFromNode(); }
  bool Visible = true;
  std::string File;
};

inline void InstallFakeModels() {
  TPropModelSupport& s = PropModelSupport();
  s.Load = [](TSceneNode* node, const std::string& file) {
    auto m = std::make_unique<TFakeModel>(node);
    m->File = file;
    return std::unique_ptr<TSceneObject>(std::move(m));
  };
  s.Copy = [](TSceneNode* node, TSceneObject& source) {
    auto m = std::make_unique<TFakeModel>(node);
    m->File = static_cast<const TFakeModel&>(source).File;
    return std::unique_ptr<TSceneObject>(std::move(m));
  };
  s.SetVisible = [](TSceneObject& m, bool v) { static_cast<TFakeModel&>(m).Visible = v; };
  s.LocalBounds = [](TSceneObject&) {
    TPropBounds b;
    b.Centre = Vec3Make(0, 0, 1);
    b.Min = Vec3Make(-1, -1, -1);
    b.Max = Vec3Make(1, 1, 3);
    b.Radius = 3;
    return b;
  };
  s.WorldBounds = [](TSceneObject& m) {
    TPropBounds b;
    const TVec3 p = m.GetNode()->GetWorldPosition();
    b.Centre = p + Vec3Make(0, 0, 1);
    b.Min = p + Vec3Make(-1, -1, -1);
    b.Max = p + Vec3Make(1, 1, 3);
    b.Radius = 3;
    return b;
  };
}

inline bool ModelVisible(const TProp* prop) {
  return prop && prop->GetModel() && static_cast<const TFakeModel*>(prop->GetModel())->Visible;
}

// A craft that is only a node with the skins "Red" and "Blue".
struct TFakeCraft : TSceneNode, IBoatCraft {
  using TSceneNode::TSceneNode;
  TSceneNode* CraftNode() override { return this; }
  int SkinCount() const override { return 2; }
  std::string SkinName(int i) const override { return i == 0 ? "Red" : "Blue"; }
  void UseSkin(int i) override { skin = i; }
  void UseSkinByName(const std::string& id) override { skin = id == "Red" ? 0 : 1; }
  std::string file;
  int skin = -1;
};

// A floating body and a shape file, and the library that the game classes need.
inline const char* kBuoyPhys = R"(<?xml version="1.0" encoding="utf-8"?>
<PhysicalObject Type="buoyobject"><BuoyObject><Mass>50</Mass>
<InertiaTensor><Vect0 X="10" Y="0" Z="0"/><Vect1 X="0" Y="10" Z="0"/><Vect2 X="0" Y="0" Z="10"/></InertiaTensor>
<Buoy><Triangle><VertexA X="-1" Y="-1" Z="-1"/><VertexB X="-1" Y="1" Z="-1"/><VertexC X="1" Y="1" Z="-1"/></Triangle>
<Triangle><VertexA X="-1" Y="-1" Z="-1"/><VertexB X="1" Y="1" Z="-1"/><VertexC X="1" Y="-1" Z="-1"/></Triangle>
<Triangle><VertexA X="-1" Y="-1" Z="-1"/><VertexB X="0" Y="0" Z="1"/><VertexC X="-1" Y="1" Z="-1"/></Triangle>
<Triangle><VertexA X="-1" Y="1" Z="-1"/><VertexB X="0" Y="0" Z="1"/><VertexC X="1" Y="1" Z="-1"/></Triangle>
<Triangle><VertexA X="1" Y="1" Z="-1"/><VertexB X="0" Y="0" Z="1"/><VertexC X="1" Y="-1" Z="-1"/></Triangle>
<Triangle><VertexA X="1" Y="-1" Z="-1"/><VertexB X="0" Y="0" Z="1"/><VertexC X="-1" Y="-1" Z="-1"/></Triangle>
</Buoy></BuoyObject></PhysicalObject>
)";
inline const char* kSphereColl = R"(<?xml version="1.0" encoding="utf-8"?>
<CollisionApproximation><ReflectionFactor>0.1</ReflectionFactor><FrictionFactor>0.5</FrictionFactor>
<Sphere Radius="1"><Position X="0" Y="0" Z="0"/></Sphere></CollisionApproximation>
)";

inline const char* kDefaultLibrary = R"(<?xml version="1.0" encoding="utf-8"?>
<GameLibrary>
  <Prop Handle="checkpoint_left"><Model Filename="buoy.sob"/><Model Filename="buoy.phys"/><Model Filename="sphere.coll"/></Prop>
  <Prop Handle="checkpoint_right"><Model Filename="buoy.sob"/><Model Filename="buoy.phys"/><Model Filename="sphere.coll"/></Prop>
  <Prop Handle="NavPoint"><Model Filename="marker.sob"/></Prop>
  <Prop Handle="boaticon"><Model Filename="icon.sob"/></Prop>
  <Prop Handle="ramp"><Model Filename="ramp.sob"/><Model Filename="sphere.coll"/></Prop>
  <Prop Handle="barrel" PreLoad="false"><Model Filename="buoy.phys"/><Model Filename="sphere.coll"/></Prop>
  <PropGroup Name="jumps"><PropName>ramp</PropName></PropGroup>
  <PropGroup Name="obstacles"><PropName>barrel</PropName></PropGroup>
  <PropGroup Name="floatingobjects"><PropName>barrel</PropName></PropGroup>
</GameLibrary>
)";

class TGameFolder {
public:
  TGameFolder() {
    static int serial = 0;
    root_ = fs::temp_directory_path() / ("game-scene-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "user");
    std::ofstream(root_ / "FS.ini") << "[Path]\ndata\\\n";
    files_ = std::make_unique<TFileServices>("FS.ini", root_.string() + "/");
    files_->SetDefaultPaths();
    console_ = std::make_unique<TConsole>(false, (root_ / "user").string(), "Test", false);
    console_->SetOutListener(&log);
  }
  ~TGameFolder() {
    console_.reset();
    files_.reset();
    fs::remove_all(root_);
  }
  // Writes text to <relative> under the base folder and returns its path.
  std::string WriteAt(const std::string& relative, const std::string& text) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    files_->Refresh();
    return path.string();
  }
  std::string Write(const std::string& name, const std::string& text) { return WriteAt("data/" + name, text); }
  std::string Base() const { return root_.string() + "/"; }
  TFileServices& Files() { return *files_; }

  TLogLines log;

private:
  fs::path root_;
  std::unique_ptr<TFileServices> files_;
  std::unique_ptr<TConsole> console_;
};

// A whole file as bytes ("" when it is missing).
inline std::string ReadSceneFileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A game-object file with the given objects.
inline std::string GameSceneText(const std::string& objects, const std::string& encoding = "utf-8") {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<GameScene>\n" + objects + "</GameScene>\n";
}

// One "GameObject" element.
inline std::string GameObjectText(const std::string& name, const std::string& cls, const std::string& layer,
                                  const std::string& extraAttributes = "", const std::string& attributes = "",
                                  const std::string& translation = "X=\"0\" Y=\"0\" Z=\"0\"",
                                  const std::string& direction = "X=\"0\" Y=\"1\" Z=\"0\"",
                                  const std::string& up = "X=\"0\" Y=\"0\" Z=\"1\"") {
  return "<GameObject Name=\"" + name + "\" ClassName=\"" + cls + "\" Layer=\"" + layer + "\" " + extraAttributes +
         ">\n<Translation " + translation + "/>\n<Direction " + direction + "/>\n<Up " + up + "/>\n" +
         (attributes.empty() ? "" : "<CustomAttributes>" + attributes + "</CustomAttributes>\n") + "</GameObject>\n";
}

// Folder, solver, fake models, the default prop library, a root and a game scene on a minimal
// scenery. GameWorld is the fixture form; GL fixtures mix TGameWorld in.
class TGameWorld {
public:
  void SetUpWorld() {
    InstallFakeModels();
    folder.Write("buoy.sob", "model");
    folder.Write("marker.sob", "model");
    folder.Write("icon.sob", "model");
    folder.Write("ramp.sob", "model");
    folder.Write("buoy.phys", kBuoyPhys);
    folder.Write("sphere.coll", kSphereColl);
    folder.Write("GameLibrary.xml", LibraryText());
    folder.Write("scenery.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Scenery><ScenePath></ScenePath><ObjectsScene>static.xml</ObjectsScene>
<Day><Dummy/><DayTime Name="Time1"><NatureFile>nature1.xml</NatureFile></DayTime></Day>
<GameScenes><Dummy/></GameScenes></Scenery>
)");
    library = std::make_unique<TGameLibrary>("GameLibrary.xml");
    scene = std::make_unique<TGameScene>(&root, "scenery.xml");
  }
  void TearDownWorld() {
    scene.reset();
    library.reset();
    PropModelSupport() = SolidPropModelSupport();
  }
  virtual ~TGameWorld() = default;
  virtual std::string LibraryText() const { return kDefaultLibrary; }

  // Objects made straight through the class factory, then placed in a layer.
  template <class T>
  T* Make(const std::string& name, const std::string& layer = "default", const std::string& prop = "") {
    T* object = CreateGameObject<T>(*scene, prop, name);
    object->SetLayer(layer);
    return object;
  }

  TGameFolder folder;
  TPhysicsSolver solver;
  TScene root{"Root"};
  std::unique_ptr<TGameLibrary> library;
  std::unique_ptr<TGameScene> scene;
};

class GameWorld : public ::testing::Test, public TGameWorld {
protected:
  void SetUp() override { SetUpWorld(); }
  void TearDown() override { TearDownWorld(); }
};
