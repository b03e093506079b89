#pragma once
// Tests that run the engine on the shipped data: a temporary program folder holding a copy of
// the build's "FS.ini", data and "user/Engine.ini", with a "System.ini" of the test's window
// size, and a root whose engine runs on a real window.
//
// Start() skips the test only when this machine has no GL display (probed with a plain window
// first); any other start-up error fails it, so a data or settings fault is never hidden as a
// skip. Header-only: only tests that link the engine include it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneBuilder.h"
#include "platform/Application.h"
#include "platform/Random.h"
#include "tests/support/GLTestWindow.h"

class ProgramFolderTest : public testing::Test {
protected:
  // The window's client size.
  virtual void WindowSize(int& width, int& height) { width = 320, height = 240; }

  void SetUp() override {
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() / ("engine-program-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "user");
    const fs::path dist = TEST_DIST_DIR;
    fs::copy(dist / "FS.ini", folder_ / "FS.ini");
    fs::copy(dist / "data", folder_ / "data", fs::copy_options::recursive);
    fs::copy(dist / "user" / "Engine.ini", folder_ / "user" / "Engine.ini");
    WindowSize(width_, height_);
    std::ofstream(folder_ / "user" / "System.ini")
        << "[WindowSettings]\nWidth=" << width_ << "\nHeight=" << height_ << "\n";
    options_.basePath = folder_.string() + "/";
  }
  void TearDown() override {
    root_.reset();
    DestroyApplication();
    std::filesystem::remove_all(folder_);
  }

  // The root and its engine on a window; false (skip the test) without a GL display.
  [[nodiscard]] bool Start() {
    {
      TGLTestWindow probe;
      if (!probe.Open(16, 16, &error_)) return false;
    }
    root_ = std::make_unique<TRoot>(options_);
    root_->InitEngine(std::make_unique<TMainForm>());
    // The root seeds the generator from the clock; the wave frames the water makes from it, and
    // so every picture of the sea, must be the same on every run.
    RandSeed = 1;
    EXPECT_TRUE(Engine()->HasGL());
    return Engine()->HasGL();
  }

  // The engine's scene, made anew and built from a "Scene" file of the program folder (a name
  // as data files give it); its root.
  TScene* BuildEngineScene(const std::string& sceneFile) {
    auto scene = std::make_unique<TScene>("Root");
    TScene* root = scene.get();
    Engine()->SetScene(std::move(scene));
    TSceneBuilder builder;
    builder.BuildScene(FileServices()->FindFile(sceneFile), root);
    return root;
  }

  std::filesystem::path folder_;
  TRootOptions options_;
  std::unique_ptr<TRoot> root_;
  std::string error_;
  int width_ = 0, height_ = 0;
};
