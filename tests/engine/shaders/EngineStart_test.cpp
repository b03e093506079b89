// The engine starts the materials on its window: with the shipped file from the program
// folder's settings, the log shows both managers starting and the classes loaded; the engine
// frees them again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/render/GraphicClasses.h"
#include "platform/Application.h"
#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class EngineStartTest : public testing::Test {
protected:
  void SetUp() override {
    // The folder name carries the process id so that concurrent test processes do not share it,
    // and anything left from an earlier run is removed first.
    folder_ = fs::temp_directory_path() / ("engine-materials-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    // FS.ini lists the data folder as a path, System.ini sets a 64 by 64 window, and the shipped
    // shaders are copied in beside them.
    WriteText(folder_ / "FS.ini", "[Path]\ndata\n");
    WriteText(folder_ / "user" / "System.ini", "[WindowSettings]\nWidth=64\nHeight=64\n");
    fs::create_directories(folder_ / "data");
    fs::copy(std::string(TEST_SOURCE_DIR) + "/../../../data/data/shaders", folder_ / "data" / "shaders",
             fs::copy_options::recursive);
    // The trailing slash matters, because the expected log line shows paths appended directly to
    // the base path.
    options_.basePath = folder_.string() + "/";
  }
  void TearDown() override {
    // The root, and with it the engine and its managers, is released before the application is
    // destroyed and the folder is removed.
    root_.reset();
    DestroyApplication();
    fs::remove_all(folder_);
  }
  // False when there is no GL display.
  bool Start(const std::string& engineIni) {
    // Each run writes its own Engine.ini: vertical-blank waiting off, then the given section text,
    // then a small quadtree scene.
    WriteText(folder_ / "user" / "Engine.ini", "[ObjectRenderer]\nWaitVerticalBlank=0\n" + engineIni + "\n[QuadtreeScene]\nSceneWidth=1024\nSegmentsWidth=8\n");
    root_ = std::make_unique<TRoot>(options_);
    // An EEngineError during start-up is taken to mean there is no display, and its text is kept
    // for the skip message.
    try {
      root_->InitEngine(std::make_unique<TMainForm>());
    } catch (const EEngineError& e) {
      error_ = e.what();
      return false;
    }
    return Engine()->HasGL();
  }
  // The log file is named after the executable title and lives in the user folder.
  std::string Log() const { return ReadText(folder_ / "user" / (ExecutableTitle() + "Log.txt")); }

  fs::path folder_;
  TRootOptions options_;
  std::unique_ptr<TRoot> root_;
  std::string error_;
};

}  // namespace

TEST_F(EngineStartTest, MaterialsStartWithTheEngineAndGoWithIt) {
  // ShadersPath is given with backslashes, and the expected log line shows it appended to the base
  // path exactly as written.
  if (!Start("[GraphicClasses]\nShadersPath=data\\Shaders\\\nGraphicClassesDefFile=graphicclasses.xml\n"))
    GTEST_SKIP() << "no GL display: " << error_;
  TGraphicClassManager* classes = Engine()->GraphicClasses();
  ASSERT_NE(classes, nullptr);
  EXPECT_EQ(GraphicClassManager(), classes);
  EXPECT_EQ(classes->ClassCount(), 2);
  int c = -1, t = -1;
  // The look-up of the Default class and type must succeed; look-ups throw on an unknown name.
  classes->GetClassIndex("Default", "Default", c, t);
  const std::string log = Log();
  const std::string lines[] = {
      "GraphicClasses: Starting, ShadersPath=" + folder_.string() + "/data\\Shaders\\, GraphicClassesDefFile=graphicclasses.xml",
      "EngineShaderParameters: Starting, defines: _EngDef_ShadowsEnabled 1; _EngDef_WaterShadowsEnabled 1; "
      "_EngDef_ShadowsDepthTextureSize 1024.0; "
      "_EngDef_ShadowsScreenTextureSize 512.0",
      "GraphicClasses: Class \"Default\": 7 object types, GLSL",
      "GraphicClasses: 2 graphic classes loaded",
  };
  // Each line is searched for from where the previous one was found, so the log must contain the
  // lines in this order. After a miss the loop stops, which avoids a chain of follow-on failures.
  size_t at = 0;
  for (const std::string& line : lines) {
    at = log.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << "\n--- log:\n" << log;
    if (at == std::string::npos) break;
  }
  // Releasing the root frees both managers, so both global pointers read null afterwards.
  root_.reset();
  EXPECT_EQ(GraphicClassManager(), nullptr);
  EXPECT_EQ(EngineShaderParams(), nullptr);
}

TEST_F(EngineStartTest, WithoutADefinitionFileTheManagerStartsEmpty) {
  // With no GraphicClasses section there is no definition file, yet the manager is still created,
  // with no classes.
  if (!Start("")) GTEST_SKIP() << "no GL display: " << error_;
  ASSERT_NE(Engine()->GraphicClasses(), nullptr);
  EXPECT_EQ(Engine()->GraphicClasses()->ClassCount(), 0);
}

TEST_F(EngineStartTest, SimpleShadersSettingTakesTheArbPath) {
  if (!Start("UseSimpleShaders=1\n[GraphicClasses]\nShadersPath=data/shaders/\nGraphicClassesDefFile=GraphicClasses.xml\n"))
    GTEST_SKIP() << "no GL display: " << error_;
  EXPECT_TRUE(Engine()->GraphicClasses()->Class(0).UsesAsm());
}
