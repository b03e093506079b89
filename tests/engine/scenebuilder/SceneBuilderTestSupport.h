#pragma once
// A program folder for scene-builder tests: file services on a temporary base folder whose
// "data" folder is searched, a console whose lines the test reads, and helpers that write
// "Scene" files there.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Console.h"
#include "core/FileServices.h"

namespace fs = std::filesystem;

struct TLogLines : IConsoleOutListener {
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

class TSceneFolder {
public:
  TSceneFolder() {
    root_ = fs::temp_directory_path() / ("engine-scenebuilder-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "user");
    std::ofstream(root_ / "FS.ini") << "[Path]\ndata\\\n";
    files_ = std::make_unique<TFileServices>("FS.ini", root_.string() + "/");
    files_->SetDefaultPaths();
    console_ = std::make_unique<TConsole>(false, (root_ / "user").string(), "Test", false);
    console_->SetOutListener(&log);
  }
  ~TSceneFolder() {
    console_.reset();
    files_.reset();
    fs::remove_all(root_);
  }

  // Writes text to data/<name> and returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = root_ / "data" / name;
    std::ofstream(path, std::ios::binary) << text;
    files_->Refresh();
    return path.string();
  }
  // A "Scene" file whose Root element holds body.
  std::string WriteScene(const std::string& body, const std::string& name = "scene.xml") {
    return Write(name, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Scene>\n<Root>\n" + body + "\n</Root>\n</Scene>\n");
  }
  std::string DataPath(const std::string& name) const { return (root_ / "data" / name).string(); }

  TLogLines log;

private:
  fs::path root_;
  std::unique_ptr<TFileServices> files_;
  std::unique_ptr<TConsole> console_;
};
