/*
 * Tests TXmlDocument and TXmlNode. Files and strings are loaded, some in a legacy encoding, and
 * typed attributes and child texts are read with defaults or as required values. Documents are
 * written back with their encoding and empty-tag layout kept. Errors must name the file, element
 * path and attribute. Very deep nesting must load, copy and be destroyed. XmlFileTest gives each
 * test a temporary folder, ReadBytes compares files as raw bytes, and MessageOf turns a raised
 * exception into its message.
 */
#include "platform/Xml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

// The trailing slash lets a data file's name be appended directly.
const std::string kData = std::string(TEST_SOURCE_DIR) + "/data/";

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps line endings untranslated, so saved files can be compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The message of the exception a call raises ("" when it raises none of that class).
template <typename E, typename F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    // An exception of any other class leaves this function and fails the test that called it.
    return e.Message();
  }
  return {};
}

class XmlFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders;
    // TearDown removes the folder with everything written into it.
    dir_ = fs::temp_directory_path() / ("xml_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Only joins the name to the folder; nothing is created on disk.
  std::string Temp(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(XmlFileTest, LegacyEncodingReadsAsUtf8AndWritesBackByteForByte) {
  const std::string file = kData + "windows1250.xml";
  TXmlDocument doc;
  doc.LoadFromFile(file);
  EXPECT_EQ(doc.Encoding(), "windows-1250");
  // Raises when the root element has another name, as the "Scene" case further down shows.
  TXmlNode root = doc.RequiredDocumentElement("Scéna");
  EXPECT_EQ(root.ReadString("Název"), "Žluťoučký kůň");
  std::vector<TXmlNode> nodes = root.Children("Uzel");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].RequiredString("Jméno"), "Łódź");
  // 1.5 and, below, -0.25 are exact in binary, so the float comparisons need no tolerance.
  EXPECT_EQ(nodes[0].RequiredFloat("Pozice"), 1.5f);
  EXPECT_TRUE(nodes[0].RequiredBool("Viditelný"));
  EXPECT_EQ(nodes[0].RequiredInteger("Počet"), -3);
  EXPECT_EQ(nodes[1].ReadString("Jméno"), "Ostrov & Pláž");
  EXPECT_EQ(nodes[1].ReadDouble("Pozice", 0), -0.25);
  EXPECT_FALSE(nodes[1].ReadBool("Viditelný", true));
  EXPECT_EQ(nodes[1].ChildString("Popis"), "Příliš žluťoučký");
  EXPECT_EQ(nodes[0].NextSibling("Uzel").ReadString("Jméno"), "Ostrov & Pláž");
  // Element names from the root down joined by "/", with no sibling index.
  EXPECT_EQ(nodes[1].Path(), "Scéna/Uzel");

  const std::string original = ReadBytes(file);
  // An unchanged document saves exactly the bytes it was loaded from: declaration, encoding and
  // layout included.
  EXPECT_EQ(doc.SaveToString(), original);
  doc.SaveToFile(Temp("copy.xml"));
  EXPECT_EQ(ReadBytes(Temp("copy.xml")), original);
  // Saving to a new path makes that path the document's file name.
  EXPECT_EQ(doc.FileName(), Temp("copy.xml"));

  // A character windows-1250 cannot hold is written as a character reference and reads back.
  root.WriteString("Poznámka", "Ž \u65E5 ok");
  doc.SaveToFile(Temp("changed.xml"));
  const std::string changed = ReadBytes(Temp("changed.xml"));
  // 26085 is 0x65E5 in decimal (6·4096 + 5·256 + 14·16 + 5).
  EXPECT_NE(changed.find("&#26085;"), std::string::npos);
  EXPECT_NE(changed.find("\x8E"), std::string::npos);  // "Ž" in windows-1250
  TXmlDocument again;
  again.LoadFromFile(Temp("changed.xml"));
  EXPECT_EQ(again.DocumentElement().ReadString("Poznámka"), "Ž \u65E5 ok");
}

