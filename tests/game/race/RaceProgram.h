#pragma once
// The game on a temporary copy of the built program folder, with a generated oval track listed
// in the venue's scenery, driven frame by frame with a fixed frame time; races there have the
// human driven like the computer racers, so they run by themselves. Shared by the race tests
// and the race-frame benchmark. Header-only: its users link the game.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/gui/FontManager.h"
#include "game/race/AIRacer.h"
#include "game/GameManager.h"
#include "game/GameState.h"
#include "game/GameWin.h"
#include "game/race/RaceSession.h"
#include "game/race/RaceTrackFile.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/Random.h"
#include "tests/support/EngineFrames.h"

class TRaceProgram {
public:
  // A copy of dist (the built program folder) under the temporary folder, named after the user
  // and the process.
  TRaceProgram(const std::filesystem::path& dist, const std::string& user, int width, int height,
               const TOvalTrack& track)
      : track_(track) {
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() / (user + "-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "user");
    fs::copy(dist / "FS.ini", folder_ / "FS.ini");
    fs::copy(dist / "data", folder_ / "data", fs::copy_options::recursive);
    fs::copy(dist / "user" / "Engine.ini", folder_ / "user" / "Engine.ini");
    fs::copy(dist / "user" / "profiles.xml", folder_ / "user" / "profiles.xml");
    std::ofstream(folder_ / "user" / "System.ini")
        << "[WindowSettings]\nWidth=" << width << "\nHeight=" << height << "\n[General]\nProfiles=profiles.xml\n";
    std::ofstream(folder_ / "data" / (std::string(kTrack) + ".xml")) << OvalTrackGameScene(track);
    const fs::path scenery = folder_ / "data" / "Island_Scenery.xml";
    std::stringstream text;
    text << std::ifstream(scenery).rdbuf();
    std::string xml = text.str();
    xml.insert(xml.find("</GameScenes>"),
               std::string("  <GameScene Name=\"") + kTrack + "\" Filename=\"" + kTrack + ".xml\"/>\n  ");
    std::ofstream(scenery) << xml;
  }
  ~TRaceProgram() {
    manager_.reset();
    FreeFontManager();  // its fonts' textures go before the engine's texture manager
    root_.reset();
    DestroyApplication();
    unsetenv("ENGINE_FIXED_DT");
    std::filesystem::remove_all(folder_);
  }

  // The root, the game manager and the engine on the game window, frames of frameTime
  // seconds; false (with the reason) without a GL display.
  bool Start(const char* frameTime, std::string& error) {
    setenv("ENGINE_FIXED_DT", frameTime, 1);
    InitializeUnits();  // as the program's start-up: the GUI classes and the font cache (the HUD)
    TRootOptions options;
    options.basePath = folder_.string() + "/";
    root_ = std::make_unique<TRoot>(options);
    manager_ = std::make_unique<TGameManager>();
    root_->SetRunManager(manager_.get());
    try {
      root_->InitEngine(std::make_unique<TGameWin>());
    } catch (const Exception& e) {
      error = e.what();
      return false;
    }
    if (!Engine()->HasGL()) {
      error = "no GL context";
      return false;
    }
    // What Run installs; the caller drives the frames itself.
    Engine()->OnLogicStep = [this](TEngine& e, double dt) { root_->DoLogicStep(e, dt); };
    Engine()->OnRender = [this](TEngine& e, double dt) { root_->DoRender(e, dt); };
    manager_->Hooks().createSession = [](TGameManager& m, std::unique_ptr<TGameSessionParams> params) {
      auto session = TGameManager::CreateSession(m, std::move(params));
      if (auto* race = dynamic_cast<TRaceSession*>(session.get())) race->SetHumanDriverClass(DriverClass<TAIRacer>);
      return session;
    };
    return true;
  }

  // One idle call of the frame loop, and the switch when one is due; without draw, everything
  // but the drawing (EngineFrames.h).
  void Frame(bool draw = true) { RunEngineFrame(draw); }

  // The cup's first race moved to the generated track, with laps and opponents, started
  // through the game manager on a seeded generator; the running race, or null.
  TRaceSession* StartRace(int laps, int opponents) {
    TRace& race = manager_->GameState()->Cup().GetRace(0);
    race.track = kTrack;
    race.laps = laps;
    race.opponents = opponents;
    return StartCupRace(0);
  }
  // Cup race index as the cup has it, on a seeded generator; the running race, or null.
  TRaceSession* StartCupRace(int index) {
    RandSeed = 20261213;
    manager_->RequestRace(manager_->GameState()->Cup().GetRace(index));
    for (int i = 0; i < 100 && !dynamic_cast<TRaceSession*>(manager_->Session()); ++i) Frame(false);
    return dynamic_cast<TRaceSession*>(manager_->Session());
  }

  bool Started() const { return manager_ && manager_->Events(); }
  TGameManager& Manager() const { return *manager_; }
  const TOvalTrack& Track() const { return track_; }
  const std::filesystem::path& Folder() const { return folder_; }

  static constexpr const char* kTrack = "TestTrack";

private:
  TOvalTrack track_;
  std::filesystem::path folder_;
  std::unique_ptr<TRoot> root_;
  std::unique_ptr<TGameManager> manager_;
};
