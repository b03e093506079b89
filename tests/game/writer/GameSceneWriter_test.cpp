// The "GameScene" writer: the exact layout of a small scene, the shipped game scenes read,
// written, read and written again to the same bytes, and a failed save that keeps the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "game/scene/GameSceneWriter.h"
#include "platform/Exception.h"
#include "platform/Xml.h"
#include "tests/game/scene/SceneTestSupport.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class WriterTest : public GameWorld {};

TEST_F(WriterTest, ThreeObjectsInTheLayoutTheGameReads) {
  auto* gate = Make<TLeftCheckpoint>("Gate \xC5\xBD", "Race");  // a letter of the 8-bit code page
  gate->SetPosition(Vec3Make(10.5f, -3, 0.1f));
  gate->SetOrientation(Vec3Make(0, 2, 0), Vec3Make(0, 0, 1));  // written as it stands
  gate->AddsTurbo = false;
  auto* nav = Make<TNavPoint>("Nav0", "Course");
  nav->Dist = 12.25f;
  Make<TJump>("Ramp", "");  // a prop-group object without a prop, in the layer with no name

  const std::string file = folder.Base() + "data/out.xml";
  TGameSceneWriter().WriteScene(*scene, file);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
      "<GameScene>\n"
      "\t<GameObject Name=\"Gate \x8E\" ClassName=\"CheckpointLeft\" Layer=\"Race\" Prop=\"checkpoint_left\">\n"
      "\t\t<Translation X=\"10.5\" Y=\"-3\" Z=\"0.100000001490116\" />\n"
      "\t\t<Direction X=\"0\" Y=\"2\" Z=\"0\" />\n"
      "\t\t<Up X=\"0\" Y=\"0\" Z=\"1\" />\n"
      "\t\t<CustomAttributes>\n"
      "\t\t\t<Order>0</Order>\n"
      "\t\t\t<Turbo>false</Turbo>\n"
      "\t\t</CustomAttributes>\n"
      "\t</GameObject>\n"
      "\t<GameObject Name=\"Nav0\" ClassName=\"NavPoint\" Layer=\"Course\" Prop=\"NavPoint\">\n"
      "\t\t<Translation X=\"0\" Y=\"0\" Z=\"0\" />\n"
      "\t\t<Direction X=\"0\" Y=\"1\" Z=\"0\" />\n"
      "\t\t<Up X=\"0\" Y=\"0\" Z=\"1\" />\n"
      "\t\t<CustomAttributes>\n"
      "\t\t\t<Order>0</Order>\n"
      "\t\t\t<Dist>12.25</Dist>\n"
      "\t\t\t<Track1>1</Track1>\n"
      "\t\t\t<Track2>0</Track2>\n"
      "\t\t\t<Track3>-1</Track3>\n"
      "\t\t</CustomAttributes>\n"
      "\t</GameObject>\n"
      "\t<GameObject Name=\"Ramp\" ClassName=\"Jump\" Layer=\"\">\n"
      "\t\t<Translation X=\"0\" Y=\"0\" Z=\"0\" />\n"
      "\t\t<Direction X=\"0\" Y=\"1\" Z=\"0\" />\n"
      "\t\t<Up X=\"0\" Y=\"0\" Z=\"1\" />\n"
      "\t\t<CustomAttributes />\n"
      "\t</GameObject>\n"
      "</GameScene>\n";
  EXPECT_EQ(ReadBytes(file), expected);

  // The game's builder reads it back: same objects, in the same order.
  scene->LoadGameScene("out.xml");
  ASSERT_EQ(scene->ObjectCount(), 3);
  EXPECT_EQ(scene->GetObject(0)->GetName(), "Gate \xC5\xBD");
  EXPECT_EQ(scene->GetObject(0)->GetPosition(), Vec3Make(10.5f, -3, 0.1f));
  EXPECT_FALSE(static_cast<TCheckpoint*>(scene->GetObject(0))->AddsTurbo);
  EXPECT_EQ(static_cast<TNavPoint*>(scene->GetObject(1))->Dist, 12.25f);
  EXPECT_EQ(scene->GetObject(2)->GetProp(), nullptr);
  EXPECT_EQ(scene->GetObject(2)->LayerName(), "");
}