// A file that closes empty elements as "<a/>" is written back that way; " />" inside text, an
// attribute value or a comment is not a tag's end and stays; a file in the library's own form
// ("<a />", or no empty element at all) keeps that form.
TEST(Xml, EmptyElementsKeepTheFormTheFileUsed) {
  // Each trap holds " />" or "<b />" where it ends no tag: inside a comment, inside an attribute
  // value, and as escaped text.
  const std::string tight =
      "<?xml version=\"1.0\"?>\n<R>\n\t<!-- a <b /> here -->\n\t<A X=\"1 /> 2\"/>\n\t<B>x /&gt; y</B>\n"
      "\t<C>\n\t\t<D/>\n\t</C>\n</R>\n";
  const std::string spaced = "<?xml version=\"1.0\"?>\n<R>\n\t<A X=\"1\" />\n</R>\n";
  // Each form must round-trip unchanged and be reported by Layout.
  for (const bool isTight : {true, false}) {
    const std::string& text = isTight ? tight : spaced;
    TXmlDocument doc;
    doc.LoadFromString(text);
    EXPECT_EQ(doc.SaveToString(), text);
    EXPECT_EQ(doc.Layout().tightEmptyTags, isTight);
  }
  // An element added to a tight file follows the file.
  TXmlDocument doc;
  doc.LoadFromString(tight);
  doc.DocumentElement().AddChild("E").WriteString("Y", "2");
  // The added element takes the tight form, the file's tab indent and its place before the closing
  // root tag.
  EXPECT_NE(doc.SaveToString().find("\t<E Y=\"2\"/>\n</R>"), std::string::npos) << doc.SaveToString();
  // The layout carries over to a document made anew.
  TXmlDocument fresh;
  fresh.Create("R").AddChild("A");
  fresh.SetLayout(doc.Layout());
  // Without SetLayout this would be written "<A />", the form a new document uses in
  // NewDocumentWritesLocaleFreeValuesAndReadsBack.
  EXPECT_EQ(fresh.SaveToString(), "<?xml version=\"1.0\"?>\n<R>\n\t<A/>\n</R>\n");
}

TEST_F(XmlFileTest, ParseAndEncodingErrorsNameTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;  // besides the file name
  } cases[] = {
      {"unclosed.xml", "<Scene>\n  <Node a=\"1\">\n</Scene>\n", "line 3"},
      {"empty.xml", "", "TXmlDocument.Load"},
      {"garbage.xml", "not xml at all", "TXmlDocument.Load"},
      {"badbyte.xml", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<A b=\"\x81\"/>\n", "windows-1250"},
      {"unknown.xml", "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?>\n<A/>\n", "x-no-such-code"},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(Temp(c.name), std::ios::binary) << c.bytes;
    TXmlDocument doc;
    std::string message = MessageOf<EEngineError>([&] { doc.LoadFromFile(Temp(c.name)); });
    EXPECT_NE(message.find(Temp(c.name)), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
  }
  TXmlDocument doc;
  // A missing file raises an Exception whose whole message is fixed.
  EXPECT_EQ(MessageOf<Exception>([&] { doc.LoadFromFile(Temp("missing.xml")); }),
            "File not found: " + Temp("missing.xml"));
}

