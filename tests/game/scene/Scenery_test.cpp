// The scenery: day times with their search paths and environment, game scenes by name, and
// the first load of a venue.
#include <gtest/gtest.h>

#include "engine/SceneLoaders.h"
#include "engine/resources/TextureManager.h"
#include "SceneTestSupport.h"

namespace {

// Time1 lists two folders that both hold nature.xml, Time2 lists none, and the name "Ride" appears
// twice; the document keeps both entries in order, while SetGameScene("Ride") resolves to
// ride.xml, the first of them.
const char* kScenery = R"(<?xml version="1.0" encoding="utf-8"?>
<Scenery>
  <ScenePath>island</ScenePath>
  <ObjectsScene>static.xml</ObjectsScene>
  <Day><Dummy/>
    <DayTime Name="Time1"><NatureFile>nature.xml</NatureFile><Path>day\first\</Path><Path>day\second\</Path></DayTime>
    <DayTime Name="Time2"><NatureFile>nature2.xml</NatureFile></DayTime>
  </Day>
  <GameScenes><Dummy/>
    <GameScene Name="Ride" Filename="ride.xml"/>
    <GameScene Name="Ride" Filename="other.xml"/>
  </GameScenes>
</Scenery>
)";

}  // namespace

// Builds a second venue, "island", on its own root next to the fixture's scene, and records every
// environment build instead of running it.
class SceneryTest : public GameWorld {
protected:
  void SetUp() override {
    GameWorld::SetUp();
    RegisterSceneLoaders();  // static scenes of shapes only: no renderer needed
    // The [ScenePath] entry "models\" is what loading joins under "generic\" and under the
    // scenery's ScenePath, which gives the three-entry list that
    // LoadSceneBuildsEnvironmentAndStaticSceneOnce checks.
    std::ofstream(folder.Base() + "FS.ini") << "[Path]\ndata\\\n[ScenePath]\nmodels\\\n";
    files = std::make_unique<TFileServices>("FS.ini", folder.Base());  // replaces the folder's
    files->SetDefaultPaths();
    folder.Write("island.xml", kScenery);
    folder.WriteAt("day/first/nature.xml", "<Nature/>");
    folder.WriteAt("day/second/nature.xml", "<Nature/>");
    folder.WriteAt("day/first/only.txt", "first");
    folder.Write("nature2.xml", "<Nature/>");
    folder.Write("static.xml", R"(<Scene><Root><Node Name="Rock"><Object Filename="sphere.coll"/></Node></Root></Scene>)");
    folder.Write("ride.xml", GameSceneText(GameObjectText("Start", "StartPoint", "Home")));
    // The file was written as "island.xml", so this name in capitals only opens it because the
    // lookup ignores letter case.
    island = std::make_unique<TGameScene>(&venueRoot, "ISLAND.xml");
    // Each call records the file with " first" or " again", and whether textures were locked at
    // that moment; with no texture manager alive, TextureManager() is null and false is recorded.
    island->BuildNature = [this](const std::string& file, bool first) {
      builds.push_back(file + (first ? " first" : " again"));
      locked.push_back(TextureManager() && TextureManager()->IsLocked());
    };
  }
  // The venue goes before the fixture's world, and the file services it searched go last.
  void TearDown() override {
    island.reset();
    GameWorld::TearDown();
    files.reset();
  }
  std::vector<std::string> Search() const { return files->SearchList(); }

  std::unique_ptr<TFileServices> files;
  TScene venueRoot{"Venue"};
  std::unique_ptr<TGameScene> island;
  std::vector<std::string> builds;
  std::vector<bool> locked;
};

TEST_F(SceneryTest, TheDocumentAsRead) {
  const TSceneryDocument& s = island->Scenery();
  EXPECT_EQ(s.ScenePath, "island");
  EXPECT_EQ(s.ObjectsScene, "static.xml");
  ASSERT_EQ(s.DayTimes.size(), 2u);
  EXPECT_EQ(s.DayTimes[0].Paths, (std::vector<std::string>{"day\\first\\", "day\\second\\"}));
  ASSERT_EQ(s.GameScenes.size(), 2u);
  EXPECT_EQ(s.GameScenes[1].FileName, "other.xml");
  // A missing scenery file fails in the constructor itself, so the object is never made and FAIL()
  // is not reached.
  try {
    TGameScene missing(&venueRoot, "nowhere.xml");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "File not found: nowhere.xml");
  }
}

