// The venue as shipped in the program folder: the prop library, the scenery with its three day
// times, and every game scene it names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/SceneLoaders.h"
#include "engine/environment/NatureFile.h"
#include "engine/resources/ModelFile.h"
#include "SceneTestSupport.h"

namespace {

// Loads the venue as shipped under TEST_DIST_DIR, with fake models so that only the venue's files
// are checked, and sends console output to the log, where tests look for warnings.
class VenueData : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFakeModels();  // the venue's files, not the renderer
    files = std::make_unique<TFileServices>("FS.ini", std::string(TEST_DIST_DIR) + "/");
    files->SetDefaultPaths();
    console = std::make_unique<TConsole>(false, std::string(TEST_BINARY_DIR), "VenueDataTest", false);
    console->SetOutListener(&log);
    library = std::make_unique<TGameLibrary>("GameLibrary.xml");
    venue = std::make_unique<TGameScene>(&root, "Island_Scenery.xml");
  }
  void TearDown() override {
    venue.reset();
    library.reset();
    console.reset();
    // Puts back the solid model support that InstallFakeModels replaced, so that later tests get
    // real models.
    PropModelSupport() = SolidPropModelSupport();
  }

  TLogLines log;
  std::unique_ptr<TFileServices> files;
  std::unique_ptr<TConsole> console;
  TPhysicsSolver solver;
  TScene root{"Root"};
  std::unique_ptr<TGameLibrary> library;
  std::unique_ptr<TGameScene> venue;
};

// Duplicate orders collapse in the set, so comparing it with Range(size) shows that the orders are
// exactly 0..n-1 with none repeated; for example, {0, 1, 1} gives {0, 1}, not {0, 1, 2}.
template <class T>
std::set<int> OrdersOf(const std::vector<T*>& list) {
  std::set<int> orders;
  for (const T* item : list) orders.insert(item->Order);
  return orders;
}

// Range(3) is {0, 1, 2}; Range(0) is empty.
std::set<int> Range(int n) {
  std::set<int> all;
  for (int i = 0; i < n; ++i) all.insert(i);
  return all;
}

// Horizontal distance from the origin, ignoring height: (3, 4, z) gives 5.
float Distance2D(const TVec3& p) { return std::hypot(p.x, p.y); }

}  // namespace

// Three day times that must name three different nature files, three different cube map fronts and
// three different dome textures, each of which must be found.
TEST_F(VenueData, ThreeDayTimesEachWithTheirOwnEnvironment) {
  std::set<std::string> natureFiles, cubeFaces, domeTextures;
  for (const char* name : {"Time1", "Time2", "Time3"}) {
    SCOPED_TRACE(name);
    // Selecting a day time appends its folders, so the defaults are restored first and no earlier
    // day time's folders stay ahead in the search.
    files->SetDefaultPaths();
    venue->SelectDayTime(name);
    natureFiles.insert(venue->NatureFile());
    // Each day time its own sky: the cube map the water reflects and the dome's picture.
    const auto nature = LoadNatureDocument(files->FindFile(venue->NatureFile()));
    cubeFaces.insert(nature->Root().GetEnvCubeMap().GetFront());
    const TModelFile dome = ReadModelFile(files->FindFile(nature->Root().GetSky().GetMeshFilename()));
    ASSERT_FALSE(dome.Lods.empty());
    ASSERT_FALSE(dome.Lods[0].SubMeshes.empty());
    // Every map in every render case of the dome's first sub-mesh must resolve to a file; an empty
    // result means it was not found.
    for (const TModelRenderCase& c : dome.Lods[0].SubMeshes[0].Material.RenderCases)
      for (const TModelMap& map : c.Maps) {
        EXPECT_NE(files->FindFile(map.Filename), "");
        domeTextures.insert(map.Filename);
      }
  }
  EXPECT_EQ(natureFiles.size(), 3u);
  EXPECT_EQ(cubeFaces.size(), 3u);
  EXPECT_EQ(domeTextures.size(), 3u);
  EXPECT_NE(library->GetPropGroup("jumps"), nullptr);
  EXPECT_NE(library->GetPropGroup("obstacles"), nullptr);
  EXPECT_NE(library->GetPropGroup("floatingobjects"), nullptr);
}

// Each track has 8 to 12 nav points and one gate for every two of them, rounded up: 9 nav points
// need 5 gates and 8 need 4; both kinds must be numbered from 0 without gaps.
TEST_F(VenueData, RaceTracksHaveACourseGatesAndSixStarts) {
  for (const char* name : {"Race1", "Race2", "Race3", "Race4"}) {
    SCOPED_TRACE(name);
    venue->SetGameScene(name);
    const int navs = int(NavPoints().size());
    EXPECT_GE(navs, 8);
    EXPECT_LE(navs, 12);
    EXPECT_EQ(OrdersOf(NavPoints()), Range(navs));
    const int gates = int(Checkpoints().size());
    EXPECT_EQ(gates, (navs + 1) / 2);
    EXPECT_EQ(OrdersOf(Checkpoints()), Range(gates));
    int turbo = 0;
    for (const TCheckpoint* gate : Checkpoints()) {
      // AddsTurbo counts as 1 when set, so the sum is the number of turbo gates.
      turbo += gate->AddsTurbo;
      EXPECT_GT(Distance2D(gate->GetPosition()), 150.0f) << gate->GetName();
    }
    EXPECT_GT(turbo, 0);
    EXPECT_EQ(StartPoints().size(), 6u);
    for (const TNavPoint* nav : NavPoints()) EXPECT_GT(Distance2D(nav->GetPosition()), 160.0f) << nav->GetName();
    EXPECT_NE(venue->GetLayer("Props", false), nullptr);
  }
  // Loading must not report misnumbered orders on the console.
  EXPECT_FALSE(log.Contains("orders are not"));
}

