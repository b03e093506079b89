// Reading "GameScene" files: classes by name, props and groups, axes, attributes, errors, and
// the value text of numbers and Booleans.
#include <gtest/gtest.h>

#include "game/scene/GameSceneBuilder.h"
#include "platform/Convert.h"
#include "platform/Xml.h"
#include "SceneTestSupport.h"

using BuilderTest = GameWorld;

// "checkpointleft" becomes TLeftCheckpoint, so class names match without regard to case. "RAMP" is
// kept as written, while the gate reports "checkpoint_left" although its Prop says "ramp". An
// object without Prop has no prop, and the unknown <Unknown> element is ignored.
TEST_F(BuilderTest, ClassesPropsAndLayersFromTheFile) {
  folder.Write("scene.xml", GameSceneText(
      GameObjectText("J1", "Jump", "Race", "Prop=\"RAMP\"") + GameObjectText("J2", "Jump", "Race") +
      GameObjectText("G", "checkpointleft", "Race", "Prop=\"ramp\"") + GameObjectText("S", "StartPoint", "") +
      GameObjectText("F", "FloatingObject", "Race", "Prop=\"barrel\"", "<Sleep>True</Sleep><Unknown>1</Unknown>")));
  scene->LoadGameScene("scene.xml");
  ASSERT_EQ(scene->ObjectCount(), 5);
  auto* j1 = dynamic_cast<TJump*>(scene->GetObject(0));
  ASSERT_NE(j1, nullptr);
  EXPECT_EQ(j1->GetProp()->GetHandle(), "RAMP");
  EXPECT_EQ(scene->GetObject(1)->GetProp(), nullptr);
  auto* gate = dynamic_cast<TLeftCheckpoint*>(scene->GetObject(2));
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->GetProp()->GetHandle(), "checkpoint_left");
  EXPECT_EQ(scene->GetObject(3)->LayerName(), "");
  EXPECT_TRUE(static_cast<TFloatingObject*>(scene->GetObject(4))->Sleep);
  // The layer written "Race" is found as "race" and holds J1, J2, G and F. The file name is
  // resolved under folder.Base() + "data/".
  EXPECT_EQ(scene->GetLayer("race", false)->Count(), 4);
  EXPECT_EQ(scene->GameSceneFile(), folder.Base() + "data/scene.xml");
}

// The first vector of each object is its position: A sits at y -2. A's other vectors, of length 2
// and 3, come out as unit axes. B's zero vectors are replaced and logged by name, and both objects
// end with the identity axes.
TEST_F(BuilderTest, AxesAreNormalisedAndZeroAxesReplaced) {
  folder.Write("axes.xml", GameSceneText(
      GameObjectText("A", "Jump", "L", "", "", "X=\"1.5\" Y=\"-2\" Z=\"0.25\"", "X=\"0\" Y=\"2\" Z=\"0\"",
                     "X=\"0\" Y=\"0\" Z=\"3\"") +
      GameObjectText("B", "Jump", "L", "", "", "X=\"0\" Y=\"0\" Z=\"0\"", "X=\"0\" Y=\"0\" Z=\"0\"",
                     "X=\"0\" Y=\"0\" Z=\"0\"")));
  scene->LoadGameScene("axes.xml");
  for (int i = 0; i < 2; ++i) {
    const TGameObject* o = scene->GetObject(i);
    const TVec3 x = o->GetWorldAxisX(), y = o->GetWorldAxisY(), z = o->GetWorldAxisZ();
    EXPECT_FLOAT_EQ(x.x, 1.0f);
    EXPECT_FLOAT_EQ(y.y, 1.0f);
    EXPECT_FLOAT_EQ(z.z, 1.0f);
    EXPECT_FLOAT_EQ(x.y + x.z + y.x + y.z + z.x + z.y, 0.0f);
  }
  EXPECT_FLOAT_EQ(scene->GetObject(0)->GetWorldPosition().y, -2.0f);
  EXPECT_TRUE(folder.log.Contains("Direction of \"B\" is zero"));
  EXPECT_TRUE(folder.log.Contains("Up of \"B\" is zero"));
}

// Reading stops at the first unknown class with an EEngineError naming the file and the class. N0,
// read before it, stays in the scene, and N1 after it is never created.
TEST_F(BuilderTest, AnUnknownClassStopsTheReadingAndKeepsEarlierObjects) {
  folder.Write("bad.xml", GameSceneText(GameObjectText("N0", "NavPoint", "L", "",
                                                       "<Order>0</Order><Dist>10</Dist><Track1>1</Track1>"
                                                       "<Track2>0</Track2><Track3>-1</Track3>") +
                                        GameObjectText("X", "Lighthouse", "L") + GameObjectText("N1", "Jump", "L")));
  try {
    scene->LoadGameScene("bad.xml");
    FAIL() << "unknown class accepted";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(),
              folder.Base() + "data/bad.xml: TGameSceneBuilder.ParseGameScene: unknown class name \"Lighthouse\".");
  }
  ASSERT_EQ(scene->ObjectCount(), 1);
  EXPECT_EQ(scene->GetObject(0)->GetName(), "N0");

  folder.Write("noprop.xml", GameSceneText(GameObjectText("J", "Jump", "L", "Prop=\"crate\"")));
  try {
    scene->LoadGameScene("noprop.xml");
    FAIL() << "unknown prop accepted";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(), folder.Base() + "data/noprop.xml: TGameLibrary.CreateProp: Handle \"crate\" not found. ");
  }
  // After the failed prop lookup, the scene root has no children.
  EXPECT_EQ(root.GetChildCount(), 0);

  folder.Write("broken.xml", "<GameScene><GameObject Name=\"A\"");
  EXPECT_THROW(scene->LoadGameScene("broken.xml"), EEngineError);
  try {
    scene->LoadGameScene("absent.xml");
    FAIL();
  } catch (const Exception& e) {
    // The missing file is reported by the name as passed, without the data/ prefix used in parse
    // errors.
    EXPECT_STREQ(e.what(), "File not found: absent.xml");
  }
}

