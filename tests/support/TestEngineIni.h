#pragma once
// An "Engine.ini" for tests that make an engine: a temporary file holding what start-up needs
// (the quadtree grid) and the test's own text; removed when the object goes. The engine reads
// its settings file on demand, so the object must outlive the engine.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/IniFile.h"

class TTestEngineIni {
public:
  explicit TTestEngineIni(const std::string& text = {}) {
    static std::atomic<int> serial{0};
    path_ = (std::filesystem::temp_directory_path() /
             ("engine-ini-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".ini"))
                .string();
    std::ofstream(path_) << text << "\n[QuadtreeScene]\nSceneWidth=1024\nSegmentsWidth=8\n";
  }
  ~TTestEngineIni() { std::remove(path_.c_str()); }
  TTestEngineIni(const TTestEngineIni&) = delete;
  TTestEngineIni& operator=(const TTestEngineIni&) = delete;

  std::unique_ptr<TIniFile> Open() const { return std::make_unique<TIniFile>(path_); }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};
