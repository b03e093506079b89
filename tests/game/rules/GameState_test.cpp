// The craft catalogue of "Game.ini", profiles and the unlocks they bring, race requests and
// race events.
#include <gtest/gtest.h>

#include "tests/game/rules/ScriptedRandom.h"
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/Profiles.h"
#include "game/race/RaceEvents.h"
#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {


// Each test gets a temporary folder named after the process id. It is created before the test and
// removed, with everything in it, afterwards.
class GameStateTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing one folder.
    folder_ = fs::temp_directory_path() / ("game-state-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the text in binary mode, so newlines stay as given, and returns the full path the game
  // state constructor expects. Writing the same name again replaces the file.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = folder_ / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Gives two crafts three skins each, with thumbnail frames 1 to 12 so every skin can be told
  // apart. Later tests show PWC1 ("ride.xml") as the ride craft and PWC2 ("race.xml") as the race
  // craft.
  std::string TwoCraft() {
    return Write("Game.ini",
                 "[PWC1]\nName=Ride\nFile=ride.xml\nSkin1=red\nSkinTh1=1\nSkinThFoc1=2\n"
                 "Skin2=blue\nSkinTh2=3\nSkinThFoc2=4\nSkin3=gold\nSkinTh3=5\nSkinThFoc3=6\n"
                 "[PWC2]\nName=Race\nFile=race.xml\nSkin1=white\nSkinTh1=7\nSkinThFoc1=8\n"
                 "Skin2=black\nSkinTh2=9\nSkinThFoc2=10\nSkin3=green\nSkinTh3=11\nSkinThFoc3=12\n");
  }

  fs::path folder_;
};

// Sections are read as PWC1, PWC2 and so on up to the first missing number. Within a craft, skins
// are read up to the first missing or empty SkinN, and number values are trimmed, so " 12 " reads
// as 12.
TEST_F(GameStateTest, CatalogueReadingStopsAtGapsAndTrimsNumbers) {
  const std::string ini = Write("Game.ini",
                                "[PWC1]\nFile=a.xml\nSkin1=s1\nSkinTh1= 12 \nSkinThFoc1=13\n"
                                "Skin3=never\nSkinTh3=1\nSkinThFoc3=1\n"
                                "[PWC2]\nFile=b.xml\nSkin1=t1\nSkinTh1=20\nSkinThFoc1=21\nSkin2=t2\n"
                                "SkinTh2=22\nSkinThFoc2=23\nSkin3=\nSkin4=never\n"
                                "[PWC4]\nFile=never.xml\nSkin1=x\nSkinTh1=1\nSkinThFoc1=1\n");
  // Every test here passes nullptr as the first pointer; the race request test below passes its
  // generator as the second.
  TGameState state(nullptr, nullptr, ini);
  ASSERT_EQ(state.CraftCount(), 2);  // no PWC3: PWC4 is never read
  EXPECT_EQ(state.RideCraft().file, "a.xml");
  EXPECT_EQ(state.RideCraft().Index(), 1);
  ASSERT_EQ(state.RideCraft().SkinCount(), 1);  // Skin2 missing ends the skins
  EXPECT_EQ(state.RideCraft().GetSkin(0).thumbnailFrame, 12);
  EXPECT_EQ(state.RideCraft().GetSkin(0).focusedThumbnailFrame, 13);
  EXPECT_EQ(state.RaceCraft().SkinCount(), 2);  // an empty Skin3 ends them too
  // Until a profile is loaded, the player name reads "N/A" and the rider model is
  // "passenger9.sob".
  EXPECT_EQ(state.PlayerName(), "N/A");
  EXPECT_EQ(state.RiderModel(), "passenger9.sob");
  EXPECT_EQ(state.Cup().RaceCount(), 6);
}