TEST_F(VenueData, RideAndTrialHoldTheMarkersTheSessionsLookFor) {
  venue->SetGameScene("Ride");
  TGameLayer* home = venue->GetLayer("Home", false);
  ASSERT_NE(home, nullptr);
  // Markers that the sessions expect in the Home layer of the Ride scene.
  for (const char* marker : {"CameraMain", "Dock0", "Dock1", "Camera0", "Camera1"})
    EXPECT_NE(home->FindObject(marker), nullptr) << marker;
  ASSERT_NE(venue->GetLayer("Ride", false), nullptr);
  EXPECT_NE(venue->GetLayer("Ride", false)->FindObject("Start"), nullptr);

  venue->SetGameScene("Trial");
  ASSERT_NE(venue->GetLayer("Helpers", false), nullptr);
  EXPECT_NE(venue->GetLayer("Helpers", false)->FindObject("Start"), nullptr);
  EXPECT_EQ(OrdersOf(Checkpoints()), Range(int(Checkpoints().size())));
  EXPECT_GE(Checkpoints().size(), 4u);
}

// Everything a shipped game scene holds has a model, so the editor can see and pick it and
// its view filter lists it; every group prop a designer may choose has one too.
TEST_F(VenueData, EveryObjectAndEveryChoosablePropHasAModel) {
  // Each scene replaces the previous one's objects, so every object counted here belongs to the
  // scene just set.
  for (const char* name : {"Ride", "Trial", "Race1", "Race2", "Race3", "Race4"}) {
    venue->SetGameScene(name);
    for (int i = 0; i < venue->ObjectCount(); ++i) {
      const TGameObject& object = *venue->GetObject(i);
      EXPECT_TRUE(object.GetProp() && object.GetProp()->GetModel())
          << name << ": " << object.GetName() << " (" << GameObjectClassName(object.GetClass()) << ")";
    }
  }
  for (const char* group : {"jumps", "obstacles", "floatingobjects"}) {
    const std::vector<std::string>* props = library->GetPropGroup(group);
    ASSERT_NE(props, nullptr) << group;
    for (const std::string& handle : *props) {
      // Each prop is made on a holder node of its own and destroyed at the end of its iteration.
      TSceneNode holder("holder");
      const std::unique_ptr<TProp> prop = library->CreateProp(handle, &holder);
      EXPECT_NE(prop->GetModel(), nullptr) << group << ": " << handle;
    }
  }
}

// The barrel's body stays empty until the first track that uses the barrel is loaded.
TEST_F(VenueData, TheDeferredPropLoadsWhenATrackFirstUsesIt) {
  TProp* barrel = library->FindProp("barrel");
  ASSERT_NE(barrel, nullptr);
  EXPECT_EQ(barrel->GetBody(), nullptr);
  venue->SetGameScene("Race1");
  EXPECT_NE(barrel->GetBody(), nullptr);
}

TEST_F(VenueData, TheVenueLoadsWithItsStaticSceneAndKeepsObjectsAcrossDayTimes) {
  // Models stand in as plain objects: this checks the venue's files, not the renderer.
  const TSceneLoaders saved = SceneLoaders();
  // The loaders are registered and then only the model loader is swapped for a fake; the saved set
  // is restored on both the normal and the throwing path.
  RegisterSceneLoaders();
  SceneLoaders().Model = [](TSceneNode* node, const std::string&) -> std::unique_ptr<TSceneObject> {
    return std::make_unique<TFakeModel>(node);
  };
  try {
    venue->LoadScene("Time2");
    EXPECT_TRUE(venue->Loaded());
    // The static scene of the shipped venue must contain a node named "dock".
    EXPECT_NE(root.FindChild("dock", false), nullptr);
    const int staticNodes = root.GetChildCount();
    venue->SetGameScene("Ride");
    venue->ChangeDayTime("Time3");
    // Each object adds exactly one node under the root, and changing the day time did not build
    // the static scene again, so the nodes beyond the static ones are all objects.
    EXPECT_EQ(venue->ObjectCount(), root.GetChildCount() - staticNodes);
    EXPECT_GT(venue->ObjectCount(), 0);
  } catch (...) {
    SceneLoaders() = saved;
    throw;
  }
  SceneLoaders() = saved;
}
