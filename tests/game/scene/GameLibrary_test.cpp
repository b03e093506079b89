// The prop library: reading templates, deferred files, data, clones and their errors.
#include <gtest/gtest.h>

#include "engine/physics/CollisionApprox.h"
#include "engine/physics/RigidBody.h"
#include "platform/Assert.h"
#include "SceneTestSupport.h"

// Each test gets a new fixture, so the files written in SetUp and the root node are its own;
// PropModelSupport and the GameLibrary() registration are global, and TearDown and the library's
// own lifetime put them back.
class GameLibraryTest : public ::testing::Test {
protected:
  // Every file a library body names is written here: HULL.PHYS and mark.SOB in capitals show that
  // extensions are matched without regard to case, and lines.txt mixes CRLF, LF and an empty line
  // for the text test.
  void SetUp() override {
    InstallFakeModels();
    folder.Write("buoy.phys", kBuoyPhys);
    folder.Write("sphere.coll", kSphereColl);
    folder.Write("HULL.PHYS", kBuoyPhys);
    folder.Write("mark.SOB", "model");
    folder.Write("lines.txt", "first\r\nsecond\n\nlast");
    folder.Write("hit.wav", "RIFF");
  }
  // ModelsNeedModelSupport empties the global model support, so it is reset after every test,
  // whatever the test did.
  void TearDown() override { PropModelSupport() = SolidPropModelSupport(); }

  // The relative name lib.xml is resolved under the folder's data directory, as the messages in
  // ErrorsName show (folder.Base() + "data/lib.xml").
  std::unique_ptr<TGameLibrary> Library(const std::string& body) {
    folder.Write("lib.xml", "<?xml version=\"1.0\"?>\n<GameLibrary>" + body + "</GameLibrary>");
    return std::make_unique<TGameLibrary>("lib.xml");
  }
  // A library that builds is dropped at once by the discarded unique_ptr; one that throws must
  // leave GameLibrary() null, which is checked before its message is returned.
  std::string Error(const std::string& body) {
    try {
      Library(body);
    } catch (const Exception& e) {
      EXPECT_EQ(GameLibrary(), nullptr) << "a failed library stays registered";
      return e.what();
    }
    return "no error";
  }

  TGameFolder folder;
  TPhysicsSolver solver;
  TScene root{"Root"};
};

TEST_F(GameLibraryTest, DeferredPropsLoadAtTheirFirstCloneOnly) {
  auto library = Library(R"(<Prop Handle="Barrel" PreLoad="false"><Model Filename="buoy.phys"/><Model Filename="mark.SOB"/>
    <Data Handle="notes" Filename="lines.txt"/></Prop>
    <Prop Handle="Crate"><Model Filename="HULL.PHYS"/></Prop>)");
  // Handles are looked up without regard to case: "barrel" finds Barrel, and later "CRATE" finds
  // Crate.
  TProp* barrel = library->FindProp("barrel");
  ASSERT_NE(barrel, nullptr);
  EXPECT_EQ(barrel->GetBody(), nullptr);
  EXPECT_EQ(barrel->DeferredModelCount(), 2);
  EXPECT_EQ(barrel->DeferredDataCount(), 1);
  EXPECT_NE(library->FindProp("CRATE")->GetBody(), nullptr);  // no PreLoad: at once, capitals too

  TSceneNode* a = root.CreateChild<TSceneNode>("a");
  // The first clone makes the template load both deferred models and the data file, after which
  // both deferred counts are 0; the clone keeps the handle as it was passed.
  auto clone = library->CreateProp("BARREL", a);
  EXPECT_EQ(clone->GetHandle(), "BARREL");
  EXPECT_EQ(barrel->DeferredModelCount(), 0);
  EXPECT_EQ(barrel->DeferredDataCount(), 0);
  TRigidBody* templateBody = barrel->GetBody();
  ASSERT_NE(templateBody, nullptr);
  // The template's body stays out of the solver and its model hidden; only clones take part in the
  // scene.
  EXPECT_FALSE(templateBody->IsSimulated());
  EXPECT_FALSE(ModelVisible(barrel));
  EXPECT_NE(barrel->GetText("NOTES"), nullptr);
  // Data files load into the template only, so the clone has no text for "notes".
  EXPECT_EQ(clone->GetText("notes"), nullptr);  // loaded data is not copied

  EXPECT_TRUE(clone->GetBody()->IsSimulated());
  EXPECT_EQ(clone->GetBody()->Mass, 50.0f);
  EXPECT_TRUE(ModelVisible(clone.get()));
  EXPECT_EQ(static_cast<TFakeModel*>(clone->GetModel())->File, folder.Base() + "data/mark.SOB");

  auto second = library->CreateProp("barrel", root.CreateChild<TSceneNode>("b"));
  // The second clone finds nothing deferred and reuses the template body loaded by the first.
  EXPECT_EQ(barrel->GetBody(), templateBody);  // not loaded again
}

// buoy.phys loads on the first attempt and is kept, while bad.coll fails both times and stays
// deferred (count 1); once bad.coll is rewritten, the next clone loads only that file and gets its
// collision.
TEST_F(GameLibraryTest, AFailingDeferredFileIsRetriedAndNothingLoadsTwice) {
  folder.Write("bad.coll", "<CollisionApproximation/>");
  auto library = Library(R"(<Prop Handle="p" PreLoad="false"><Model Filename="buoy.phys"/><Model Filename="bad.coll"/></Prop>)");
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THROW(library->CreateProp("p", root.CreateChild<TSceneNode>("n" + std::to_string(attempt))), EEngineError);
  const TProp* prop = library->FindProp("p");
  EXPECT_NE(prop->GetBody(), nullptr);
  EXPECT_EQ(prop->DeferredModelCount(), 1);
  folder.Write("bad.coll", kSphereColl);
  EXPECT_NE(library->CreateProp("p", root.CreateChild<TSceneNode>("ok"))->GetCollision(), nullptr);
}

