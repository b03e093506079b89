#pragma once
// What the game knows about the player between sessions: the name from the profile, the cup
// with its results, the craft catalogue of "Game.ini" with the skins and which are unlocked,
// and the run state of the current session. Created once by the game manager.
//
// Catalogue roles: entry 0 is the ride craft, entry 1 the race craft of the human; computer
// racers take random entries.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/race/Cup.h"
#include "game/race/GameRandom.h"
#include "game/race/SessionParams.h"

class TEventManager;
class TXMLPlayerType;

class TCraftSkin {
public:
  std::string name;  // an Id of the craft's "Boat" file
  bool unlocked = false;
  int thumbnailFrame = 0;
  int focusedThumbnailFrame = 0;
};

class TCraftProxy {
public:
  TCraftProxy(int index, TEventManager* events) : index_(index), events_(events) {}

  int Index() const { return index_; }  // section number, from 1
  std::string name;
  std::string file;  // "Boat" file

  TCraftSkin& AddSkin();
  int SkinCount() const { return int(skins_.size()); }
  TCraftSkin& GetSkin(int index) const;
  // The selected skin, or skin 0 when none is selected.
  TCraftSkin& CurrentSkin() const;
  void SelectSkin(TCraftSkin* skin) { selected_ = skin; }
  TCraftSkin* SelectedSkin() const { return selected_; }
  // Unlocks skin index, when the craft has one, and tells the event manager.
  void UnlockSkin(int index);

private:
  int index_;
  TEventManager* events_;
  std::vector<std::unique_ptr<TCraftSkin>> skins_;
  TCraftSkin* selected_ = nullptr;
};

class TGameRunState {
public:
  TCraftProxy* craft = nullptr;  // of the running or last session
  TRace* race = nullptr;         // of the running race
  uint8_t dayTime = 1;
};

class TGameState {
public:
  static constexpr const char* kGameIni = "Game.ini";
  static constexpr const char* kRiderModel = "passenger9.sob";

  // Reads the catalogue from gameIniPath, or from "Game.ini" found through the search paths
  // when empty. A missing file, fewer than two craft or a craft without skins is an error
  // naming the file; a thumbnail key that is missing or not an integer is a conversion error.
  explicit TGameState(TEventManager* events, IGameRandom* random = nullptr,
                      const std::string& gameIniPath = {});

  const std::string& PlayerName() const { return playerName_; }
  bool Sponsor() const { return sponsor_; }
  TCup& Cup() { return cup_; }
  TGameRunState& RunState() { return runState_; }

  // Name, sponsor and cup results of a profile's player, then the skin unlocks.
  void LoadProfile(const TXMLPlayerType& player);
  // The cup's recorded results into a profile's player: one Race element per race with a
  // result, the player's other elements (and races the cup does not know) kept.
  void StoreProfile(TXMLPlayerType& player) const;
  // A finished race into the cup (TCup::RecordResult), then the skins it unlocks.
  void RecordRaceResult(TRace& race, TRaceResults& results);
  bool AllQualified() const { return cup_.AllQualified(); }

  int CraftCount() const { return int(catalogue_.size()); }
  TCraftProxy& GetCraft(int index) const;
  TCraftProxy& RideCraft() const { return GetCraft(0); }
  TCraftProxy& RaceCraft() const { return GetCraft(1); }
  std::string RiderModel() const { return kRiderModel; }

  // Skin 0 of every craft, and skin k when race k of the cup is qualified.
  void ApplySkinUnlocks();
  // Records the race in the run state and makes its request: the computer racers on random
  // craft and skins (locked ones too), the human last on the race craft's current skin.
  std::unique_ptr<TRaceSessionParams> BuildRaceParams(TRace& race);
  void ClearRace() { runState_.race = nullptr; }

private:
  void ReadCatalogue(const std::string& fileName);

  TEventManager* events_;
  IGameRandom* random_;
  std::string playerName_ = "N/A";
  bool sponsor_ = false;
  TCup cup_;
  TGameRunState runState_;
  std::vector<std::unique_ptr<TCraftProxy>> catalogue_;
};
