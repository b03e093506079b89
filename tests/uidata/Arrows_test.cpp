// The course arrows of the in-game display as the game library ships them: each prop loads its
// generated model, drawn with a material whose program the display can fade through the float
// uniform "MatAlpha" (the gate arrows) or that stays opaque (the arrow in front of the camera).
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <string>

#include "engine/Engine.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "game/scene/GameLibrary.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr int kArrowsWidth = 320, kArrowsHeight = 240;

class ArrowsTest : public ProgramFolderTest {
protected:
  void WindowSize(int& width, int& height) override { width = kArrowsWidth, height = kArrowsHeight; }
};

TSolidSubObject& ArrowOf(const TProp& prop) {
  return *dynamic_cast<TSolidObjectAbstract&>(*prop.GetModel()).GetSolidObject(0)->GetSubObject(0);
}

TEST_F(ArrowsTest, PropsLoadTheirModelsWithTheArrowMaterials) {
  InitializeUnits();
  if (!Start()) GTEST_SKIP() << error_;
  TGraphicClassManager& classes = *Engine()->GraphicClasses();
  TGameLibrary library("GameLibrary.xml");
  struct TCase {
    const char* handle;
    const char* objectType;
    bool faded;
  };
  for (const TCase& c : {TCase{"checkpoint_arrow", "Arrow", true}, TCase{"checkpoint_arrow_turbo", "Arrow", true},
                         TCase{"hud_arrow", "HudArrow", false}}) {
    SCOPED_TRACE(c.handle);
    const TProp* prop = library.FindProp(c.handle);
    ASSERT_NE(prop, nullptr);
    const auto* model = dynamic_cast<TSolidObjectAbstract*>(prop->GetModel());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetSolidObjectCount(), 1);
    const TSolidObject& part = *model->GetSolidObject(0);
    ASSERT_EQ(part.GetSubObjectCount(), 1);
    const TSolidSubObject& arrow = *part.GetSubObject(0);
    EXPECT_EQ(arrow.ClassName(), "Default");
    EXPECT_EQ(arrow.ObjectTypeName(), c.objectType);
    // Drawn in the main pass only, with its texture.
    EXPECT_TRUE(arrow.VisibleIn(rcAboveWater));
    EXPECT_FALSE(arrow.VisibleIn(rcReflection));
    ASSERT_EQ(arrow.Maps(rcAboveWater).size(), 1u);
    EXPECT_TRUE(arrow.Maps(rcAboveWater)[0].Texture);

    int classIndex = -1, typeIndex = -1;
    classes.GetClassIndex("Default", c.objectType, classIndex, typeIndex);
    ASSERT_GE(typeIndex, 0);
    EXPECT_EQ(classes.IsOpaque(rcAboveWater, classIndex, typeIndex), !c.faded);
    const TRenderCaseStuffs* stuffs = classes.Class(classIndex).ObjectType(typeIndex).Case(rcAboveWater);
    ASSERT_NE(stuffs, nullptr);
    ASSERT_TRUE(stuffs->program);
    EXPECT_EQ(stuffs->program->UniformLocation("MatAlpha") >= 0, c.faded);
  }
}

// Two gate arrows side by side ahead of the camera, the right one faded to a third by the hook
// the display installs; the camera's arrow near the camera, above its line of sight.
TEST_F(ArrowsTest, GateArrowsFadeThroughTheirUniform) {
  InitializeUnits();
  if (!Start()) GTEST_SKIP() << error_;
  TEngine& engine = *Engine();
  auto scene = std::make_unique<TScene>("Root");
  TScene* root = scene.get();
  engine.SetScene(std::move(scene));
  TGameLibrary library("GameLibrary.xml");
  auto place = [&](const char* handle, const TVec3& position) {
    TSceneNode* node = root->CreateChild<TSceneNode>(handle);
    node->SetPosition(position);
    node->UpdateWorld(true);
    return library.CreateProp(handle, node);
  };
  std::unique_ptr<TProp> plain = place("checkpoint_arrow", {-3.5f, 20, -2.5f});
  std::unique_ptr<TProp> turbo = place("checkpoint_arrow_turbo", {3.5f, 20, -2.5f});
  std::unique_ptr<TProp> hud = place("hud_arrow", {0, 4, 4.0f});
  auto alpha = [](float value) {
    return [value](TRenderCase, TShaderProgramObject* program) {
      if (program) program->SetUniform("MatAlpha", value);
    };
  };
  ArrowOf(*plain).OnSetProgramParams = alpha(1.0f);
  ArrowOf(*turbo).OnSetProgramParams = alpha(0.3f);

  TCamera* camera = root->CreateChild<TCamera>("Camera");
  TVec3 direction = Vec3Make(0, 20, -1.5f);
  Vec3Normalize(direction);
  TVec3 side = Vec3Cross(direction, Vec3ZAxis);
  Vec3Normalize(side);
  camera->SetPosition({0, 0, 3});
  camera->SetOrientation(direction, Vec3Cross(side, direction));
  camera->UpdateWorld(true);
  engine.SetCamera(camera);
  glClearColor(0.1f, 0.2f, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  engine.Render(true);
  const TSnapshot s = TSnapshot::Read(kArrowsWidth, kArrowsHeight);
  s.WritePng("uidata_arrows");

  // Yellow on the left; on the right the orange arrow at a third over the dark background.
  auto yellow = [](const TSnapshotPixel& p) { return p.r > 180 && p.g > 160 && p.b < 110; };
  auto fadedOrange = [](const TSnapshotPixel& p) { return p.r > 70 && p.r < 160 && p.g < 120 && p.b < 150 && p.r > p.b; };
  int left = 0, right = 0, cyan = 0;
  for (int y = 0; y < kArrowsHeight; ++y)
    for (int x = 0; x < kArrowsWidth; ++x) {
      const TSnapshotPixel p = s.At(x, y);
      if (x < kArrowsWidth / 2 && yellow(p)) ++left;
      if (x > kArrowsWidth / 2 && fadedOrange(p)) ++right;
      if (p.b > 200 && p.g > 150 && p.r < 120) ++cyan;
    }
  EXPECT_GT(left, 200);
  EXPECT_GT(right, 200);
  EXPECT_GT(cyan, 50);
  hud.reset();
  turbo.reset();
  plain.reset();
  engine.SetCamera(nullptr);
}

}  // namespace
