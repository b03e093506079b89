// Damaged "GameScene", "Scenery" and "GameLibrary" files read or fail with a clean error that
// names the file.
#include <gtest/gtest.h>

#include "game/scene/SceneryFile.h"
#include "SceneTestSupport.h"
#include "tests/support/CorpusVariants.h"

namespace {

// Returns the truncations from TruncatedVariants at the given step, followed by the variants from
// CorruptedVariants called with 120, the seed and a set of markup characters.
std::vector<std::string> Damaged(const std::string& bytes, size_t step, uint32_t seed) {
  std::vector<std::string> variants = TruncatedVariants(bytes, step);
  for (std::string& v : CorruptedVariants(bytes, 120, seed, "<>\"&/=x0.-")) variants.push_back(std::move(v));
  return variants;
}

}  // namespace

using GameFileCorpus = GameWorld;

// Each damaged scene must either load or fail with an error naming damaged.xml. When it loads,
// every object's Y axis must stay finite, so damaged numbers cannot put NaN or infinity into an
// axis.
TEST_F(GameFileCorpus, GameScene) {
  const std::string text = GameSceneText(
      GameObjectText("N", "NavPoint", "Course", "",
                     "<Order>0</Order><Dist>10</Dist><Track1>1</Track1><Track2>0</Track2><Track3>-1</Track3>") +
      GameObjectText("G", "CheckpointRight", "Gates", "", "<Order>0</Order><Turbo>true</Turbo>",
                     "X=\"12.5\" Y=\"-3\" Z=\"0\"", "X=\"0.6\" Y=\"0.8\" Z=\"0\"") +
      GameObjectText("F", "FloatingObject", "Props", "Prop=\"barrel\"", "<Sleep>false</Sleep>") +
      GameObjectText("B", "Boat", "Decor", "", "<BoatFile></BoatFile><SkinID></SkinID>"));
  ExpectReadOrErrorNaming(Damaged(text, 7, 29), "damaged.xml", [&](const std::string& v) {
    folder.Write("damaged.xml", v);
    scene->LoadGameScene("damaged.xml");
    for (int i = 0; i < scene->ObjectCount(); ++i) {
      const TVec3 y = scene->GetObject(i)->GetWorldAxisY();
      EXPECT_TRUE(std::isfinite(y.x) && std::isfinite(y.y) && std::isfinite(y.z));
    }
  });
}

TEST_F(GameFileCorpus, SceneryAndLibrary) {
  const std::string scenery = R"(<?xml version="1.0" encoding="utf-8"?>
<Scenery><ScenePath>island</ScenePath><ObjectsScene>static.xml</ObjectsScene>
<Day><Dummy/><DayTime Name="Time1"><NatureFile>n.xml</NatureFile><Path>a\</Path></DayTime></Day>
<GameScenes><Dummy/><GameScene Name="Ride" Filename="Ride.xml"/></GameScenes></Scenery>
)";
  // A damaged scenery file that still loads must have at most one day time, as in the intact text.
  ExpectReadOrErrorNaming(Damaged(scenery, 3, 31), "s.xml", [&](const std::string& v) {
    const TSceneryDocument document = LoadSceneryDocument(folder.Write("s.xml", v));
    EXPECT_LE(document.DayTimes.size(), 1u);
  });
  library.reset();
  // A damaged library that still loads must hold no more than 6 props.
  ExpectReadOrErrorNaming(Damaged(kDefaultLibrary, 11, 37), "lib.xml", [&](const std::string& v) {
    TGameLibrary damaged(folder.Write("lib.xml", v));
    EXPECT_LE(damaged.PropCount(), 6);
  });
}
