#pragma once
// Tests that run the whole game on the shipped data: the program folder of ProgramFolderTest
// with the shipped profiles chosen; the root, the game manager and the engine on a game window, with a fixed frame time;
// the frames driven by the test. Optionally a generated oval track beside the venue's own, and
// the human's craft racing by itself (the computer racers' driver).
//
// Start() is false (skip) only when the engine gets no GL display. Header-only: only tests that
// link the game include it.
#include <gtest/gtest.h>
#include <pugixml.hpp>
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
#include "game/GameWin.h"
#include "game/race/RaceSession.h"
#include "game/race/RaceTrackFile.h"
#include "platform/Application.h"
#include "engine/water/WaveCache.h"
#include "platform/Exception.h"
#include "platform/Random.h"
#include "tests/support/EngineFrames.h"
#include "tests/support/ProgramFolderTest.h"

class GameProgramTest : public ProgramFolderTest {
protected:
  // The program folder, with the shipped profiles chosen in "System.ini".
  void SetUp() override {
    ProgramFolderTest::SetUp();
    std::filesystem::copy(std::filesystem::path(TEST_DIST_DIR) / "user" / "profiles.xml",
                          folder_ / "user" / "profiles.xml");
    std::ofstream(folder_ / "user" / "System.ini", std::ios::app) << "[General]\nProfiles=profiles.xml\n";
    // The game loads the dock's sea while it starts, from a generator the root has seeded from
    // the clock: the wave frames are made here from a fixed seed instead, with the shipped
    // water's sizes, so a ride takes the same path on every run.
    // Sizes other than the water's would have it make its own frames again.
    pugi::xml_document nature;
    ASSERT_TRUE(nature.load_file((folder_ / "data" / "daytimes" / "noon" / "Nature.xml").c_str()));
    const pugi::xml_node water = nature.document_element().child("Water");
    const int frames = water.child("WavesFrameCount").text().as_int(), grid = water.child("WavesImageSize").text().as_int(),
              points = water.child("WavesPointCount").text().as_int();
    std::filesystem::create_directories(folder_ / "user" / "cache");
    RandSeed = 1;
    GenerateWaveCache((folder_ / "user" / "cache" / "waves.cache").string(), frames, grid, points);
  }
  void TearDown() override {
    manager_.reset();
    FreeFontManager();  // its fonts' textures go before the engine's texture manager
    unsetenv("ENGINE_FIXED_DT");
    ProgramFolderTest::TearDown();
  }

  // A small generated oval game scene named name on the open water south of the island, with
  // that many gates, listed in the venue beside its own.
  void AddOvalTrack(const std::string& name, int gates = 4) {
    namespace fs = std::filesystem;
    TOvalTrack track;
    track.centreY = -235.0f;
    track.radiusX = track.radiusY = 35.0f;
    track.buoyInset = 15.0f;
    track.gates = gates;
    std::ofstream(folder_ / "data" / (name + ".xml")) << OvalTrackGameScene(track);
    const fs::path scenery = folder_ / "data" / "Island_Scenery.xml";
    std::stringstream text;
    text << std::ifstream(scenery).rdbuf();
    std::string xml = text.str();
    xml.insert(xml.find("</GameScenes>"),
               "  <GameScene Name=\"" + name + "\" Filename=\"" + name + ".xml\"/>\n  ");
    std::ofstream(scenery) << xml;
  }

  // The game on the folder with frames of frameTime seconds, as the program starts it; with
  // raceByItself the human's craft of every race gets the computer racers' driver.
  bool Start(const char* frameTime = "0.025", bool raceByItself = false) {
    setenv("ENGINE_FIXED_DT", frameTime, 1);
    InitializeUnits();  // the GUI classes and the font cache
    root_ = std::make_unique<TRoot>(options_);
    manager_ = std::make_unique<TGameManager>();
    root_->SetRunManager(manager_.get());
    if (raceByItself)
      manager_->Hooks().createSession = [](TGameManager& m, std::unique_ptr<TGameSessionParams> params) {
        auto session = TGameManager::CreateSession(m, std::move(params));
        if (auto* race = dynamic_cast<TRaceSession*>(session.get())) race->SetHumanDriverClass(DriverClass<TAIRacer>);
        return session;
      };
    try {
      root_->InitEngine(std::make_unique<TGameWin>());
    } catch (const EEngineError& e) {
      error_ = e.what();
      return false;
    }
    if (!Engine()->HasGL()) return false;
    // What Run installs; the test drives the frames itself.
    Engine()->OnLogicStep = [this](TEngine& e, double dt) { root_->DoLogicStep(e, dt); };
    Engine()->OnRender = [this](TEngine& e, double dt) { root_->DoRender(e, dt); };
    return true;
  }
  // One frame of the loop each, and the switch when one is due; Steps leaves the drawing out
  // (EngineFrames.h): tests draw only the frames whose pictures they look at.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) RunEngineFrame(true);
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) RunEngineFrame(false);
  }

  std::unique_ptr<TGameManager> manager_;
};
