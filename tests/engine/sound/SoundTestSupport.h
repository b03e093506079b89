#pragma once
// Shared by the sound tests: a source double, a log capture, an initialized sound manager on
// the null device, a scratch folder and a builder of RIFF files chunk by chunk.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "engine/sound/Sound.h"
#include "platform/IniFile.h"

// Starts and stops as the manager asks and remembers what it was handed.
class TFakeSource : public TSoundSource {
public:
  void AssignSource(uint32_t name) override {
    TSoundSource::AssignSource(name);
    Assigned.push_back(name);
  }
  // A real source plays for real.
  void Start() override {
    if (HasRealSource()) alSourcePlay(SourceName);
    State = ssPlaying;
    ++Starts;
  }
  void Stop(bool) override {
    State = ssStopped;
    ++Stops;
  }
  std::vector<uint32_t> Assigned;
  int Starts = 0;
  int Stops = 0;
};

struct TLogLines : IConsoleOutListener {
  void WriteLine(const std::string& text) override { Lines.push_back(text); }
  bool Has(const std::string& line) const {
    for (const auto& l : Lines)
      if (l == line) return true;
    return false;
  }
  bool HasPrefix(const std::string& prefix) const {
    for (const auto& l : Lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::vector<std::string> Lines;
};

// A fresh folder per test, removed afterwards.
class TScratch {
public:
  TScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sound_test_XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }

private:
  std::string path_;
};

// A sound manager made from an "Engine.ini" [Sound] section, with its log captured.
class TSoundFixture {
public:
  explicit TSoundFixture(const std::string& soundSection = "") : console_(false, {}, {}, false) {
    console_.SetOutListener(&log);
    ini_ = std::make_unique<TIniFile>(scratch.Write("Engine.ini", "[Sound]\n" + soundSection));
    manager = std::make_unique<TSoundManager>();
  }
  ~TSoundFixture() {
    manager.reset();
    console_.SetOutListener(nullptr);
  }
  void Initialize() { manager->Initialize(*ini_); }

  TScratch scratch;
  TLogLines log;
  std::unique_ptr<TSoundManager> manager;

private:
  TConsole console_;
  std::unique_ptr<TIniFile> ini_;
};

// RIFF files put together chunk by chunk, little-endian.
struct TRiff {
  std::string body;

  static std::string U16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
  static std::string U32(unsigned v) { return U16(v & 0xFFFF) + U16(v >> 16); }
  // id, stored size, content; an odd content gets its pad byte unless pad is false.
  TRiff& Chunk(const std::string& id, const std::string& content, bool pad = true) {
    return Raw(id + U32(unsigned(content.size())) + content + (pad && content.size() % 2 ? std::string(1, '\0') : ""));
  }
  TRiff& Raw(const std::string& bytes) {
    body += bytes;
    return *this;
  }
  TRiff& Fmt(unsigned tag, unsigned channels, unsigned rate, unsigned bits) {
    const unsigned align = channels * bits / 8;
    return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits));
  }
  std::string Bytes() const { return "RIFF" + U32(unsigned(body.size() + 4)) + "WAVE" + body; }
};