TEST_F(GameLibraryTest, TextLinesAndSoundsWithoutSound) {
  auto library = Library(R"(<Prop Handle="p"><Data Handle="n" Filename="lines.txt"/><Data Handle="hit" Filename="hit.wav"/></Prop>)");
  const TProp* prop = library->FindProp("p");
  ASSERT_NE(prop->GetText("n"), nullptr);
  // Lines are split at both CRLF and LF, and the empty line between them is kept.
  EXPECT_EQ(*prop->GetText("n"), (std::vector<std::string>{"first", "second", "", "last"}));
  EXPECT_EQ(prop->GetSound("hit"), nullptr);  // no sound manager: nothing loaded, nothing raised
  EXPECT_EQ(prop->DataCount(), 1);
}

// Order of the Model elements decides: a shape read before any body belongs to no body, so it is
// static with layer -1 in the template and stays static in its clone; a shape read after the body
// is bound to the clone's body and goes to layer 0.
TEST_F(GameLibraryTest, ShapesReadBeforeTheBodyStayStaticInClones) {
  auto library = Library(R"(<Prop Handle="rock"><Model Filename="sphere.coll"/><Model Filename="buoy.phys"/></Prop>
    <Prop Handle="float"><Model Filename="buoy.phys"/><Model Filename="sphere.coll"/></Prop>)");
  EXPECT_TRUE(library->FindProp("rock")->GetCollision()->IsStatic());
  EXPECT_EQ(library->FindProp("rock")->GetCollision()->GetLayerID(), -1);
  auto rock = library->CreateProp("rock", root.CreateChild<TSceneNode>("r"));
  auto floating = library->CreateProp("float", root.CreateChild<TSceneNode>("f"));
  EXPECT_TRUE(rock->GetCollision()->IsStatic());
  EXPECT_FALSE(floating->GetCollision()->IsStatic());
  EXPECT_EQ(floating->GetCollision()->Body, floating->GetBody());
  EXPECT_EQ(floating->GetCollision()->GetLayerID(), 0);
  EXPECT_EQ(floating->GetCollision()->GetPrimitiveCount(), 1);
}

// Each message is prefixed with the library file's full path, and handles or group names that
// differ only in case count as duplicates; a missing library file itself gets no prefix and
// registers nothing.
TEST_F(GameLibraryTest, ErrorsName) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {R"(<Prop Handle="p"><Model Filename="lines.txt"/></Prop>)", "TProp.LoadModel: unknown file type .txt"},
      {R"(<Prop Handle="p"><Data Handle="d" Filename="sphere.coll"/></Prop>)", "TProp.LoadData: unknown file type .coll"},
      {R"(<Prop Handle="p" PreLoad="false"><Model Filename="gone.phys"/></Prop>)", "File not found: gone.phys"},
      {R"(<Prop Handle="p"/><Prop Handle="P"/>)", "String list does not allow duplicates"},
      {R"(<PropGroup Name="g"/><PropGroup Name="G"/>)", "String list does not allow duplicates"},
  };
  // Each after the library's own file, which is where the designer has to look.
  const std::string lib = folder.Base() + "data/lib.xml: ";
  for (const Case& c : cases) EXPECT_EQ(Error(c.body), lib + c.message) << c.body;
  try {
    TGameLibrary missing("nolib.xml");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "File not found: nolib.xml");
  }
  EXPECT_EQ(GameLibrary(), nullptr);
}

// PropHandles come back sorted, groups keep their listed order, and group lookup ignores case. A
// second library built while one is registered fails an assertion and leaves the first registered,
// and destroying the first clears the registration.
TEST_F(GameLibraryTest, HandlesGroupsAndTheSingleton) {
  auto library = Library(R"(<Prop Handle="b"/><Prop Handle="a"/>
    <PropGroup Name="Obstacles"><PropName>b</PropName><PropName>a</PropName></PropGroup>)");
  EXPECT_EQ(GameLibrary(), library.get());
  EXPECT_EQ(library->PropHandles(), (std::vector<std::string>{"a", "b"}));
  ASSERT_NE(library->GetPropGroup("obstacles"), nullptr);
  EXPECT_EQ(*library->GetPropGroup("obstacles"), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(library->GetPropGroup("jumps"), nullptr);
  try {
    library->CreateProp("c", root.CreateChild<TSceneNode>("n"));
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TGameLibrary.CreateProp: Handle \"c\" not found. ");
  }
  EXPECT_THROW(TGameLibrary("lib.xml"), EAssertionFailed);
  EXPECT_EQ(GameLibrary(), library.get());
  library.reset();
  EXPECT_EQ(GameLibrary(), nullptr);
}

TEST_F(GameLibraryTest, ModelsNeedModelSupport) {
  PropModelSupport() = {};
  // With no loader, the .SOB model fails and the message names the model by its full path, after
  // the library's own prefix.
  EXPECT_EQ(Error(R"(<Prop Handle="p"><Model Filename="mark.SOB"/></Prop>)"),
            folder.Base() + "data/lib.xml: TProp.LoadModel: no model loader for " + folder.Base() + "data/mark.SOB");
}
