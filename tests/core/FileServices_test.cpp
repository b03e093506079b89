/*
 * Checks how TFileServices turns the [Path] and [ScenePath] sections of a table file into a search
 * list and finds files in it. A name is tried as given first. Otherwise the search folders are
 * tried from the last entry back, ignoring letter case and accepting backslashes, with folder
 * listings cached until Refresh or a change to the list. A missing file raises the base Exception
 * "File not found: name". The tests also cover the log lines written through the console, the
 * global FileServices() and how an empty base folder is chosen.
 */
#include "core/FileServices.h"

#include "TempFolder_support.h"
#include "core/Console.h"
#include "platform/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Collects the console's lines without a log file.
struct TFileLogCollector : IConsoleOutListener {
  std::vector<std::string> lines;
  void WriteLine(const std::string& text) override { lines.push_back(text); }
};

// Returns the exception's message and class name. When nothing is thrown it returns "(no
// exception)" and leaves className untouched, so the comparison fails visibly.
std::string MessageOfFindFile(TFileServices& fs, const std::string& name, std::string* className) {
  try {
    fs.FindFile(name);
  } catch (const Exception& e) {
    *className = e.ClassName();
    return e.Message();
  }
  return "(no exception)";
}

} // namespace

TEST(FileServices, LaterSearchFoldersWinAndExistingNamesAreReturnedAsGiven) {
  TTempFolder base;
  base.Write("FS.ini", "[Path]\r\na\\\r\nb\\\r\n[ScenePath]\r\nmodels\\\r\ntextures\\\r\n");
  for (const char* folder : {"a/", "b/", "generic/models/", "generic/textures/", "venue/textures/", "day/"})
    base.Write(std::string(folder) + "x.txt", folder);
  base.Write("a/only_a.txt", "a");
  base.Write("generic/models/m.txt", "m");

  TFileServices fs("FS.ini", base.Path());
  EXPECT_EQ(FileServices(), &fs);
  fs.SetDefaultPaths();
  EXPECT_THAT(fs.SearchList(), ElementsAre(base.Path() + "a\\", base.Path() + "b\\",
                                           base.Path() + "generic\\models\\", base.Path() + "generic\\textures\\"));

  // Generic scene folders come after the Path folders, the last line first.
  EXPECT_EQ(fs.FindFile("x.txt"), base.Path() + "generic/textures/x.txt");
  // m.txt and only_a.txt exist in one folder each, so the search falls back from the later folders
  // to the earlier ones.
  EXPECT_EQ(fs.FindFile("m.txt"), base.Path() + "generic/models/m.txt");
  EXPECT_EQ(fs.FindFile("only_a.txt"), base.Path() + "a/only_a.txt");

  // The venue scene folders come after the generic ones, so venue/textures/x.txt now wins.
  fs.AddScenePaths("venue");
  EXPECT_EQ(fs.FindFile("x.txt"), base.Path() + "venue/textures/x.txt");
  // With true the folder is taken under the base folder. With false (below) it is used as given.
  fs.AddPath("day\\", true);
  fs.AddPath("day\\", true); // the same folder twice changes nothing
  EXPECT_EQ(fs.FindFile("x.txt"), base.Path() + "day/x.txt");

  // A level load starts again from the defaults.
  fs.SetDefaultPaths();
  // SetDefaultPaths drops both venue and day, so generic/textures wins again.
  EXPECT_EQ(fs.FindFile("x.txt"), base.Path() + "generic/textures/x.txt");

  // A name that exists as given wins over every search folder.
  EXPECT_EQ(fs.FindFile(base.Path() + "a/x.txt"), base.Path() + "a/x.txt");
  // b/ is now the last folder, so its x.txt wins over generic/textures.
  fs.AddPath(base.Path() + "b/", false);
  EXPECT_EQ(fs.FindFile("x.txt"), base.Path() + "b/x.txt");
}

TEST(FileServices, PathTableWithoutPathLinesStillHasGenericScenePathsAndIgnoresValues) {
  TTempFolder base;
  // Lines without "=" are folder names; text after "=" is ignored.
  base.Write("FS.ini", "[Path]\n[ScenePath]\nsounds\\=whatever\nshaders\\\n");
  TFileServices fs("FS.ini", base.Path());
  fs.SetDefaultPaths();
  // An empty [Path] leaves only the generic scene folders, and "=whatever" is dropped.
  EXPECT_THAT(fs.SearchList(),
              ElementsAre(base.Path() + "generic\\sounds\\", base.Path() + "generic\\shaders\\"));
}

// A missing table file is not an error: it just gives an empty list.
TEST(FileServices, MissingPathTableGivesAnEmptySearchList) {
  TTempFolder base;
  TFileServices fs("FS.ini", base.Path());
  fs.SetDefaultPaths();
  EXPECT_TRUE(fs.SearchList().empty());
}

TEST(FileServices, NamesFromDataFilesUseBackslashesAndAnyLetterCase) {
  TTempFolder base;
  base.Write("FS.ini", "[Path]\nData\\Textures\\\n");
  base.Write("data/textures/Water.TGA", "w");
  base.Write("data/textures/Sub/Deep/Foam.png", "f");
  TFileServices fs("FS.ini", base.Path());
  fs.SetDefaultPaths();

  struct Case { std::string name, expected; };
  const Case cases[] = {
      {"water.tga", base.Path() + "data/textures/Water.TGA"},
      {"WATER.TGA", base.Path() + "data/textures/Water.TGA"},
      {"sub\\DEEP\\foam.PNG", base.Path() + "data/textures/Sub/Deep/Foam.png"},
      {"Sub/Deep/Foam.png", base.Path() + "data/textures/Sub/Deep/Foam.png"},
      {base.Path() + "DATA\\textures\\water.tga", base.Path() + "data/textures/Water.TGA"},
  };
  // The cases cover all-lower and all-upper names, a sub-path in either slash style, and a full
  // path with backslashes and the wrong case. Each one resolves to the spelling on disk.
  for (const Case& c : cases) EXPECT_EQ(fs.FindFile(c.name), c.expected) << c.name;

  // A folder is not a file.
  std::string className;
  // sub exists on disk as a folder, yet FindFile refuses it, and the message keeps the name as
  // asked.
  EXPECT_EQ(MessageOfFindFile(fs, "sub", &className), "File not found: sub");
}