// A catalogue with one craft, a craft without skins, or an empty file must throw EEngineError
// mentioning the path. A bad number must throw EConvertError whose message starts with the path,
// then the section, the key and the quoted text. A missing key counts as the empty text ''.
TEST_F(GameStateTest, UnusableCataloguesAreStartUpErrorsNamingTheFile) {
  struct Case {
    const char* text;
    const char* conversion;  // for an EConvertError, where and what, after the file's name
  } cases[] = {
      {"[PWC1]\nFile=a\nSkin1=s\nSkinTh1=1\nSkinThFoc1=1\n", nullptr},  // one craft
      {"[PWC1]\nFile=a\nSkin1=s\nSkinTh1=1\nSkinThFoc1=1\n[PWC2]\nFile=b\n", nullptr},  // no skin
      {"", nullptr},
      {"[PWC1]\nFile=a\nSkin1=s\nSkinTh1=x1\nSkinThFoc1=1\n[PWC2]\nFile=b\nSkin1=s\nSkinTh1=1\nSkinThFoc1=1\n",
       ", [PWC1] SkinTh1: 'x1' is not a valid integer value"},
      {"[PWC1]\nFile=a\nSkin1=s\nSkinThFoc1=1\n[PWC2]\nFile=b\nSkin1=s\nSkinTh1=1\nSkinThFoc1=1\n",
       ", [PWC1] SkinTh1: '' is not a valid integer value"},
      {"[PWC1]\nFile=a\nSkin1=s\nSkinTh1=1\nSkinThFoc1=1\n[PWC2]\nFile=b\nSkin1=s\nSkinTh1=1\nSkinThFoc1=\x7f\n",
       ", [PWC2] SkinThFoc1: '\\x7F' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    const std::string ini = Write("Game.ini", c.text);
    if (c.conversion) {
      try {
        TGameState state(nullptr, nullptr, ini);
        ADD_FAILURE() << "accepted: " << c.text;
      } catch (const EConvertError& e) {
        // rfind with position 0 only matches at the start, so this requires the message to begin
        // with the path and the conversion details.
        EXPECT_EQ(std::string(e.what()).rfind(ini + c.conversion, 0), 0u) << e.what();
      }
    } else {
      try {
        TGameState state(nullptr, nullptr, ini);
        ADD_FAILURE() << "accepted: " << c.text;
      } catch (const EEngineError& e) {
        EXPECT_NE(std::string(e.what()).find(ini), std::string::npos) << e.what();
      }
    }
  }
  // A missing catalogue is caught as Exception, and its message must contain "File not found: ".
  try {
    TGameState state(nullptr, nullptr, (folder_ / "missing.ini").string());
    ADD_FAILURE() << "a missing catalogue was accepted";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("File not found: "), std::string::npos) << e.what();
  }
}

// Race id 1 is stored in second place (zero-based 1) and race id 2 as won. In every craft, skin 0
// is unlocked, skin 1 follows from qualifying in race 1, and skin 2 from winning race 2. In the
// cup, the win opens index 2 and index 3 stays locked.
TEST_F(GameStateTest, ProfileResultsUnlockSkinsOfEveryCraft) {
  const std::string path = Write("profiles.xml",
                                 "<?xml version=\"1.0\"?>\n<Profiles><Checksum>77</Checksum>"
                                 "<Player Id=\"Ann\"><Sponsor>TRUE</Sponsor><Cup>"
                                 "<Race Id=\"1\" BestPlace=\"1\" BestTime=\"70.5\"/>"
                                 "<Race Id=\"2\" BestPlace=\"0\" BestTime=\"80\"/>"
                                 "</Cup></Player></Profiles>\n");
  auto profiles = LoadProfiles(path);
  EXPECT_EQ(profiles->Root().GetChecksum(), 77);
  ASSERT_EQ(profiles->Root().Count(), 1);

  TGameState state(nullptr, nullptr, TwoCraft());
  state.LoadProfile(profiles->Root().GetPlayer(0));
  EXPECT_EQ(state.PlayerName(), "Ann");
  EXPECT_TRUE(state.Sponsor());
  for (int c = 0; c < state.CraftCount(); ++c) {
    const TCraftProxy& craft = state.GetCraft(c);
    EXPECT_TRUE(craft.GetSkin(0).unlocked);
    EXPECT_TRUE(craft.GetSkin(1).unlocked);  // race 1 qualified
    EXPECT_TRUE(craft.GetSkin(2).unlocked);  // race 2 won
  }
  EXPECT_FALSE(state.Cup().GetRace(2).locked);
  EXPECT_TRUE(state.Cup().GetRace(3).locked);

}

