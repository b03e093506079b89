// Class and object-type look-ups of the graphic-class manager, on classes without cases (no
// GL needed): name order, letter case, duplicates and the messages of failed look-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Console.h"
#include "engine/render/GraphicClasses.h"
#include "platform/Exception.h"

namespace {

// Collects every console line so that tests can check what was logged.
class TLines : public IConsoleOutListener {
public:
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

// One class name differs only in letter case from an earlier class, and one object type does the
// same within its class.
const char* kClasses = R"(<GraphicClasses>
  <GraphicClass Name="Water"><ObjectType Name="Surface"/></GraphicClass>
  <GraphicClass Name="Particles">
    <ObjectType Name="SprayParticles" GeomType="x" ClassId="3"/>
    <ObjectType Name="Dust"/>
    <ObjectType Name="dust"/>
  </GraphicClass>
  <GraphicClass Name="PARTICLES"><ObjectType Name="Smoke"/></GraphicClass>
  <GraphicClass Name="default"><ObjectType Name="Default"/></GraphicClass>
</GraphicClasses>)";

class GraphicClassIndexTest : public testing::Test {
protected:
  void SetUp() override {
    console_.SetOutListener(&lines_);
    TGraphicClassesDocument doc = LoadGraphicClassesFromString(kClasses, "classes.xml");
    // Empty paths load nothing at construction; the definitions come from the parsed document
    // instead.
    manager_ = std::make_unique<TGraphicClassManager>("", "");
    manager_->LoadDefinitions(doc.root);
  }
  // Members are destroyed in reverse order, so the manager goes before the listener and the
  // console.
  TConsole console_{false, "/tmp/", "unused", false};
  TLines lines_;
  std::unique_ptr<TGraphicClassManager> manager_;
};

}  // namespace

TEST_F(GraphicClassIndexTest, IndicesFollowTheNameOrderWithoutLetterCase) {
  // Classes are kept sorted by name ignoring case ("default", "Particles", "Water"), and
  // "PARTICLES" is dropped as a duplicate.
  ASSERT_EQ(manager_->ClassCount(), 3);
  EXPECT_EQ(manager_->Class(0).Name(), "default");
  EXPECT_EQ(manager_->Class(1).Name(), "Particles");
  EXPECT_EQ(manager_->Class(2).Name(), "Water");
  int c = -1, t = -1;
  // Within Particles the types sort as "Dust" then "SprayParticles". That makes the spray type
  // index 1, and "dust" matches "Dust" at index 0.
  manager_->GetClassIndex("particles", "SPRAYPARTICLES", c, t);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(t, 1);
  manager_->GetClassIndex("Particles", "dust", c, t);
  EXPECT_EQ(t, 0);
  manager_->GetClassIndex("DEFAULT", "default", c, t);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(t, 0);
}

TEST_F(GraphicClassIndexTest, DuplicatesAreSkippedWithAWarning) {
  // The first class of a name is the one used; its second "dust" is dropped too.
  EXPECT_EQ(manager_->Class(1).ObjectTypeCount(), 2);
  int c = -1, t = -1;
  // Smoke belonged to the dropped "PARTICLES" class, so asking for it in "Particles" fails.
  EXPECT_THROW(manager_->GetClassIndex("Particles", "Smoke", c, t), EEngineError);
  auto logged = [&](const std::string& line) {
    return std::find(lines_.lines.begin(), lines_.lines.end(), line) != lines_.lines.end();
  };
  EXPECT_TRUE(logged("GraphicClasses: Duplicate graphic class \"PARTICLES\" ignored"));
  EXPECT_TRUE(logged("GraphicClasses: Duplicate object type \"dust\" of class \"Particles\" ignored"));
}

TEST_F(GraphicClassIndexTest, FailedLookUpsNameWhatWasAskedFor) {
  int c = -1, t = -1;
  try {
    // The class look-up fails first, and its message names the class that was asked for.
    manager_->GetClassIndex("Sky", "Default", c, t);
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TGraphicClassManager.GetClassIndex: unknown cls name \"Sky\"");
  }
  try {
    // The class is found ignoring case, so the failure comes from the object type and names
    // "Foam".
    manager_->GetClassIndex("water", "Foam", c, t);
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TGraphicClass.GetObjectTypes: unknown object type name \"Foam\"");
  }
}