TEST(FileServices, FolderListingsAreCachedUntilTheSearchListChangesOrRefresh) {
  TTempFolder base;
  base.Write("FS.ini", "[Path]\nd\\\n");
  base.Write("d/old.txt", "o");
  TFileServices fs("FS.ini", base.Path());
  fs.SetDefaultPaths();
  // OLD.TXT differs from the file's spelling, so it is found through the folder listing, which is
  // now cached.
  EXPECT_EQ(fs.FindFile("OLD.TXT"), base.Path() + "d/old.txt");

  base.Write("d/New.txt", "n");
  EXPECT_EQ(fs.FindFile("New.txt"), base.Path() + "d/New.txt"); // exact names never need the cache
  fs.Refresh();
  // The cached listing did not have New.txt. Only after Refresh does a name in a different case
  // find it.
  EXPECT_EQ(fs.FindFile("new.TXT"), base.Path() + "d/New.txt");

  base.Write("d/Later.txt", "l");
  // Changing the search list drops the cached listings, so Later.txt is found. The elsewhere
  // folder need not exist.
  fs.AddPath("elsewhere\\", true);
  EXPECT_EQ(fs.FindFile("later.txt"), base.Path() + "d/Later.txt");
}

TEST(FileServices, MissingFilesRaiseTheBaseExceptionNamingTheFile) {
  TTempFolder base;
  base.Write("FS.ini", "[Path]\na\\\n");
  base.Write("a/present.txt", "p");
  TFileServices fs("FS.ini", base.Path());
  fs.SetDefaultPaths();

  std::string className;
  // The message keeps the name as given, backslashes included, and the class is the base
  // Exception.
  EXPECT_EQ(MessageOfFindFile(fs, "models\\Missing.sob", &className), "File not found: models\\Missing.sob");
  EXPECT_EQ(className, "Exception");
  // An empty name still throws, and the message ends right after the colon.
  EXPECT_EQ(MessageOfFindFile(fs, "", &className), "File not found: ");
  // A "%" in the name is text, not a pattern.
  EXPECT_EQ(MessageOfFindFile(fs, "100%s.txt", &className), "File not found: 100%s.txt");

  base.Write("user/System.ini", "");
  // UserFile looks only in base/user/, ignores letter case and returns the spelling on disk.
  EXPECT_EQ(fs.UserFile("system.INI"), base.Path() + "user/System.ini");
  try {
    fs.UserFile("Engine.ini");
    ADD_FAILURE() << "no exception";
  } catch (const EEngineError&) {
    ADD_FAILURE() << "an engine error instead of the base exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), "Exception");
    EXPECT_EQ(e.Message(), "File not found: " + base.Path() + "user/Engine.ini");
  }
}

TEST(FileServices, FoldersAccessorAndLogLines) {
  TTempFolder base;
  base.Write("FS.ini", "[ScenePath]\nmodels\\\n");
  TFileLogCollector lines;
  // The console has no log file, so the listener is the only place the FileServices lines can go.
  TConsole console(false, base.Path() + "user/", "Test", false);
  console.SetOutListener(&lines);
  {
    // The base folder is given without its trailing slash, and BaseFolder adds one.
    TFileServices fs("FS.ini", base.Path().substr(0, base.Path().size() - 1)); // no trailing slash
    EXPECT_EQ(fs.BaseFolder(), base.Path());
    EXPECT_EQ(fs.UserFolder(), base.Path() + "user/");
    fs.SetDefaultPaths();
    fs.AddScenePaths("island");
    fs.AddPath("c:\\abs\\", false);
  }
  // fs ends at the closing brace, and the global is cleared with it.
  EXPECT_EQ(FileServices(), nullptr);
  // SetDefaultPaths logs the generic scene paths before "Default paths set". The absolute path is
  // logged as given.
  EXPECT_THAT(lines.lines, ElementsAre("FileServices: Scene paths for generic added", "FileServices: Default paths set",
                                       "FileServices: Scene paths for island added", "FileServices: Added path c:\\abs\\"));
}

TEST(FileServices, EmptyBasePathTakesTheOverrideOrTheExecutableFolder) {
  TTempFolder base;
  const char* old = std::getenv("ENGINE_BASE_DIR");
  // The old value is saved so it can be restored at the end, and later tests in the same process
  // see the environment unchanged.
  std::string saved = old ? old : "";

  ::setenv("ENGINE_BASE_DIR", base.Path().c_str(), 1);
  EXPECT_EQ(TFileServices("FS.ini", "").BaseFolder(), base.Path());
  ::setenv("ENGINE_BASE_DIR", "", 1);
  // An empty ENGINE_BASE_DIR counts as unset, and the executable's folder is used instead.
  EXPECT_EQ(TFileServices("FS.ini", "").BaseFolder(), ExecutableFolder());
  EXPECT_FALSE(ExecutableFolder().empty());
  EXPECT_EQ(ExecutableTitle(), "test_core");

  if (old) ::setenv("ENGINE_BASE_DIR", saved.c_str(), 1);
  else ::unsetenv("ENGINE_BASE_DIR");
}