TEST_F(GameStateTest, AFinishedRaceUnlocksItsSkinAtOnceAndTheProfileKeepsIt) {
  // A profile with a race the cup does not know and a record of race 1.
  const std::string path = Write("profiles.xml",
                                 "<?xml version=\"1.0\"?>\n<Profiles><Checksum>5</Checksum>"
                                 "<Player Id=\"Ann\"><Sponsor>true</Sponsor><Cup>"
                                 "<Race Id=\"9\" BestPlace=\"0\" BestTime=\"1\"/>"
                                 "<Race Id=\"1\" BestPlace=\"2\" BestTime=\"90.5\"/>"
                                 "</Cup></Player></Profiles>\n");
  auto profiles = LoadProfiles(path);
  TGameState state(nullptr, nullptr, TwoCraft());
  state.LoadProfile(profiles->Root().GetPlayer(0));
  // Third place in race 1 qualifies, but race 2 has no record yet, so skin 2 stays locked.
  EXPECT_FALSE(state.GetCraft(1).GetSkin(2).unlocked);

  // Race 2 won: skin 2 of every craft unlocks now, not at the next start.
  TRaceResults win;
  win.AddFinalist("me", true, 81.25f);
  // Index 1 is race id 2, and a lone human finalist takes place 0. Recording through the game
  // state updates the skin unlocks at once.
  state.RecordRaceResult(state.Cup().GetRace(1), win);
  for (int c = 0; c < state.CraftCount(); ++c) EXPECT_TRUE(state.GetCraft(c).GetSkin(2).unlocked) << c;

  TXMLPlayerType player = profiles->Root().GetPlayer(0);
  // StoreProfile writes into the player node already loaded, and SaveToFile then saves the whole
  // document, checksum included.
  state.StoreProfile(player);
  profiles->document.SaveToFile(path);

  // Read back as at the next start: the records, the unlocks, the rest of the profile.
  auto again = LoadProfiles(path);
  EXPECT_EQ(again->Root().GetChecksum(), 5);
  ASSERT_EQ(again->Root().Count(), 1);
  const TXMLCupType cup = again->Root().GetPlayer(0).GetCup();
  // The unknown id 9 keeps its first position and race 1 keeps its old record. Race 2 had no
  // entry, so it is added after the existing ones.
  ASSERT_EQ(cup.Count(), 3);
  EXPECT_EQ(cup.GetRace(0).GetId(), 9);  // unknown to the cup, kept as it was
  EXPECT_EQ(cup.GetRace(1).GetId(), 1);
  EXPECT_EQ(cup.GetRace(1).GetBestPlace(), 2);
  EXPECT_FLOAT_EQ(cup.GetRace(1).GetBestTime(), 90.5f);
  EXPECT_EQ(cup.GetRace(2).GetId(), 2);
  EXPECT_EQ(cup.GetRace(2).GetBestPlace(), 0);
  EXPECT_FLOAT_EQ(cup.GetRace(2).GetBestTime(), 81.25f);
  // A fresh game state loaded from the saved file must get back the record, the unlocked race and
  // skin 2.
  TGameState restarted(nullptr, nullptr, TwoCraft());
  restarted.LoadProfile(again->Root().GetPlayer(0));
  EXPECT_EQ(restarted.PlayerName(), "Ann");
  EXPECT_TRUE(restarted.Sponsor());
  EXPECT_FLOAT_EQ(restarted.Cup().GetRace(1).bestTime, 81.25f);
  EXPECT_FALSE(restarted.Cup().GetRace(2).locked);
  EXPECT_TRUE(restarted.GetCraft(0).GetSkin(2).unlocked);

  // A profile without a cup gets one; races without a result write nothing.
  auto bare = NewProfiles();
  TXMLPlayerType newcomer = bare->Root().AddPlayer();
  newcomer.SetId("Bo");
  TGameState fresh(nullptr, nullptr, TwoCraft());
  fresh.StoreProfile(newcomer);
  // StoreProfile adds a cup element even when no race has a result, so it exists but holds no
  // races.
  EXPECT_FALSE(newcomer.GetCup().IsNull());
  EXPECT_EQ(newcomer.GetCup().Count(), 0);
}

// True and false are read without regard to case, and 1 and 0 also work. A root element other than
// Profiles makes LoadProfiles throw EEngineError.
TEST_F(GameStateTest, SponsorReadsBooleanTexts) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"TRUE", true}, {"1", true}, {"false", false}, {"0", false}, {"True", true}};
  for (const Case& c : cases) {
    const std::string path = Write("p.xml", std::string("<Profiles><Player Id=\"x\"><Sponsor>") + c.text +
                                                "</Sponsor></Player></Profiles>");
    EXPECT_EQ(LoadProfiles(path)->Root().GetPlayer(0).GetSponsor(), c.value) << c.text;
  }
  const std::string wrongRoot = Write("w.xml", "<Players/>");
  EXPECT_THROW(LoadProfiles(wrongRoot), EEngineError);
}