// Time1's Path entries are appended after the defaults in document order; nature.xml resolving to
// day/second shows that the last entry wins, while only.txt still resolves through day\first\.
TEST_F(SceneryTest, DayTimePathsComeLastAndAreSearchedFirst) {
  island->SelectDayTime("Time1");
  const auto list = Search();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[list.size() - 2], folder.Base() + "day\\first\\");
  EXPECT_EQ(list.back(), folder.Base() + "day\\second\\");
  EXPECT_EQ(island->NatureFile(), folder.Base() + "day/second/nature.xml");
  EXPECT_EQ(files->FindFile("only.txt"), folder.Base() + "day/first/only.txt");
}

// Names compare exactly: "time1" differs from "Time1" only in case and is still refused, as is the
// empty name, and each refusal leaves the search list as it was.
TEST_F(SceneryTest, UnknownDayTimesAreRefusedAndChangeNothing) {
  island->LoadScene("Time1");
  const auto before = Search();
  for (const char* name : {"time1", "Time3", ""}) {
    try {
      island->ChangeDayTime(name);
      FAIL() << name;
    } catch (const EEngineError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("DayTime not found ") + name);
    }
    EXPECT_EQ(Search(), before) << name;
  }
  EXPECT_THROW(island->SelectDayTime("TIME2"), EEngineError);
}

// LoadScene builds the static scene once (the single Rock node from static.xml) and the
// environment once, with first set to true.
TEST_F(SceneryTest, LoadSceneBuildsEnvironmentAndStaticSceneOnce) {
  EXPECT_FALSE(island->Loaded());
  island->LoadScene("Time2");
  EXPECT_TRUE(island->Loaded());
  ASSERT_EQ(venueRoot.GetChildCount(), 1);
  EXPECT_EQ(venueRoot.GetChild(0)->GetName(), "Rock");
  EXPECT_EQ(builds, (std::vector<std::string>{folder.Base() + "data/nature2.xml first"}));
  const auto list = Search();
  EXPECT_EQ(list[0], folder.Base() + "data\\");
  EXPECT_EQ(list[1], folder.Base() + "generic\\models\\");
  EXPECT_EQ(list[2], folder.Base() + "island\\models\\");
  EXPECT_EQ(list.size(), 3u);  // Time2 has no folders of its own
}

// With a live TTextureManager, the first build from LoadScene runs unlocked and the rebuild from
// ChangeDayTime runs locked; the lock is released afterwards, and the two children are Rock plus
// the Start object's node.
TEST_F(SceneryTest, ChangeDayTimeKeepsObjectsAndRebuildsUnderATextureLock) {
  TTextureManager textures;
  island->LoadScene("Time2");
  island->SetGameScene("Ride");
  island->ChangeDayTime("Time1");
  EXPECT_EQ(builds.back(), folder.Base() + "day/second/nature.xml again");
  EXPECT_EQ(locked, (std::vector<bool>{false, true}));
  EXPECT_FALSE(textures.IsLocked());
  EXPECT_EQ(island->ObjectCount(), 1);
  EXPECT_EQ(venueRoot.GetChildCount(), 2);  // the static scene was not built again
}

// A failed lookup throws before anything changes, so the objects from "Ride" remain.
TEST_F(SceneryTest, GameScenesByExactName) {
  island->SetGameScene("Ride");
  EXPECT_EQ(island->GameSceneFile(), folder.Base() + "data/ride.xml");
  ASSERT_EQ(island->ObjectCount(), 1);
  try {
    island->SetGameScene("ride");
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TGameScene.SetGameScene: Scene ride not found. ");
  }
  EXPECT_EQ(island->ObjectCount(), 1);
  EXPECT_NE(island->GetLayer("Home", false)->FindObject("Start"), nullptr);
}

TEST_F(SceneryTest, EmptyScenePathAddsOnlyTheDefaults) {
  folder.Write("plain.xml", R"(<Scenery><ScenePath/><ObjectsScene>static.xml</ObjectsScene>
<Day><DayTime Name="T"><NatureFile>nature2.xml</NatureFile></DayTime></Day></Scenery>)");
  TGameScene plain(&venueRoot, "plain.xml");
  plain.LoadScene("T");
  EXPECT_EQ(Search().size(), 2u);  // data and generic
}