TEST_F(WriterTest, SaveWithoutANameWritesTheLoadedFile) {
  folder.Write("scene.xml", GameSceneText(GameObjectText("Start1", "StartPoint", "Race")));
  scene->LoadGameScene("scene.xml");
  scene->GetObject(0)->SetPosition(Vec3Make(5, 6, 7));
  scene->Save();
  scene->LoadGameScene("scene.xml");
  ASSERT_EQ(scene->ObjectCount(), 1);
  EXPECT_EQ(scene->GetObject(0)->GetPosition(), Vec3Make(5, 6, 7));

  // A scene read from no file has nowhere to go.
  scene->ClearObjects();
  EXPECT_THROW(scene->Save(), EEngineError);
}

// Two ways a save fails: a folder the user may not write to (root may, so it is skipped then),
// and a name too long to leave room for the temporary file beside it.
TEST_F(WriterTest, AFailedSaveRaisesAndKeepsTheOldFileAndTheScene) {
  const std::string old = GameSceneText(GameObjectText("Start1", "StartPoint", "Race"));
  for (const bool readOnlyFolder : {true, false}) {
    SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "long name");
    if (readOnlyFolder && geteuid() == 0) continue;
    const std::string name = readOnlyFolder ? "locked/scene.xml" : "long/" + std::string(250, 's') + ".xml";
    const std::string file = folder.Write(name, old);
    scene->LoadGameScene(file);
    scene->GetObject(0)->SetPosition(Vec3Make(1, 2, 3));
    const std::string dir = fs::path(file).parent_path().string();
    if (readOnlyFolder) {
      ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    }
    EXPECT_ANY_THROW(scene->Save());
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no stray temporary
    ASSERT_EQ(scene->ObjectCount(), 1);
    EXPECT_EQ(scene->GetObject(0)->GetPosition(), Vec3Make(1, 2, 3));
    EXPECT_EQ(scene->GameSceneFile(), file);
  }
}

// Every game scene the venue ships: read and written once normalises the axes and numbers;
// from then on a load and a save give the very same bytes and the same objects.
class ShippedScenes : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    InstallFakeModels();
    files = std::make_unique<TFileServices>("FS.ini", std::string(TEST_DIST_DIR) + "/");
    files->SetDefaultPaths();
    library = std::make_unique<TGameLibrary>("GameLibrary.xml");
    venue = std::make_unique<TGameScene>(&root, "Island_Scenery.xml");
    out = fs::temp_directory_path() / ("game-writer-" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
  }
  void TearDown() override {
    venue.reset();
    library.reset();
    PropModelSupport() = SolidPropModelSupport();
    fs::remove_all(out);
  }
  std::unique_ptr<TFileServices> files;
  TPhysicsSolver solver;
  TScene root{"Root"};
  std::unique_ptr<TGameLibrary> library;
  std::unique_ptr<TGameScene> venue;
  fs::path out;
};

struct TObjectRecord {
  std::string name, cls, layer, prop;
  TMat4 local;
  bool operator==(const TObjectRecord&) const = default;
};

std::vector<TObjectRecord> Records(const TGameScene& scene) {
  std::vector<TObjectRecord> records;
  for (int i = 0; i < scene.ObjectCount(); ++i) {
    const TGameObject& o = *scene.GetObject(i);
    records.push_back({o.GetName(), GameObjectClassName(o.GetClass()), o.LayerName(),
                       o.GetProp() ? o.GetProp()->GetHandle() : "", o.GetLocalMatrixRef()});
  }
  return records;
}

TEST_P(ShippedScenes, LoadSaveLoadSaveGivesTheSameBytes) {
  venue->SetGameScene(GetParam());
  ASSERT_GT(venue->ObjectCount(), 0);
  const std::string first = (out / "first.xml").string(), second = (out / "second.xml").string();
  venue->Save(first);
  const std::vector<TObjectRecord> before = Records(*venue);
  venue->LoadGameScene(first);
  EXPECT_EQ(Records(*venue), before);
  venue->Save(second);
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
}

INSTANTIATE_TEST_SUITE_P(Venue, ShippedScenes, ::testing::Values("Ride", "Trial", "Race1", "Race2", "Race3", "Race4"));

}  // namespace
