// Every key of "Engine.ini" a player may edit, read through the reader of its subsystem: text
// that does not read keeps its default with a warning that names the file, section, key and the
// value used; a number outside its range, or a quality section that does not exist, stops the
// start with an error that names the file, section and key and says what is allowed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "engine/GLContext.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/ShadowsRenderer.h"
#include "engine/resources/TextureManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/water/WaterChoice.h"
#include "engine/water/WaterMath.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

namespace {

// Keeps every line the console writes, so a check can count the warnings a reader logged; the
// fixture clears it each time it writes a new file.
struct TLines : IConsoleOutListener {
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

// An "Engine.ini" of the test's text, and a console that keeps the lines logged.
class EngineSettings : public testing::Test {
protected:
  // The folder is named by the process id, so two runs of the test binary at once do not write
  // into the same Engine.ini.
  EngineSettings() {
    folder_ = std::filesystem::temp_directory_path() / ("engine-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    console_ = std::make_unique<TConsole>(false, folder_.string(), "Test", false);
    // The listener is set before any file is read: every warning the tests check is expected to
    // reach log_ through it.
    console_->SetOutListener(&log_);
  }
  // The console is released first, while the folder it was created on still exists; then the
  // folder and its Engine.ini are removed.
  ~EngineSettings() override {
    console_.reset();
    std::filesystem::remove_all(folder_);
  }
  // Rewrites Engine.ini from scratch and empties the log, so a check sees only what is logged
  // while reading this text; the temporary ofstream is flushed and closed at the end of its
  // statement, before TIniFile opens the path.
  std::unique_ptr<TIniFile> Ini(const std::string& text) {
    const std::string path = (folder_ / "Engine.ini").string();
    std::ofstream(path, std::ios::trunc) << text;
    log_.lines.clear();
    return std::make_unique<TIniFile>(path);
  }
  // The same path Ini writes; every expected warning and error begins with it.
  std::string Path() const { return (folder_ / "Engine.ini").string(); }

  std::filesystem::path folder_;
  std::unique_ptr<TConsole> console_;
  TLines log_;
};

// Every flag the file can switch is offered, so what Caps reads back depends only on the file's
// key or its default, not on what the driver lacks.
TGLCaps AllOffered() {
  TGLCaps caps;
  caps.ARB_vertex_buffer_object = caps.EXT_compiled_vertex_array = caps.ARB_texture_compression = true;
  caps.EXT_texture_filter_anisotropic = caps.ARB_render_texture = caps.EXT_framebuffer_object = true;
  caps.ARB_shader_objects = caps.EXT_swap_control = true;
  return caps;
}

// The value a subsystem takes from the file, as a number.
using TRead = std::function<double(const TIniFile&)>;

// Runs the capability setup on AllOffered with the file and returns the one flag the member
// pointer names, as 0 or 1; for example Caps(&TGLCaps::EXT_framebuffer_object) on a file without
// the key gives 1, the case's default.
TRead Caps(bool TGLCaps::*flag) {
  return [flag](const TIniFile& ini) { return double(SetUpGLCapabilities(AllOffered(), ini).caps.*flag); };
}
// ReadInitKeys runs on the result of Read, so a shadows case sees the keys of both steps, and a
// warning or error from either comes out through this reader.
TRead Shadows(std::function<double(const TShadowsSettings&)> field) {
  return [field](const TIniFile& ini) {
    TShadowsSettings s = TShadowsSettings::Read(ini);
    s.ReadInitKeys(ini);
    return field(s);
  };
}
// Quadtree, Sound and Water wrap their settings reader the same way: one field of the read
// settings becomes the number compared with the case.
TRead Quadtree(std::function<double(const TQuadtreeSettings&)> field) {
  return [field](const TIniFile& ini) { return field(TQuadtreeSettings::Read(ini)); };
}
TRead Sound(std::function<double(const TSoundSettings&)> field) {
  return [field](const TIniFile& ini) { return field(TSoundSettings::Read(ini)); };
}
TRead Water(std::function<double(const TProjGridSettings&)> field) {
  return [field](const TIniFile& ini) { return field(TProjGridSettings::Read(ini)); };
}

// One row per key; a null outside makes the key a Boolean, whose warning says "0 or 1" and which
// skips the range checks.
struct TKeyCase {
  const char* section;  // as the key is written under; quality keys under "Q", which the file names
  const char* key;
  double def;
  const char* defText;  // as the warning names it
  const char* outside;  // a number outside the key's range; null for Booleans
  const char* allowed;  // what the error says is allowed
  TRead read;
  std::vector<const char*> alsoOutside = {};  // more such numbers, refused with the same words
};

// What every file holds beside the key tested: the quality sections named, the quadtree grid;
// keyLine goes into its section.
std::string EngineIniText(const std::string& section, const std::string& keyLine) {
  // Shadows and ProjGridWater both name section Q, so quality keys written under Q reach both
  // readers; QuadtreeScene gets a valid width and segment count so its reader never refuses a file
  // over a key not under test.
  std::vector<std::pair<std::string, std::string>> sections = {
      {"Shadows", "UseQuality=Q\n"},
      {"ProjGridWater", "UseQuality=Q\n"},
      {"Q", ""},
      {"QuadtreeScene", "SceneWidth=1024\nSegmentsWidth=8\n"},
  };
  // A key for one of these sections goes first within it; any other section is appended at the
  // end, so EngineIniText("Sound", "Gain=11\n") yields the four sections above followed by
  // "[Sound]\nGain=11\n".
  bool placed = false;
  for (auto& [name, lines] : sections)
    if (name == section) lines = keyLine + lines, placed = true;
  if (!placed) sections.emplace_back(section, keyLine);
  std::string text;
  for (const auto& [name, lines] : sections) text += "[" + name + "]\n" + lines;
  return text;
}

TEST_F(EngineSettings, EveryKeyWarnsOnTextAndRefusesNumbersOutOfRange) {
  // Each row is checked three ways below: text that is no number, the key left out, and every
  // number outside the range.
  const TKeyCase cases[] = {
      {"ObjectRenderer", "WaitVerticalBlank", 1, "1", nullptr, nullptr,
       [](const TIniFile& ini) { return double(SetUpGLCapabilities(AllOffered(), ini).swapInterval); }},
      {"ObjectRenderer", "AntiAliasing", 0, "0", "33", "AntiAliasing must be from 0 to 32",
       [](const TIniFile& ini) { return double(AntiAliasingSetting(ini)); }, {"99999999999", "$1FFFFFFFF"}},
      {"ObjectRenderer", "UseSimpleShaders", 0, "0", nullptr, nullptr,
       [](const TIniFile& ini) { return double(UseSimpleShadersSetting(ini)); }},
      {"ObjectRenderer", "GL_ARB_vertex_buffer_object", 0, "0", nullptr, nullptr,
       Caps(&TGLCaps::ARB_vertex_buffer_object)},
      {"ObjectRenderer", "GL_EXT_compiled_vertex_array", 0, "0", nullptr, nullptr,
       Caps(&TGLCaps::EXT_compiled_vertex_array)},
      {"ObjectRenderer", "GL_ARB_texture_compression", 0, "0", nullptr, nullptr,
       Caps(&TGLCaps::ARB_texture_compression)},
      {"ObjectRenderer", "GL_EXT_texture_filter_anisotropic", 1, "1", nullptr, nullptr,
       Caps(&TGLCaps::EXT_texture_filter_anisotropic)},
      {"ObjectRenderer", "WGL_ARB_render_texture", 1, "1", nullptr, nullptr, Caps(&TGLCaps::ARB_render_texture)},
      {"ObjectRenderer", "GL_EXT_framebuffer_object", 1, "1", nullptr, nullptr,
       Caps(&TGLCaps::EXT_framebuffer_object)},
      {"Textures", "MaxSize", 4096, "4096", "-1", "MaxSize must be a power of 2 from 64 to 65536",
       [](const TIniFile& ini) { return double(TTextureManager::ReadMaxSize(ini, 4096)); }, {"4294967296"}},
      {"Q", "ScreenTextureSize", 512, "512", "8193", "ScreenTextureSize must be from 16 to 8192",
       Shadows([](const TShadowsSettings& s) { return s.screenTextureSize; })},
      {"Q", "DepthTextureSize", 1024, "1024", "0", "DepthTextureSize must be from 16 to 8192",
       Shadows([](const TShadowsSettings& s) { return s.depthTextureSize; })},
      {"Q", "DynamicShadowsDisabled", 0, "0", nullptr, nullptr,
       Shadows([](const TShadowsSettings& s) { return s.dynamicShadowsDisabled; })},
      {"Q", "WaterShadowsDisabled", 0, "0", nullptr, nullptr,
       Shadows([](const TShadowsSettings& s) { return s.waterShadowsDisabled; })},
      {"Q", "PreciseDepthTexture", 0, "0", nullptr, nullptr,
       Shadows([](const TShadowsSettings& s) { return s.preciseDepthTexture; })},
      {"Q", "Blur", 1, "1", nullptr, nullptr, Shadows([](const TShadowsSettings& s) { return s.blur; })},
      {"QuadtreeScene", "SceneHeight", 0, "0", "1e7", "SceneHeight must be from 0 to 1000000",
       Quadtree([](const TQuadtreeSettings& s) { return s.SceneHeight; }), {"-512"}},
      {"QuadtreeScene", "SceneOrigX", 0, "0", "-2000000", "SceneOrigX must be from -1000000 to 1000000",
       Quadtree([](const TQuadtreeSettings& s) { return s.SceneOrigX; })},
      {"QuadtreeScene", "SceneOrigY", 0, "0", "1.5e6", "SceneOrigY must be from -1000000 to 1000000",
       Quadtree([](const TQuadtreeSettings& s) { return s.SceneOrigY; })},
      {"Sound", "Disabled", 0, "0", nullptr, nullptr, Sound([](const TSoundSettings& s) { return s.disabled; })},
      {"Sound", "ALC_MONO_SOURCES", 65535, "65535", "65536", "ALC_MONO_SOURCES must be from 0 to 65535",
       Sound([](const TSoundSettings& s) { return s.monoSources; })},
      {"Sound", "ALC_STEREO_SOURCES", 1, "1", "-1", "ALC_STEREO_SOURCES must be from 0 to 65535",
       Sound([](const TSoundSettings& s) { return s.stereoSources; }), {"-99999999999"}},
      {"Sound", "ALC_FREQUENCY", 44100, "44100", "100", "ALC_FREQUENCY must be from 8000 to 192000",
       Sound([](const TSoundSettings& s) { return s.frequency; })},
      {"Sound", "DopplerFactor", 1, "1", "-0.5", "DopplerFactor must be from 0 to 10",
       Sound([](const TSoundSettings& s) { return s.dopplerFactor; })},
      {"Sound", "MaxSources", -1, "-1", "-2", "MaxSources must be -1 (no limit) or from 1 to 65535",
       Sound([](const TSoundSettings& s) { return s.maxSources; }), {"0", "65536"}},
      {"Sound", "Gain", 1, "1", "11", "Gain must be from 0 to 10", Sound([](const TSoundSettings& s) { return s.gain; })},
      {"Water", "UseSimpleWater", 0, "0", nullptr, nullptr,
       [](const TIniFile& ini) { return double(UseSimpleWater(ini, true, true)); }},
      {"ProjGridWater", "SuppressShaderModel3", 0, "0", nullptr, nullptr,
       Water([](const TProjGridSettings& s) { return s.SuppressShaderModel3; })},
      {"Q", "GridSizeX", 128, "128", "1", "GridSizeX must be from 2 to 1024",
       Water([](const TProjGridSettings& s) { return s.GridSizeX; })},
      {"Q", "GridSizeY", 128, "128", "1025", "GridSizeY must be from 2 to 1024",
       Water([](const TProjGridSettings& s) { return s.GridSizeY; })},
      {"Q", "WavesAnisotropy", 0, "0", "17", "WavesAnisotropy must be from 0 to 16",
       Water([](const TProjGridSettings& s) { return s.WavesAnisotropy; })},
      {"Q", "SuppressPrecision", 0, "0", nullptr, nullptr,
       Water([](const TProjGridSettings& s) { return s.SuppressPrecision; })},
      {"Q", "ReflectionsEnabled", 1, "1", nullptr, nullptr,
       Water([](const TProjGridSettings& s) { return s.ReflectionsEnabled; })},
      {"Q", "VertexTextureFetch", 1, "1", nullptr, nullptr,
       Water([](const TProjGridSettings& s) { return s.VertexTextureFetch; })},
      {"Q", "NormalMapSize", 512, "512", "8", "NormalMapSize must be from 16 to 4096",
       Water([](const TProjGridSettings& s) { return s.NormalMapSize; })},
      {"Q", "ReflectionMapSize", 512, "512", "4097", "ReflectionMapSize must be from 16 to 4096",
       Water([](const TProjGridSettings& s) { return s.ReflectionMapSize; })},
      {"Q", "RefractionMapSize", 512, "512", "0", "RefractionMapSize must be from 16 to 4096",
       Water([](const TProjGridSettings& s) { return s.RefractionMapSize; })},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key);
    const std::string key = std::string(c.key) + "=";
    // The prefix every warning and error shares, such as "<path>, [Sound] Gain: ".
    const std::string where = Path() + ", [" + c.section + "] " + c.key + ": ";

    // Unreadable text: the default, and a warning naming the file, section, key and value used.
    auto ini = Ini(EngineIniText(c.section, key + "lots\n"));
    EXPECT_EQ(c.read(*ini), c.def);
    // Boolean warnings name "0 or 1" before "; <default> is used"; for numeric keys kind is empty
    // and only "; 1 is used" or the like is looked for.
    const std::string kind = c.outside ? "" : "0 or 1";
    // Exactly one line is expected, so a reader that logs twice for one key fails here.
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(log_.lines[0].find("Warning: " + where + "\"lots\" is not "), 0u) << log_.lines[0];
    EXPECT_NE(log_.lines[0].find(kind + "; " + c.defText + " is used"), std::string::npos) << log_.lines[0];

    // Without the key: the default, without a word.
    ini = Ini(EngineIniText(c.section, ""));
    EXPECT_EQ(c.read(*ini), c.def);
    EXPECT_TRUE(log_.lines.empty());

    // Booleans have no out-of-range numbers and end after the two checks above.
    if (!c.outside) continue;
    // The case's main sample is tried first, then each of alsoOutside, all expecting the same
    // wording.
    std::vector<const char*> outside = c.alsoOutside;
    outside.insert(outside.begin(), c.outside);
    for (const char* number : outside) {
      SCOPED_TRACE(number);
      ini = Ini(EngineIniText(c.section, key + number + "\n"));
      try {
        // Only EEngineError counts as a refusal; any other exception leaves the loop and fails the
        // test.
        c.read(*ini);
        ADD_FAILURE() << number << " taken";
      } catch (const EEngineError& e) {
        const std::string message = e.Message();
        // For the Gain row this looks for "<path>, [Sound] Gain: Gain must be from 0 to 10, not
        // \"11\"".
        EXPECT_NE(message.find(where + c.allowed + ", not \"" + number + "\""), std::string::npos) << message;
      }
      // Refused, not also warned about as text that is no number.
      EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
    }
  }
}

// The grid's width says what it must be, whatever the number written.
TEST_F(EngineSettings, GridWidthTooLongForAWholeNumberIsRefusedAsNoPowerOf2) {
  // A width of eleven digits, too large for a 32-bit whole number, must still get the power-of-2
  // wording and the quoted text as written, and no warning.
  auto ini = Ini("[QuadtreeScene]\nSceneWidth=1024\nSegmentsWidth=99999999999\n");
  try {
    TQuadtreeSettings::Read(*ini);
    ADD_FAILURE() << "taken";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(), Path() + ", [QuadtreeScene] SegmentsWidth: SegmentsWidth must be power of 2 (1, 2, 4, 8, "
                                    "..., 256), not \"99999999999\"");
  }
  EXPECT_TRUE(log_.lines.empty());
}

// A quality section must exist when the file names one; without the key, or with it empty,
// every quality key takes its default.
TEST_F(EngineSettings, QualityNamesMustNameASection) {
  // A row with an error is refused with that message, its %s replaced by the file's path; a row
  // without one must read, with qualitySection equal to section.
  const struct {
    const char* text;
    const char* error;  // null: read, with the section named
    const char* section;
  } shadows[] = {
      {"[Shadows]\nUseQuality=ShadowsUltra\n[ShadowsLow]\n",
       "TShadowsRenderer.Create: %s, [Shadows] UseQuality: UseQuality must name a section of this file, not "
       "\"ShadowsUltra\"",
       nullptr},
      {"[Shadows]\nUseQuality=shadowslow\n[ShadowsLow]\n", nullptr, "shadowslow"},
      {"[Shadows]\nUseQuality=\n", nullptr, ""},
      {"[Shadows]\n", nullptr, ""},
  };
  // The lowercase "shadowslow" row reads though the section is written [ShadowsLow], and the name
  // is kept as the key wrote it.
  for (const auto& c : shadows) {
    SCOPED_TRACE(c.text);
    auto ini = Ini(c.text);
    if (c.error) {
      try {
        TShadowsSettings::Read(*ini);
        ADD_FAILURE() << "taken";
      } catch (const EEngineError& e) {
        char expected[512];
        // For the first row this gives "TShadowsRenderer.Create: <path>, [Shadows] UseQuality:
        // ..." with the path in place of %s.
        std::snprintf(expected, sizeof expected, c.error, Path().c_str());
        EXPECT_EQ(e.Message(), expected);
      }
    } else {
      EXPECT_EQ(TShadowsSettings::Read(*ini).qualitySection, c.section);
    }
  }
  // ProjGridWater_Q1 exists but ProjGridWater_Q9 does not; the water error carries the prefix
  // "TProjGridWater.Setup: " where the shadows one had TShadowsRenderer.Create.
  auto ini = Ini("[ProjGridWater]\nUseQuality=ProjGridWater_Q9\n[ProjGridWater_Q1]\n");
  try {
    TProjGridSettings::Read(*ini);
    ADD_FAILURE() << "taken";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message(), "TProjGridWater.Setup: " + Path() +
                               ", [ProjGridWater] UseQuality: UseQuality must name a section of this file, not "
                               "\"ProjGridWater_Q9\"");
  }
  // The default's section need not be there: its keys all take their defaults.
  ini = Ini("[ProjGridWater]\n");
  // GridSizeX comes out as 128, the same default the key table expects when the key is missing.
  EXPECT_EQ(TProjGridSettings::Read(*ini).GridSizeX, 128);
}

}  // namespace
