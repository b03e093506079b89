/*
 * Tests an INI settings reader and writer against a real file in a temporary directory. It covers
 * reading strings, integers, floats and Booleans with defaults and case-blind names, and listing
 * sections and keys. It also covers writing keys in place while the rest of the file stays byte
 * for byte, a byte order mark, a file that does not exist yet, and writes that are rejected or run
 * out of room. Each test puts raw bytes in with WriteFile, works through TIniFile, then compares
 * ReadFile's bytes exactly.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs and separate tests apart, and
    // remove_all clears anything an earlier run left.
    dir_ = fs::temp_directory_path() / ("ini_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Settings.ini").string();
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions come back before removal so remove_all can enter the directory whatever
    // its mode; the error_code overloads keep TearDown from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // Binary mode passes "\r\n" and other bytes through untranslated, so byte-exact comparisons
  // hold.
  void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string ReadFile() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string path_;
};

// CRLF line ends, a comment line, blank lines, a quoted value with inner blanks and a key without
// "=" are all here so the write tests can check each survives.
const char* kSample =
    "; user settings\r\n"
    "[WindowSettings]\r\n"
    "Width = 800\r\n"
    "Height=600\r\n"
    "FullScreen=1\r\n"
    "Title=\"  Quoted  \"\r\n"
    "\r\n"
    "[General]\r\n"
    "Profiles=user\\Profiles.xml\r\n"
    "Gamma=1.25\r\n"
    "Broken=12abc\r\n"
    "Hex=0x1F\r\n"
    "Flag=True\r\n"
    "JustAKey\r\n"
    "\r\n"
    "[Other]\r\n"
    "Width=5\r\n";

TEST_F(IniFileTest, ReadTable) {
  WriteFile(kSample);
  TIniFile ini(path_);
  struct StringCase {
    const char *section, *key, *def, *expected;
  } strings[] = {
      {"WindowSettings", "Width", "", "800"},
      {"windowsettings", "WIDTH", "", "800"},  // names compare without letter case
      {"WINDOWSETTINGS", "height", "", "600"},
      {"Other", "width", "", "5"},             // same key, other section
      {"WindowSettings", "Title", "", "  Quoted  "},
      {"General", "Profiles", "", "user\\Profiles.xml"},
      {"General", "Missing", "dflt", "dflt"},  // missing key
      {"Missing", "Width", "dflt", "dflt"},    // missing section
      {"General", "JustAKey", "dflt", ""},     // a line without "=" is a key with no value
  };
  for (const auto& c : strings)
    EXPECT_EQ(ini.ReadString(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;

  struct IntCase {
    const char *section, *key;
    // "0x1F" reads as 31, while "12abc" and "1.25" are not whole integers, so the default -1 comes
    // back.
    int def, expected;
  } ints[] = {
      {"WindowSettings", "Width", -1, 800}, {"General", "Hex", -1, 31},
      {"General", "Broken", -1, -1},        {"General", "Gamma", -1, -1},
      {"General", "Missing", 7, 7},         {"General", "JustAKey", 3, 3},
  };
  for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger(c.section, c.key, c.def), c.expected) << c.key;

  EXPECT_EQ(ini.ReadFloat("General", "Gamma", 0), 1.25);
  EXPECT_EQ(ini.ReadFloat("General", "Broken", 2.5), 2.5);
  EXPECT_EQ(ini.ReadFloat("WindowSettings", "Width", 0), 800.0);

  // A Boolean is an integer: non-zero is true, and "True" is not a number.
  EXPECT_TRUE(ini.ReadBool("WindowSettings", "FullScreen", false));
  // Width is 800, non-zero, so true; Flag=True is not a number, so the default comes back
  // whichever it is.
  EXPECT_TRUE(ini.ReadBool("WindowSettings", "Width", false));
  EXPECT_FALSE(ini.ReadBool("General", "Flag", false));
  EXPECT_TRUE(ini.ReadBool("General", "Flag", true));
  EXPECT_TRUE(ini.ReadBool("General", "Missing", true));

  // Sections come back in file order with their stored spelling, whatever case the lookup used.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"WindowSettings", "General", "Other"}));
  EXPECT_EQ(ini.ReadSection("general"),
            (std::vector<std::string>{"Profiles", "Gamma", "Broken", "Hex", "Flag", "JustAKey"}));
  EXPECT_EQ(ini.ReadSectionValues("Other"), (std::vector<std::string>{"Width=5"}));
  EXPECT_TRUE(ini.ReadSection("Missing").empty());
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.SectionExists("Nope"));
  EXPECT_TRUE(ini.ValueExists("General", "justakey"));
  EXPECT_FALSE(ini.ValueExists("General", "Nope"));
}

TEST_F(IniFileTest, WritingAKeyKeepsTheRestOfTheFile) {
  WriteFile(kSample);
  TIniFile ini(path_);
  ini.WriteString("windowsettings", "HEIGHT", "768");  // replaces in place, keeps the stored name
  std::string expected = kSample;
  // 10 is the length of "Height=600"; the line that results spells the key as the write did,
  // "HEIGHT".
  expected.replace(expected.find("Height=600"), 10, "HEIGHT=768");
  EXPECT_EQ(ReadFile(), expected);

  ini.WriteInteger("General", "NewKey", -3);
  ini.WriteBool("Other", "On", true);
  ini.WriteFloat("Brand New", "F", 0.1f);
  // A new key goes after the section's last key and before its blank line; 10 is the length of
  // "JustAKey\r\n".
  expected.replace(expected.find("JustAKey\r\n"), 10, "JustAKey\r\nNewKey=-3\r\n");
  // Other is the last section, so On lands at the file's end; a blank line then precedes the new
  // section. 0.1f widened to double prints with 15 significant digits as 0.100000001490116.
  expected += "On=1\r\n\r\n[Brand New]\r\nF=0.100000001490116\r\n";
  EXPECT_EQ(ReadFile(), expected);

  // A second object on the same file sees the writes; the first sees the second's writes.
  TIniFile other(path_);
  // A second object reads the file as it now stands.
  EXPECT_EQ(other.ReadInteger("GENERAL", "newkey", 0), -3);
  other.WriteString("Other", "Width", "6");
  EXPECT_EQ(ini.ReadInteger("Other", "Width", 0), 6);

  ini.DeleteKey("General", "JustAKey");
  ini.EraseSection("windowsettings");
  EXPECT_FALSE(ini.SectionExists("WindowSettings"));
  EXPECT_FALSE(ini.ValueExists("General", "JustAKey"));
  TIniFile reread(path_);
  EXPECT_EQ(reread.ReadSections(), (std::vector<std::string>{"General", "Other", "Brand New"}));
  EXPECT_EQ(reread.ReadString("General", "Profiles", ""), "user\\Profiles.xml");
  EXPECT_EQ(ReadFile().find("; user settings\r\n"), 0u);  // comments survive
}

TEST_F(IniFileTest, ByteOrderMarkIsNotPartOfTheFirstSection) {
  WriteFile("\xEF\xBB\xBF[Path]\r\ndata\\\r\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Path"}));
  EXPECT_EQ(ini.ReadSection("path"), (std::vector<std::string>{"data\\"}));
  // A key ending in a backslash is stored as written; the new line takes the file's CRLF ends and
  // the mark stays first.
  ini.WriteString("Path", "more\\", "");
  EXPECT_EQ(ReadFile(), "\xEF\xBB\xBF[Path]\r\ndata\\\r\nmore\\=\r\n");
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
  TIniFile ini(path_);
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_EQ(ini.ReadInteger("A", "B", 5), 5);
  // Reads alone never create the file.
  EXPECT_FALSE(fs::exists(path_));
  ini.WriteString("A", "B", "c");
  // A file made from scratch uses "\n" line ends.
  EXPECT_EQ(ReadFile(), "[A]\nB=c\n");
  // With nothing changed, UpdateFile rewrites the same bytes.
  ini.UpdateFile();
  EXPECT_EQ(ReadFile(), "[A]\nB=c\n");
}

TEST_F(IniFileTest, FailedOrInvalidWriteKeepsTheOldFile) {
  WriteFile("[A]\nB=1\n");
  TIniFile ini(path_);
  // A line break or "=" in a key, or a line break in a value, would change the file's structure,
  // so these throw before anything is written.
  EXPECT_THROW(ini.WriteString("A", "Bad\nKey", "x"), EEngineError);
  EXPECT_THROW(ini.WriteString("A", "K=ey", "x"), EEngineError);
  EXPECT_THROW(ini.WriteString("A", "Key", "two\nlines"), EEngineError);
  EXPECT_EQ(ReadFile(), "[A]\nB=1\n");

  // A write that runs out of room (a file size limit stands in for a full disk) fails
  // without touching the old file.
  struct rlimit oldLimit{};
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  // Over the size limit the kernel sends SIGXFSZ, which would kill the test; ignoring it makes the
  // write fail with an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = oldLimit;
  // 16 bytes is less than the 100-character value alone, so the write cannot finish.
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(ini.WriteString("A", "B", std::string(100, 'x')), Exception);
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadFile(), "[A]\nB=1\n");
  EXPECT_EQ(ini.ReadString("A", "B", ""), "1");
  // All directory entries count, so a leftover file of any name fails the check.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
}

}  // namespace
