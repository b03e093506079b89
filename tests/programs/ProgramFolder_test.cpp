// The build's assembly of the program folder: data is refreshed, but a settings file under
// user/ that a player changed survives the next build.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// What the build runs to assemble the program folder.
int Assemble(const fs::path& source, const fs::path& dest) {
  const std::string command = std::string("\"") + CMAKE_COMMAND_PATH + "\" -DSOURCE=\"" + source.string() +
                              "\" -DDEST=\"" + dest.string() + "\" -P \"" + DIST_SCRIPT_PATH + "\"";
  return std::system(command.c_str());
}

TEST(ProgramFolder, RebuildKeepsThePlayersSettingsAndRefreshesTheData) {
  const fs::path root = fs::temp_directory_path() / ("engine-dist-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path source = root / "data", dist = root / "dist";
  WriteText(source / "FS.ini", "[Path]\ndata\n");
  WriteText(source / "user" / "System.ini", "[WindowSettings]\nWidth=640\n");
  WriteText(source / "user" / "Engine.ini", "[ObjectRenderer]\nWaitVerticalBlank=1\n");
  WriteText(source / "data" / "Nature.xml", "<Nature v=\"1\"/>");

  ASSERT_EQ(Assemble(source, dist), 0);
  EXPECT_EQ(ReadText(dist / "user" / "System.ini"), "[WindowSettings]\nWidth=640\n");
  EXPECT_EQ(ReadText(dist / "data" / "Nature.xml"), "<Nature v=\"1\"/>");

  // The player changes the window size; the sources change too; then the program is rebuilt.
  WriteText(dist / "user" / "System.ini", "[WindowSettings]\nWidth=1024\n");
  WriteText(source / "user" / "System.ini", "[WindowSettings]\nWidth=800\n");
  WriteText(source / "user" / "Game.ini", "[General]\n");
  WriteText(source / "data" / "Nature.xml", "<Nature v=\"2\"/>");
  ASSERT_EQ(Assemble(source, dist), 0);
  EXPECT_EQ(ReadText(dist / "user" / "System.ini"), "[WindowSettings]\nWidth=1024\n");
  EXPECT_EQ(ReadText(dist / "user" / "Engine.ini"), "[ObjectRenderer]\nWaitVerticalBlank=1\n");
  EXPECT_EQ(ReadText(dist / "user" / "Game.ini"), "[General]\n");  // a new settings file is installed
  EXPECT_EQ(ReadText(dist / "data" / "Nature.xml"), "<Nature v=\"2\"/>");

  // A settings file the player deleted comes back with the shipped values.
  fs::remove(dist / "user" / "System.ini");
  ASSERT_EQ(Assemble(source, dist), 0);
  EXPECT_EQ(ReadText(dist / "user" / "System.ini"), "[WindowSettings]\nWidth=800\n");
  fs::remove_all(root);
}

}  // namespace
