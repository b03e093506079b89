#pragma once
// The whole game on the shipped data through a running engine with a fixed frame time: the
// program folder of ProgramFolderTest with the profiles added, the root, the game manager and
// the game window.
// The test drives the frames itself. Start() is false without a GL display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "game/GameManager.h"
#include "game/GameWin.h"
#include "platform/Exception.h"
#include "tests/support/ProgramFolderTest.h"

class GameGLTest : public ProgramFolderTest {
protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    ProgramFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::copy(fs::path(TEST_DIST_DIR) / "user" / "profiles.xml", folder_ / "user" / "profiles.xml");
    std::ofstream(folder_ / "user" / "System.ini", std::ios::app) << "[General]\nProfiles=profiles.xml\n";
    setenv("ENGINE_FIXED_DT", "0.025", 1);
  }
  void TearDown() override {
    manager_.reset();
    unsetenv("ENGINE_FIXED_DT");
    ProgramFolderTest::TearDown();
  }
  bool Start() {
    root_ = std::make_unique<TRoot>(options_);
    manager_ = std::make_unique<TGameManager>();
    root_->SetRunManager(manager_.get());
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
  // One frame of the loop, and the switch when one is due.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      bool done = false;
      Engine()->IdleHandler(done);
      if (Engine()->LoadPending()) Engine()->LoadIdleHandler(done);
    }
  }
  template <class T>
  T* WaitFor(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (auto* s = dynamic_cast<T*>(manager_->Session())) return s;
      Frames(1);
    }
    return dynamic_cast<T*>(manager_->Session());
  }
  void Key(int key, bool down) {
    TInputMessage message;
    message.kind = down ? TInputMessageKind::KeyDown : TInputMessageKind::KeyUp;
    message.code = key;
    root_->InputManager().ProcessInput(message);
  }

  std::unique_ptr<TGameManager> manager_;
};
