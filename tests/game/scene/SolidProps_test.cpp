// Props with real models on a GL context (skipped without a display): the template's model stays
// hidden, every game object gets its own copy on the shared mesh, switched with its layer, and
// a gate is anchored by its model's bounds.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/physics/BuoyObject.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/MeshManager.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/SolidObject.h"
#include "engine/resources/TextureManager.h"
#include "engine/water/WaterBase.h"
#include "tests/game/scene/SceneTestSupport.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "SceneTestSupport.h"
#include "tests/engine/solids/SolidsTestSupport.h"
#include "tests/support/GLTestWindow.h"

namespace {

// Shaders are read from the source tree, relative to the test's own folder.
const std::string kShaders = std::string(TEST_SOURCE_DIR) + "/../../../data/data/shaders/";

// When no display is present, SetUp returns early and leaves textures null, which TearDown takes
// as the sign that there is nothing of its own to free.
class SolidProps : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    // The GL extension string is read into the capabilities before any texture, mesh or renderer
    // manager is made.
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    textures = std::make_unique<TTextureManager>();
    textures->Initialize(TIniFile(folder.Base() + "user/Engine.ini"));
    meshes = std::make_unique<TMeshManager>();
    classes = std::make_unique<TGraphicClassManager>(kShaders, kShaders + "GraphicClasses.xml");
    renderer = std::make_unique<TGeometryRenderer>(classes.get());
    // A 1024 x 1024 quadtree spans -512..512 on both axes, with 8 segments across; it is
    // registered as the engine's quadtree for solid models to use.
    TQuadtreeSettings settings;
    settings.SceneWidth = settings.SceneHeight = 1024;
    settings.SceneOrigX = settings.SceneOrigY = -512;
    settings.SegmentsWidth = 8;
    quadtree.Initialize(settings);
    SetEngineQuadtree(&quadtree);

    // A cube model with one level of detail and one sub-mesh named "body"; the library below names
    // it in capitals.
    TSobDescription cube;
    cube.Lods = {{SobSubMesh("body", "")}};
    WriteSobModel(folder.Base() + "data/cube", cube);
    folder.Write("buoy.phys", kBuoyPhys);
    folder.Write("sphere.coll", kSphereColl);
    folder.Write("lib.xml", R"(<GameLibrary>
      <Prop Handle="checkpoint_left"><Model Filename="CUBE.SOB"/><Model Filename="buoy.phys"/><Model Filename="sphere.coll"/></Prop>
    </GameLibrary>)");
    // The scenery names an objects scene that is never written; the constructor only reads the
    // scenery document.
    folder.Write("scenery.xml", "<Scenery><ObjectsScene>none.xml</ObjectsScene></Scenery>");
    library = std::make_unique<TGameLibrary>("lib.xml");
    scene = std::make_unique<TGameScene>(&root, "scenery.xml");
  }
  // Scene objects and their models go before the root's children are freed, and the quadtree is
  // unregistered before the renderer and the managers are destroyed.
  void TearDown() override {
    if (textures) {
      scene.reset();
      library.reset();
      root.FreeChildren();
      SetEngineQuadtree(nullptr);
      renderer.reset();
      classes.reset();
      meshes.reset();
      textures.reset();
    }
    GLTest::TearDown();
  }
  // Null when the prop's model is not a solid model.
  static TSolidObjectAbstract* Model(const TProp* prop) {
    return dynamic_cast<TSolidObjectAbstract*>(prop->GetModel());
  }
  static bool Shown(const TSolidObjectAbstract* model) { return model->GetSolidObject(0)->IsVisible(); }

  TGameFolder folder;
  TPhysicsSolver solver;
  std::unique_ptr<TTextureManager> textures;
  std::unique_ptr<TMeshManager> meshes;
  std::unique_ptr<TGraphicClassManager> classes;
  std::unique_ptr<TGeometryRenderer> renderer;
  TQuadtreeScene quadtree;
  TScene root{"Root"};
  std::unique_ptr<TGameLibrary> library;
  std::unique_ptr<TGameScene> scene;
};

}  // namespace

// The template prop in the library keeps a hidden model, while each checkpoint gets a distinct
// model bound to its own node and sharing the template's mesh.
TEST_F(SolidProps, EachObjectGetsItsOwnModelOnTheSharedMeshSwitchedWithItsLayer) {
  const TSolidObjectAbstract* model = Model(library->FindProp("checkpoint_left"));
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(Shown(model));

  auto* a = CreateGameObject<TLeftCheckpoint>(*scene, "", "A");
  a->SetLayer("Race");
  auto* b = CreateGameObject<TLeftCheckpoint>(*scene, "", "B");
  b->SetLayer("Race");
  TSolidObjectAbstract* modelA = Model(a->GetProp());
  TSolidObjectAbstract* modelB = Model(b->GetProp());
  ASSERT_NE(modelA, nullptr);
  ASSERT_NE(modelB, nullptr);
  EXPECT_NE(modelA, modelB);
  EXPECT_EQ(modelA->GetNode(), a);
  EXPECT_EQ(modelA->Mesh(), model->Mesh());
  EXPECT_TRUE(Shown(modelA));
  EXPECT_FALSE(Shown(model));

  // The layer was made as "Race" and is looked up as "race", so layer names match without regard
  // to case; showing the layer again leaves the disabled object hidden.
  scene->GetLayer("race", false)->SetVisible(false);
  EXPECT_FALSE(Shown(modelA));
  EXPECT_FALSE(Shown(modelB));
  b->SetEnabled(false);
  scene->GetLayer("race", false)->SetVisible(true);
  EXPECT_TRUE(Shown(modelA));
  EXPECT_FALSE(Shown(modelB));

  // Clearing the objects removes every node they had added under the root.
  scene->ClearObjects();
  EXPECT_EQ(root.GetChildCount(), 0);
}

// The gate is placed at z = 7, yet preparing it sets its height to the water level of 0.5; the
// anchor keeps the gate's x and y and hangs from the bottom of the model.
TEST_F(SolidProps, GateIsAnchoredBelowItsModelAtTheWaterLevel) {
  TStillWater water;
  water.Initialize(0.5f, 0.3f);
  SetCurrentWater(&water);
  auto* gate = CreateGameObject<TLeftCheckpoint>(*scene, "", "Gate");
  gate->SetLayer("Race");
  gate->SetOrientation(Vec3Make(1, 0, 0), Vec3Make(0, 0, 1));
  gate->SetPosition(Vec3Make(30, -20, 7));
  gate->UpdateWorld(true);
  // PrepareGate reads the current water, which is cleared straight afterwards so that no later
  // test sees a water object that no longer exists.
  gate->PrepareGate();
  SetCurrentWater(nullptr);

  EXPECT_FLOAT_EQ(gate->GetWorldPosition().z, 0.5f);
  const auto* body = static_cast<TBuoyObject*>(gate->GetProp()->GetBody());
  ASSERT_EQ(body->GetAnchorCount(), 1);
  const auto& anchor = body->GetAnchor(0);
  // The cube spans -1..1 about the node: the body point is its centre lowered to its bottom.
  EXPECT_NEAR(anchor.BodyPoint.z, -1.0f, 1e-5);
  EXPECT_NEAR(anchor.AnchorPoint.x, 30.0f, 1e-4);
  EXPECT_NEAR(anchor.AnchorPoint.y, -20.0f, 1e-4);
  EXPECT_FLOAT_EQ(anchor.Slack, 0.6f);
  EXPECT_NEAR(gate->GateDirection.x, 1.0f, 1e-6);
}