TEST_F(GraphicClassIndexTest, AnUndefinedCaseIsOpaqueAndHasNothing) {
  // Class 2 is Water and type 0 is its Surface, which defines no case. Such a pair reports itself
  // opaque, with zero uniforms and attribute location -1.
  EXPECT_TRUE(manager_->IsOpaque(rcShadows, 2, 0));
  EXPECT_EQ(manager_->GetObjectUniformCount(rcAboveWater, 2, 0), 0);
  EXPECT_EQ(manager_->GetAttribLocation(2, 0, rcAboveWater, "TSM0"), -1);
  try {
    manager_->GetObjectUniform(rcAboveWater, 2, 0, 0);
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TGraphicClassManager.GetObjectUniform: RenderCase not assigned");
  }
  try {
    manager_->GetMapUsedByAlternative(2, 0, rcAboveWater, "DiffuseMap");
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TGraphicClassManager.GetMapUsedByAlternative: map \"DiffuseMap\" not found");
  }
  // No case: nothing is bound and the renderer skips the pair.
  EXPECT_FALSE(manager_->BeginClass(2, 0));
  EXPECT_EQ(manager_->BoundClass(), nullptr);
}

TEST_F(GraphicClassIndexTest, OneManagerAndBindingRules) {
  EXPECT_EQ(GraphicClassManager(), manager_.get());
  // A second manager fails an assertion while one exists. EndClass without BeginClass and
  // SetObject with null fail assertions too.
  EXPECT_THROW(TGraphicClassManager("", ""), EAssertionFailed);
  EXPECT_EQ(GraphicClassManager(), manager_.get());
  EXPECT_THROW(manager_->EndClass(), EAssertionFailed);
  EXPECT_THROW(manager_->SetObject(nullptr), EAssertionFailed);
  // The render case is stored and read back unchanged.
  manager_->SetRenderCase(rcDepthMap);
  EXPECT_EQ(manager_->GetRenderCase(), rcDepthMap);
  // Destroying the manager clears its global pointer, and no shader-parameter manager is left
  // behind.
  manager_.reset();
  EXPECT_EQ(GraphicClassManager(), nullptr);
  EXPECT_EQ(EngineShaderParams(), nullptr);
}

TEST(GraphicClassFile, BadFilesGiveClearErrors) {
  struct Case {
    const char* text;
    const char* needle;
  };
  // Each bad file must raise an Exception whose text contains the needle. The needle is the file
  // name for broken XML, the expected root element, the missing attribute, or the unknown case
  // name.
  const Case cases[] = {
      {"<GraphicClasses><GraphicClass Name='A'>", "classes.xml"},
      {"<Materials/>", "GraphicClasses"},
      {"<GraphicClasses><GraphicClass/></GraphicClasses>", "Name"},
      {"<GraphicClasses><GraphicClass Name='A'><ObjectType Name='T'><Case Name='sideways'/></ObjectType>"
       "</GraphicClass></GraphicClasses>",
       "StrToRenderCase: unknown render case name \"sideways\""},
  };
  for (const Case& c : cases) {
    try {
      TGraphicClassesDocument doc = LoadGraphicClassesFromString(c.text, "classes.xml");
      TGraphicClassManager manager("", "");
      manager.LoadDefinitions(doc.root);
      ADD_FAILURE() << c.text;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
    }
    // Whether loading or construction failed, no manager remains registered afterwards.
    EXPECT_EQ(GraphicClassManager(), nullptr);
  }
  try {
    // Given a definition file path, the constructor loads the file itself, so a missing file
    // throws right there.
    TGraphicClassManager manager("", "/nonexistent/GraphicClasses.xml");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "File not found: /nonexistent/GraphicClasses.xml");
  }
  EXPECT_EQ(GraphicClassManager(), nullptr);
}