TEST(Xml, BadOrMissingValuesNameFileElementAndAttribute) {
  TXmlDocument doc;
  // The name passed here stands for the file in every error message below.
  doc.LoadFromString(
      "<Boat>\n"
      "  <Hull Mass=\"1,5\" Length=\"2.5\" Enabled=\"maybe\" Count=\"\">\n"
      "    <Draft>abc</Draft>\n"
      "  </Hull>\n"
      "</Boat>\n",
      "Boat.xml");
  TXmlNode hull = doc.DocumentElement().RequiredChild("Hull");
  struct Case {
    std::function<void()> call;
    const char* expected;
  } cases[] = {
      {[&] { hull.ReadFloat("Mass", 0); }, "Boat.xml: element \"Boat/Hull\", attribute \"Mass\": '1,5' is not a valid"},
      {[&] { hull.RequiredDouble("Mass"); }, "attribute \"Mass\""},
      {[&] { hull.ReadBool("Enabled", false); }, "attribute \"Enabled\": 'maybe' is not a valid boolean"},
      {[&] { hull.ReadInteger("Count", 0); }, "attribute \"Count\": '' is not a valid integer"},
      {[&] { hull.RequiredInteger("Width"); }, "Boat.xml: element \"Boat/Hull\", attribute \"Width\": attribute missing"},
      {[&] { hull.RequiredChildFloat("Draft"); }, "element \"Boat/Hull/Draft\": 'abc' is not a valid"},
      {[&] { hull.RequiredChild("Deck"); }, "element \"Boat/Hull\": child element \"Deck\" missing"},
      {[&] { doc.RequiredDocumentElement("Scene"); }, "Boat.xml"},
  };
  // A call that raises nothing gives "", which fails the find.
  for (const Case& c : cases) {
    std::string message = MessageOf<EEngineError>(c.call);
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
  // Missing values give the caller's default.
  EXPECT_EQ(hull.ReadFloat("Width", 4.5f), 4.5f);
  EXPECT_EQ(hull.ReadString("Width", "w"), "w");
  EXPECT_EQ(hull.ChildInteger("Keel", 3), 3);
  EXPECT_EQ(hull.RequiredFloat("Length"), 2.5f);
  // An absent child gives a node that tests false.
  EXPECT_FALSE(hull.Child("Deck"));
}

TEST_F(XmlFileTest, NewDocumentWritesLocaleFreeValuesAndReadsBack) {
  TXmlDocument doc;
  TXmlNode root = doc.Create("GameScene");
  TXmlNode node = root.AddChild("Object");
  node.WriteString("Name", "Buoy \"A\" <1>");
  node.WriteFloat("X", 0.1f);
  node.WriteBool("Visible", true);
  node.WriteInteger("Layer", 2);
  root.AddChild("Object").WriteChildString("Note", "a & b");
  doc.SaveToFile(Temp("new.xml"));
  // A new document uses " />", a tab per level, "&quot;" and "&lt;" in attribute values, while ">"
  // stays as it is.
  EXPECT_EQ(ReadBytes(Temp("new.xml")),
            "<?xml version=\"1.0\"?>\n"
            "<GameScene>\n"
            "\t<Object Name=\"Buoy &quot;A&quot; &lt;1>\" X=\"0.100000001490116\" Visible=\"true\" Layer=\"2\" />\n"
            "\t<Object>\n"
            "\t\t<Note>a &amp; b</Note>\n"
            "\t</Object>\n"
            "</GameScene>\n");
  TXmlDocument read;
  read.LoadFromFile(Temp("new.xml"));
  std::vector<TXmlNode> objects = read.DocumentElement().Children("Object");
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].ReadString("Name"), "Buoy \"A\" <1>");
  EXPECT_EQ(objects[0].ReadFloat("X", 0), 0.1f);
  EXPECT_TRUE(objects[0].ReadBool("Visible", false));
  EXPECT_EQ(objects[1].ChildString("Note"), "a & b");
  // The reloaded file saves to the same bytes it was read from.
  EXPECT_EQ(read.SaveToString(), ReadBytes(Temp("new.xml")));
}

// A document nested far deeper than any file of ours goes through the parser, a copy and its
// own end without running out of stack; the readers that recurse refuse it by name. (Saving
// it indented would write a tab per level on every line: no program writes such a file.)
TEST(Xml, DeepDocumentsAreHandledWithoutRecursion) {
  constexpr int kDepth = 100000;
  // The encoding declaration sends the deep text through the conversion from windows-1250 as well.
  std::string text = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n";
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  auto document = std::make_unique<TXmlDocument>();
  document->LoadFromString(text, "deep.xml");
  TXmlNode deepest = document->DocumentElement();
  // The root is level one, so kDepth - 1 steps reach the innermost element.
  for (int i = 1; i < kDepth; ++i) deepest = deepest.Child("a");
  ASSERT_EQ(deepest.Text(), "x");
  // A long path keeps its first four and last four names around "...".
  EXPECT_EQ(deepest.Path(), "a/a/a/a/.../a/a/a/a");
  pugi::xml_document copy;
  // Pugi exposes the underlying pugi::xml_node, so the library's own copy runs over the deep tree.
  copy.append_copy(document->DocumentElement().Pugi());
  EXPECT_STREQ(copy.first_child().name(), "a");
  // Destroying the document here makes its teardown part of the test.
  document.reset();

  TXmlDocument shallow;
  TXmlNode level = shallow.Create("top");
  try {
    // The limit itself passes and one level more raises. "<memory>" names a document that came
    // from no file.
    level.CheckNesting(kMaxXmlNesting, "TReader.Read");
    level.CheckNesting(kMaxXmlNesting + 1, "TReader.Read");
    // Reached only if the second check raised nothing.
    FAIL();
  } catch (const EXmlNestingError& e) {
    EXPECT_EQ(e.Message(), "TReader.Read: <memory>: element \"top\": nested more than 100 levels deep");
  }
}

}  // namespace
