// The model description reader: the whole tree of a full file, the defaults of what is missing
// and the data errors.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "engine/resources/ModelFile.h"
#include "platform/Exception.h"

namespace {

// A full description: a bone tree, a node tree, two levels, materials with every kind of entry.
std::string FullFile() { return std::string(TEST_SOURCE_DIR) + "/data/boat.sob"; }

// The fixture file is read from disk; FileName keeps the path exactly as it was passed.
TEST(ModelFile, FullFileReadsIntoItsTree) {
  const TModelFile m = ReadModelFile(FullFile());
  EXPECT_EQ(m.FileName, FullFile());

  ASSERT_TRUE(m.HasBones);
  ASSERT_EQ(m.Bones.size(), 2u);
  EXPECT_EQ(m.Bones[0].Name, "Hips");
  EXPECT_EQ(m.Bones[0].Translation, Vec3Make(0, 0, 1));
  EXPECT_FALSE(m.Bones[0].Rotation.Rotates());  // a zero axis rotates nothing, whatever the angle
  ASSERT_EQ(m.Bones[0].Children.size(), 1u);
  EXPECT_EQ(m.Bones[0].Children[0].ID, 2);
  EXPECT_TRUE(m.Bones[0].Children[0].Rotation.Rotates());
  EXPECT_EQ(m.Bones[0].Children[0].Rotation.Angle, 90.0f);
  // 1023 is the highest ID the reader accepts (the error cases show 1024 refused).
  EXPECT_EQ(m.Bones[1].ID, 1023);

  EXPECT_EQ(m.TopNode.Bounds.SphereRadius, 2.5f);
  EXPECT_EQ(m.TopNode.Bounds.Mins, Vec3Make(-1, -2, -3));
  // Centre is the midpoint of Mins and Maxs, so a centre of (0, 0, 0) with Mins (-1, -2, -3) means
  // Maxs is (1, 2, 3).
  EXPECT_EQ(m.TopNode.Bounds.Centre(), Vec3Make(0, 0, 0));
  ASSERT_EQ(m.TopNode.Nodes.size(), 2u);
  const TModelNode& hull = m.TopNode.Nodes[0];
  EXPECT_EQ(hull.Name, "Hull");
  EXPECT_EQ(hull.Translation, Vec3Make(0.5f, -1.25f, 2));
  EXPECT_EQ(hull.Rotation.Axis, Vec3Make(0, 1, 0));
  EXPECT_EQ(hull.Rotation.Angle, 45.0f);
  EXPECT_EQ(hull.Bounds.Centre(), Vec3Make(1, 1, 1));
  ASSERT_EQ(hull.Children.size(), 1u);
  EXPECT_EQ(hull.Children[0].Name, "Flag");
  EXPECT_EQ(m.TopNode.Nodes[1].Name, "Seat");

  ASSERT_EQ(m.Lods.size(), 2u);
  ASSERT_EQ(m.Lods[0].SubMeshes.size(), 2u);
  ASSERT_EQ(m.Lods[1].SubMeshes.size(), 1u);
  EXPECT_EQ(m.Lods[1].SubMeshes[0].Name, "body_far");

  const TModelSubMesh& body = m.Lods[0].SubMeshes[0];
  EXPECT_EQ(body.NodeName, "Hull");
  EXPECT_EQ(body.Start, 0);
  EXPECT_EQ(body.Stop, 36);
  ASSERT_TRUE(body.HasMaterial);
  EXPECT_EQ(body.Material.ClassName, "Boat");
  EXPECT_EQ(body.Material.ObjTypeName, "Painted");
  ASSERT_EQ(body.Material.RenderCases.size(), 2u);
  const TModelRenderCase& above = body.Material.RenderCases[0];
  EXPECT_EQ(above.Name, "AboveWater");
  EXPECT_FALSE(above.Visible);
  ASSERT_EQ(above.Maps.size(), 2u);
  // The backslash separator is kept as written; the reader does not rewrite paths.
  EXPECT_EQ(above.Maps[0].Filename, "boat\\skin.png");
  EXPECT_TRUE(above.Maps[0].AutoLoad);
  EXPECT_EQ(above.Maps[1].Name, "Skin");
  EXPECT_FALSE(above.Maps[1].AutoLoad);
  // Float uniforms first, then the integer ones, each in document order.
  ASSERT_EQ(above.Uniforms.size(), 3u);
  EXPECT_EQ(above.Uniforms[0].Name, "Tint");
  EXPECT_TRUE(above.Uniforms[0].IsFloat);
  EXPECT_EQ(above.Uniforms[0].Count, 4);
  EXPECT_EQ(above.Uniforms[0].Floats[3], 0.75f);
  EXPECT_EQ(above.Uniforms[1].Name, "Blue");
  EXPECT_EQ(above.Uniforms[1].Count, 3);  // only B: three components (0, 0, 0.5)
  EXPECT_EQ(above.Uniforms[1].Floats[0], 0.0f);
  EXPECT_EQ(above.Uniforms[1].Floats[2], 0.5f);
  EXPECT_EQ(above.Uniforms[2].Name, "Mode");
  EXPECT_FALSE(above.Uniforms[2].IsFloat);
  // Integer uniforms keep their values in Ints, and Count is 2 here.
  EXPECT_EQ(above.Uniforms[2].Count, 2);
  EXPECT_EQ(above.Uniforms[2].Ints[1], -3);
  const TModelRenderCase& reflection = body.Material.RenderCases[1];
  EXPECT_TRUE(reflection.Visible);
  EXPECT_TRUE(reflection.Maps.empty());
  EXPECT_TRUE(reflection.Uniforms.empty());

  // No Material: the default class and object type, nothing per case.
  const TModelSubMesh& top = m.Lods[0].SubMeshes[1];
  // A sub-mesh with no node name gets an empty string.
  EXPECT_EQ(top.NodeName, "");
  EXPECT_FALSE(top.HasMaterial);
  EXPECT_EQ(top.Material.ClassName, "Default");
  EXPECT_EQ(top.Material.ObjTypeName, "Default");
  EXPECT_TRUE(top.Material.RenderCases.empty());
}

// A minimal valid file with one sub-mesh; `bones`, `subMesh` and `top` replace parts of it.
std::string Model(const std::string& subMesh, const std::string& bones = "",
                  const std::string& top = R"(<BoundingObjects SphereRadius="1"><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/></BoundingObjects>)") {
  // Bones goes before TopNode, and Details holds a single Lod with the given sub-mesh text; the
  // default top gives the bounding objects TopNode needs.
  return "<NerevistaModel>" + bones + "<TopNode>" + top + "</TopNode><Details><Lod>" + subMesh +
         "</Lod></Details></NerevistaModel>";
}
// Mins, Maxs and IndexBufferInterval are what every sub-mesh needs; the error cases show that each
// one missing is refused.
const std::string kRange = R"(<Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/><IndexBufferInterval Start="0" Stop="3"/>)";
std::string SubMesh(const std::string& material) { return "<SubMesh Name=\"s\">" + kRange + material + "</SubMesh>"; }
// Only the Uniformf attributes change between calls. The material around them is complete, so the
// uniform always lands at Lods[0].SubMeshes[0].Material.RenderCases[0].Uniforms[0].
std::string Uniform(const std::string& attributes) {
  return Model(SubMesh("<Material ClassName=\"C\" ObjTypeName=\"T\"><RenderCase Name=\"AboveWater\"><Uniformf Name=\"u\" " +
                       attributes + "/></RenderCase></Material>"));
}

TEST(ModelFile, DefaultsOfMissingParts) {
  // No Bones element, and an empty one: no bones either way.
  TModelFile m = ParseModelText(Model(SubMesh("")), "m.sob");
  EXPECT_FALSE(m.HasBones);
  EXPECT_TRUE(m.Bones.empty());
  // HasBones records that the element is present, not that it has content.
  m = ParseModelText(Model(SubMesh(""), "<Bones/>"), "m.sob");
  EXPECT_TRUE(m.HasBones);
  EXPECT_TRUE(m.Bones.empty());
  // No Details: no sub-meshes.
  m = ParseModelText(R"(<NerevistaModel><TopNode><BoundingObjects SphereRadius="1"><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/></BoundingObjects></TopNode></NerevistaModel>)", "m.sob");
  EXPECT_TRUE(m.Lods.empty());
  // A material without names gives empty names (the graphic classes then reject them); a map
  // without a file name has no texture.
  m = ParseModelText(Model(SubMesh(R"(<Material><RenderCase Name="x"><Map Name="Diffuse"/></RenderCase></Material>)")), "m.sob");
  const TModelSubMesh& s = m.Lods[0].SubMeshes[0];
  EXPECT_EQ(s.Material.ClassName, "");
  EXPECT_EQ(s.Material.RenderCases[0].Maps[0].Filename, "");
  EXPECT_TRUE(s.Material.RenderCases[0].Maps[0].AutoLoad);
  // Only Y given: two components, the first 0.
  m = ParseModelText(Uniform("Y=\"-2.5\""), "m.sob");
  const TModelUniform& u = m.Lods[0].SubMeshes[0].Material.RenderCases[0].Uniforms[0];
  // Count is the highest component given: Y is component 2, so Count is 2 and the missing X reads
  // 0.
  EXPECT_EQ(u.Count, 2);
  EXPECT_EQ(u.Floats[1], -2.5f);
}

// Each case must throw EEngineError whose message holds both the file name and the expected
// fragment.
TEST(ModelFile, DataErrorsNameTheFile) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // part of the message
  };
  // A valid Translation and Rotation pair, so the bone cases differ only in their ID or in a
  // missing part.
  const std::string bone = R"(<Translation X="0" Y="0" Z="0"/><Rotation AxisX="0" AxisY="0" AxisZ="0" Angle="0"/>)";
  // R/G/B/A and X/Y/Z/W name the same four components, so naming both letters of one component is
  // an error. Numbers take only a dot decimal, and bone IDs run from 0 to 1023.
  const Case cases[] = {
      {"uniform R and X", Uniform("R=\"1\" X=\"1\""), "component 1 given twice (R and X)"},
      {"uniform A and W", Uniform("A=\"1\" G=\"0\" W=\"1\""), "component 4 given twice (A and W)"},
      {"uniform without components", Uniform(""), "no component given"},
      {"missing Start",
       Model(R"(<SubMesh><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/><IndexBufferInterval Stop="3"/></SubMesh>)"),
       "attribute \"Start\": attribute missing"},
      {"missing IndexBufferInterval",
       Model(R"(<SubMesh><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/></SubMesh>)"), "IndexBufferInterval"},
      {"missing Maxs", Model(R"(<SubMesh><Mins X="0" Y="0" Z="0"/><IndexBufferInterval Start="0" Stop="3"/></SubMesh>)"),
       "Maxs"},
      {"bone ID 1024", Model(SubMesh(""), "<Bones><Bone Name=\"b\" ID=\"1024\">" + bone + "</Bone></Bones>"),
       "bone ID 1024 is outside 0..1023"},
      {"negative bone ID", Model(SubMesh(""), "<Bones><Bone Name=\"b\" ID=\"-1\">" + bone + "</Bone></Bones>"),
       "bone ID -1 is outside"},
      {"bone without ID", Model(SubMesh(""), "<Bones><Bone Name=\"b\">" + bone + "</Bone></Bones>"), "\"ID\""},
      {"bone without Rotation",
       Model(SubMesh(""), R"(<Bones><Bone Name="b" ID="0"><Translation X="0" Y="0" Z="0"/></Bone></Bones>)"),
       "Rotation"},
      {"node without BoundingObjects",
       Model(SubMesh(""), "",
             R"(<BoundingObjects SphereRadius="1"><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/></BoundingObjects><Node Name="n"><Translation X="0" Y="0" Z="0"/><Rotation AxisX="0" AxisY="0" AxisZ="0" Angle="0"/></Node>)"),
       "BoundingObjects"},
      {"TopNode without radius",
       Model(SubMesh(""), "", R"(<BoundingObjects><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/></BoundingObjects>)"),
       "SphereRadius"},
      {"negative radius",
       Model(SubMesh(""), "",
             R"(<BoundingObjects SphereRadius="-1"><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/></BoundingObjects>)"),
       "element \"NerevistaModel/TopNode/BoundingObjects\", attribute \"SphereRadius\": -1 must be 0 or more"},
      {"no TopNode", "<NerevistaModel/>", "TopNode"},
      {"comma decimal", Uniform("R=\"1,5\""), "'1,5' is not a valid floating point value"},
      {"bad Boolean",
       Model(SubMesh(R"(<Material><RenderCase Name="x" Visible="yes"/></Material>)")), "'yes' is not a valid boolean"},
      {"other root", "<Model/>", "root element \"NerevistaModel\" expected"},
      {"not well-formed", "<NerevistaModel><TopNode>", "m.sob"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failure with the case's name.
    SCOPED_TRACE(c.what);
    try {
      ParseModelText(c.text, "m.sob");
      // ADD_FAILURE rather than FAIL, because FAIL would return from the test and skip the
      // remaining cases.
      ADD_FAILURE() << "no error";
    } catch (const EEngineError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("m.sob"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

// The last extension is swapped for .kvb whatever its case; the dot in "v1.2" belongs to a folder,
// not an extension, and a name with no extension just gains ".kvb".
TEST(ModelFile, FilesAndMeshNames) {
  EXPECT_EQ(ModelMeshFileName("models\\boat.sob"), "models\\boat.kvb");
  EXPECT_EQ(ModelMeshFileName("data/v1.2/Boat.SOB"), "data/v1.2/Boat.kvb");
  EXPECT_EQ(ModelMeshFileName("noext"), "noext.kvb");
  EXPECT_THROW(ReadModelFile(std::string(TEST_SOURCE_DIR) + "/data/absent.sob"), Exception);
}

TEST(ModelFile, SubMeshRangesAgainstTheMesh) {
  const TModelFile m = ReadModelFile(FullFile());  // ranges 0..36, 36..48, 48..60
  // 60 elements exactly covers the last range, which stops at 60; one fewer leaves it outside.
  EXPECT_NO_THROW(CheckModelSubMeshRanges(m, 60));
  try {
    CheckModelSubMeshRanges(m, 59);
    FAIL();
  } catch (const EEngineError& e) {
    // The message names the file, the sub-mesh, its level index and the range against the element
    // count.
    EXPECT_EQ(e.what(), FullFile() + ": sub-mesh \"body_far\" of level 1: range 48..60 is outside the mesh's 59 elements");
  }
  // Parsing accepts a negative Start and a Start past Stop; only the range check refuses them,
  // even against a mesh of 100 elements.
  for (const char* range : {R"(Start="-1" Stop="2")", R"(Start="3" Stop="2")"}) {
    SCOPED_TRACE(range);
    const TModelFile bad = ParseModelText(
        Model(std::string(R"(<SubMesh Name="s"><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/><IndexBufferInterval )") +
              range + "/></SubMesh>"),
        "bad.sob");
    EXPECT_THROW(CheckModelSubMeshRanges(bad, 100), EEngineError);
  }
  // An empty range at the end is fine.
  const TModelFile empty = ParseModelText(
      Model(R"(<SubMesh><Mins X="0" Y="0" Z="0"/><Maxs X="1" Y="1" Z="1"/><IndexBufferInterval Start="3" Stop="3"/></SubMesh>)"),
      "e.sob");
  // Start equal to Stop equal to the element count passes, so Stop may reach the count and Start
  // may equal Stop.
  EXPECT_NO_THROW(CheckModelSubMeshRanges(empty, 3));
}

// Numbers read the same under a locale whose decimal separator is a comma. The machine's German
// locale is compiled into a temporary folder when the system has none installed.
class GermanLocale : public testing::Test {
protected:
  void SetUp() override {
    // This tries the installed locale first. If there is none, it compiles one with localedef into
    // a folder named by process id, so parallel test processes don't collide, and points LOCPATH
    // there.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
      folder_ = (std::filesystem::temp_directory_path() / ("models_locale_" + std::to_string(::getpid()))).string();
      std::filesystem::create_directories(folder_);
      const std::string command =
          "localedef -i de_DE -f UTF-8 '" + folder_ + "/de_DE.UTF-8' > /dev/null 2>&1";
      if (std::system(command.c_str()) == 0) {
        ::setenv("LOCPATH", folder_.c_str(), 1);
        std::setlocale(LC_ALL, "de_DE.UTF-8");
      }
    }
    // This one check covers both a missing locale and a localedef that failed: the test skips
    // whenever the decimal point is not a comma.
    if (std::localeconv()->decimal_point[0] != ',') GTEST_SKIP() << "no comma locale can be made here";
  }
  void TearDown() override {
    // This restores the C locale so later tests in the same process read numbers with a dot again.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  // Empty when the installed locale was used, so TearDown then removes nothing.
  std::string folder_;
};

// Under a comma locale, "1.5e-1" still reads as 0.15 and "1,5" is still refused, so number parsing
// does not follow the C locale.
TEST_F(GermanLocale, ExponentAndDecimalPointReadAsInAnyLocale) {
  const TModelFile m = ParseModelText(Uniform(R"(R="1.5e-1" G="2.25")"), "m.sob");
  const TModelUniform& u = m.Lods[0].SubMeshes[0].Material.RenderCases[0].Uniforms[0];
  EXPECT_EQ(u.Floats[0], 0.15f);
  EXPECT_EQ(u.Floats[1], 2.25f);
  EXPECT_THROW(ParseModelText(Uniform(R"(R="1,5")"), "m.sob"), EEngineError);
}

}  // namespace