// Checkpoint orders must cover 0 to n-1 exactly once. Orders 1, 1 and G2's unset order are logged
// with the file name, while 1 and 0 log nothing.
TEST_F(BuilderTest, OrdersThatAreNotAPermutationAreLoggedWithTheFile) {
  folder.Write("orders.xml", GameSceneText(GameObjectText("G0", "CheckpointLeft", "L", "", "<Order>1</Order>") +
                                           GameObjectText("G1", "CheckpointRight", "L", "", "<Order>1</Order>") +
                                           GameObjectText("G2", "CheckpointRight", "L")));
  scene->LoadGameScene("orders.xml");
  EXPECT_TRUE(folder.log.Contains("orders.xml: checkpoint orders are not 0..2"));
  // Clearing the log means the next check sees only lines from good.xml.
  folder.log.lines.clear();
  folder.Write("good.xml", GameSceneText(GameObjectText("G0", "CheckpointLeft", "L", "", "<Order>1</Order>") +
                                         GameObjectText("G1", "CheckpointRight", "L", "", "<Order>0</Order>")));
  scene->LoadGameScene("good.xml");
  EXPECT_FALSE(folder.log.Contains("orders are not"));
}

TEST_F(BuilderTest, BooleanTextAsTheFilesGiveIt) {
  // Case is ignored and surrounding spaces are trimmed, so " false " is false. Numbers count as
  // true when not zero, including -1 and 0.5, and "yes" makes the load throw.
  const std::pair<const char*, bool> cases[] = {{"true", true},  {"TRUE", true}, {"False", false}, {"1", true},
                                                {"-1", true},    {"0", false},   {"0.5", true},    {" false ", false}};
  std::string objects;
  for (const auto& c : cases) objects += GameObjectText("G", "CheckpointLeft", "L", "", std::string("<Turbo>") + c.first + "</Turbo>");
  folder.Write("turbo.xml", GameSceneText(objects));
  scene->LoadGameScene("turbo.xml");
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(static_cast<TCheckpoint*>(scene->GetObject(int(i)))->AddsTurbo, cases[i].second) << cases[i].first;
  folder.Write("bad.xml", GameSceneText(GameObjectText("G", "CheckpointLeft", "L", "", "<Turbo>yes</Turbo>")));
  EXPECT_THROW(scene->LoadGameScene("bad.xml"), EEngineError);
}

TEST(GameSceneValueText, NumbersInTheGeneralFormat) {
  // FloatToStr prints up to 15 significant digits and uses E for large and small exponents. 0.1f
  // widened to double shows its float error, and 1e-5 prints plainly while 1e-5f switches to
  // "E-6".
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},           {-1.0, "-1"},       {double(0.1f), "0.100000001490116"}, {1e-5, "0.00001"},
      {double(1e-5f), "9.99999974737875E-6"}, {1e15, "1E15"}, {0.0, "0"}, {123456.5, "123456.5"},
      {0.0001, "0.0001"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.first), c.second) << c.second;
  // The scene's vectors are single precision: the shortest text that reads back the same.
  TXmlDocument doc;
  TXmlNode v = doc.Create("Translation");
  // WriteXmlVector3 instead writes the shortest text that reads back as the same float, so 0.1f is
  // written as "0.1".
  WriteXmlVector3(v, Vec3Make(0.1f, -1.0f, 250.0f));
  EXPECT_EQ(v.ReadString("X"), "0.1");
  EXPECT_EQ(v.ReadString("Y"), "-1");
  EXPECT_EQ(v.ReadString("Z"), "250");
  EXPECT_FLOAT_EQ(ReadXmlVector3(v).x, 0.1f);
}

TEST_F(BuilderTest, Windows1250FilesAreTranscoded) {
  // "Bója" with the windows-1250 byte for ó.
  const std::string name = "B\xF3ja";
  // The second argument declares the encoding. The name must come back converted from it, not as
  // the raw bytes.
  folder.Write("cp.xml", GameSceneText(GameObjectText(name, "Jump", "Vrstva"), "windows-1250"));
  scene->LoadGameScene("cp.xml");
  EXPECT_EQ(scene->GetObject(0)->GetName(), "B\xC3\xB3ja");
}
