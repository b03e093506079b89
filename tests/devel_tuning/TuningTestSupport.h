#pragma once
// Stand-ins for the environment the tuning windows edit, recording every write, and the
// "Nature" file they reset from and save into.
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devel/NatureTuning.h"
#include "platform/Format.h"
#include "tests/engine/nature/NatureTestSupport.h"

namespace tuning_test {

class TFakeNatureTuning : public INatureTuning {
public:
  std::array<TColorRGBA, kTunedColorCount> colors{};
  std::string file;
  int writes = 0;

  TColorRGBA& operator[](TTunedColor c) { return colors[static_cast<int>(c)]; }
  TColorRGBA Color(TTunedColor which) const override { return colors[static_cast<int>(which)]; }
  void SetColor(TTunedColor which, const TColorRGBA& color) override {
    colors[static_cast<int>(which)] = color;
    ++writes;
  }
  std::string NatureFile() const override { return file; }
};

class TFakeWaterTuning : public IWaterTuning {
public:
  std::array<float, kWaterValueCount> values{};
  TColorRGBA deepColor{};
  std::string file;
  // Every write in order: the value's index, or "DeepColor".
  std::vector<std::string> writes;

  float& operator[](TWaterValue v) { return values[static_cast<int>(v)]; }
  float Value(TWaterValue which) const override { return values[static_cast<int>(which)]; }
  void SetValue(TWaterValue which, float value) override {
    values[static_cast<int>(which)] = value;
    writes.push_back(std::to_string(static_cast<int>(which)));
  }
  TColorRGBA DeepColor() const override { return deepColor; }
  void SetDeepColor(const TColorRGBA& color) override {
    deepColor = color;
    writes.push_back("DeepColor");
  }
  std::string NatureFile() const override { return file; }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The environment tests' "Nature" file: comments, and the layout of the shipped files.
inline std::string FixtureText() { return SampleNatureText("waves.cache", "terrain.kvb"); }

// The text with the one occurrence of what replaced by with.
inline std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

inline std::string RGBElement(const char* name, int r, int g, int b) {
  return Format("<%s R=\"%d\" G=\"%d\" B=\"%d\" />", name, r, g, b);
}

}  // namespace tuning_test
