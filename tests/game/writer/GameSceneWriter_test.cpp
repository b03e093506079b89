// The "GameScene" writer: the exact layout of a small scene, the shipped game scenes read,
// written, read and written again to the same bytes, and a failed save that keeps the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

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
      "\t<GameObject Name=\"Gate \x8E\" ClassName=\"CheckpointLeft\" Layer=\"Race\">\n"
      "\t\t<Translation X=\"10.5\" Y=\"-3\" Z=\"0.1\" />\n"
      "\t\t<Direction X=\"0\" Y=\"2\" Z=\"0\" />\n"
      "\t\t<Up X=\"0\" Y=\"0\" Z=\"1\" />\n"
      "\t\t<CustomAttributes>\n"
      "\t\t\t<Order>0</Order>\n"
      "\t\t\t<Turbo>false</Turbo>\n"
      "\t\t</CustomAttributes>\n"
      "\t</GameObject>\n"
      "\t<GameObject Name=\"Nav0\" ClassName=\"NavPoint\" Layer=\"Course\">\n"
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

// A shipped scene saved untouched is the file itself; moved and turned, one object changes its
// own lines and no other (a designer's edit is an edit of one object in the file's history).
TEST_P(ShippedScenes, AnEditOfOneObjectChangesThatObjectsLinesOnly) {
  venue->SetGameScene(GetParam());
  const std::string original = ReadBytes(venue->GameSceneFile());
  const std::string same = (out / "same.xml").string(), edited = (out / "edited.xml").string();
  venue->Save(same);
  EXPECT_EQ(ReadBytes(same), original);

  TGameObject& object = *venue->GetObject(venue->ObjectCount() / 2);
  object.SetPosition(object.GetPosition() + Vec3Make(2.5f, 0, 0));
  object.RotateLocalZ(0.3f);
  object.UpdateWorld(true);
  venue->Save(edited);
  auto lines = [](const std::string& text) {
    std::vector<std::string> list;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) list.push_back(line);
    return list;
  };
  const std::vector<std::string> before = lines(original), after = lines(ReadBytes(edited));
  ASSERT_EQ(after.size(), before.size());
  // The object's element in the file: from its start tag to the next end tag.
  size_t first = 0;
  while (first < before.size() && before[first].find("Name=\"" + object.GetName() + "\"") == std::string::npos) ++first;
  size_t last = first;
  while (last < before.size() && before[last].find("</GameObject>") == std::string::npos) ++last;
  ASSERT_LT(last, before.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(i);
  ASSERT_EQ(changed.size(), 2u) << object.GetName();  // its Translation and Direction
  for (size_t i : changed) {
    EXPECT_GT(i, first);
    EXPECT_LT(i, last);
  }
  EXPECT_NE(after[changed[0]].find("<Translation"), std::string::npos) << after[changed[0]];
  EXPECT_NE(after[changed[1]].find("<Direction"), std::string::npos) << after[changed[1]];

  // Read back, the edited object is where it was left (its X axis is derived from Direction
  // and Up, which a hand-written file gives to four places only).
  const TMat4 expected = object.GetLocalMatrixRef();
  const std::string name = object.GetName();
  venue->LoadGameScene(edited);
  for (int i = 0; i < venue->ObjectCount(); ++i)
    if (venue->GetObject(i)->GetName() == name) {
      const TMat4& read = venue->GetObject(i)->GetLocalMatrixRef();
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(read.m[r][c], expected.m[r][c], 1e-4f) << r << "," << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Venue, ShippedScenes, ::testing::Values("Ride", "Trial", "Race1", "Race2", "Race3", "Race4"));

}  // namespace