TEST_F(GameStateTest, RaceRequestHasFiveComputerRacersThenTheHuman) {
  // Computer racers draw a craft and then a skin: craft 0 skin 2 (locked), craft 1 skin 1, ...
  TScriptedRandom random({0, 2, 1, 1, 0, 0, 1, 2, 0, 1});
  TGameState state(nullptr, &random, TwoCraft());
  // The human's slot must report this selection, skin index 2 of the race craft, "green".
  state.RaceCraft().SelectSkin(&state.RaceCraft().GetSkin(2));
  TRace& race = state.Cup().GetRace(0);
  // BuildRaceParams also stores the race in RunState, and ClearRace sets it back to nullptr.
  auto params = state.BuildRaceParams(race);

  EXPECT_EQ(state.RunState().race, &race);
  EXPECT_EQ(params->Race(), &race);
  ASSERT_EQ(params->PlayerCount(), 6);
  for (int i = 0; i < 5; ++i) {
    const TPlayerFeatures& p = params->GetPlayer(i);
    EXPECT_FALSE(p.human);
    // Computer racers take kRacerNames[1] to [5] in order and the human takes [6], so no player in
    // this request uses index 0.
    EXPECT_EQ(p.name, kRacerNames[i + 1]);
    EXPECT_EQ(p.riderModel, "passenger9.sob");
  }
  EXPECT_EQ(params->GetPlayer(0).craftFile, "ride.xml");
  EXPECT_EQ(params->GetPlayer(0).skinName, "gold");  // locked skins are fine for the computer
  EXPECT_EQ(params->GetPlayer(1).craftFile, "race.xml");
  EXPECT_EQ(params->GetPlayer(1).skinName, "black");
  const TPlayerFeatures& human = params->GetPlayer(5);
  EXPECT_TRUE(human.human);
  EXPECT_EQ(human.name, kRacerNames[6]);
  EXPECT_EQ(human.craftFile, "race.xml");
  EXPECT_EQ(human.skinName, "green");
  state.ClearRace();
  EXPECT_EQ(state.RunState().race, nullptr);
}

// Every listener appends "name:event" to one shared log, so the log shows the order of calls
// across all of them. A checkpoint passed with clean false gets a trailing "!".
class TRecordingListener : public IRaceEventListener {
public:
  TRecordingListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void CountdownStarted() override { log_.push_back(name_ + ":countdown"); }
  void RaceStarted() override { log_.push_back(name_ + ":start"); }
  void CheckpointPassed(int index, bool clean) override {
    log_.push_back(name_ + ":gate" + std::to_string(index) + (clean ? "" : "!"));
  }
  void Notice(int code) override {
    log_.push_back(name_ + ":notice" + std::to_string(code));
    // Runs after the entry is logged, so a test can change the listener list while a broadcast is
    // going on.
    if (onNotice) onNotice();
  }
  std::function<void()> onNotice;

private:
  std::string name_;
  // Holds a reference to the test's vector, which must outlive the listener.
  std::vector<std::string>& log_;
};

// Listeners are called in the order they were added. One removed during a broadcast is skipped for
// the rest of it, and a listener may remove itself once it has been called.
TEST(RaceEvents, ReachListenersInOrderAndALeavingListenerIsNotCalledAgain) {
  std::vector<std::string> log;
  TEventManager events;
  events.RaceStarted();  // nobody listens: dropped
  TRecordingListener a("a", log), b("b", log), c("c", log);
  events.AddRaceListener(&a);
  events.AddRaceListener(&b);
  events.AddRaceListener(&c);
  events.CountdownStarted();
  events.CheckpointPassed(3, false);
  // a removes b and itself during the broadcast: b is skipped now, c still hears it.
  a.onNotice = [&] {
    events.RemoveRaceListener(&b);
    events.RemoveRaceListener(&a);
  };
  // The log shows kNoticeLapCompleted as code 3 and, below, kNoticePlaceGained as 4.
  events.Notice(kNoticeLapCompleted);
  events.RaceStarted();
  EXPECT_EQ(log, (std::vector<std::string>{"a:countdown", "b:countdown", "c:countdown", "a:gate3!", "b:gate3!",
                                           "c:gate3!", "a:notice3", "c:notice3", "c:start"}));
  // Only c is left after a and b have removed themselves.
  EXPECT_EQ(events.RaceListenerCount(), 1);
  // The manager stands wherever a listener is expected.
  IRaceEventListener& asListener = events;
  asListener.Notice(kNoticePlaceGained);
  EXPECT_EQ(log.back(), "c:notice4");
}

}  // namespace

namespace {

// Reads the catalogue and profile under the directory named by the TEST_DIST_DIR macro. It expects
// at least two crafts with four or more skins each. The first player must be named "Player", with
// skin 0 of the ride craft unlocked and skin 1 locked.
TEST(ShippedGameData, CatalogueAndProfileLoad) {
  const std::string dist = TEST_DIST_DIR;
  TGameState state(nullptr, nullptr, dist + "/data/Game.ini");
  ASSERT_GE(state.CraftCount(), 2);
  for (int c = 0; c < state.CraftCount(); ++c) EXPECT_GE(state.GetCraft(c).SkinCount(), 4) << c;
  auto profiles = LoadProfiles(dist + "/user/profiles.xml");
  ASSERT_GE(profiles->Root().Count(), 1);
  state.LoadProfile(profiles->Root().GetPlayer(0));
  EXPECT_EQ(state.PlayerName(), "Player");
  EXPECT_TRUE(state.RideCraft().GetSkin(0).unlocked);
  EXPECT_FALSE(state.RideCraft().GetSkin(1).unlocked);
}

}  // namespace
