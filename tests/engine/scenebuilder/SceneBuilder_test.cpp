// The scene builder with stand-in loaders: structure, transforms, dispatch, lifters and errors.
#include "engine/scene/SceneBuilder.h"

#include <gtest/gtest.h>

#include <numbers>
#include <regex>

#include "SceneBuilderTestSupport.h"
#include "engine/scene/CameraLifter.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SceneObject.h"
#include "platform/Exception.h"

namespace {

// What a stand-in loader made.
struct TStubObject : TSceneObject {
  TStubObject(std::string kind, std::string file, int layer, TSceneObject* physical)
      : kind(std::move(kind)), file(std::move(file)), layer(layer), physical(physical) {
    ++alive;
  }
  ~TStubObject() override { --alive; }
  std::string kind, file;
  int layer;
  TSceneObject* physical;
  static int alive;
};
int TStubObject::alive = 0;

TSceneLoaders StubLoaders() {
  TSceneLoaders l;
  l.Model = [](TSceneNode*, const std::string& file) { return std::make_unique<TStubObject>("model", file, 0, nullptr); };
  l.Collision = [](TSceneNode*, const std::string& file, int layer, TSceneObject* physical) {
    return std::make_unique<TStubObject>("coll", file, layer, physical);
  };
  l.PhysicalObject = [](TSceneNode*, const std::string& file) {
    return std::make_unique<TStubObject>("phys", file, 0, nullptr);
  };
  return l;
}

TStubObject* Stub(const TSceneNode* node, int index) { return dynamic_cast<TStubObject*>(node->GetObject(index)); }

bool SameFile(const std::string& a, const std::string& b) { return fs::equivalent(a, b); }

class SceneBuilderTest : public testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"rock.sob", "rock.coll", "rock.phys", "other.phys"}) folder_.Write(name, "");
  }
  void TearDown() override {
    scene_.FreeChildren();
    EXPECT_EQ(TStubObject::alive, 0);
  }

  void Build(const std::string& body) {
    TSceneBuilder builder(StubLoaders());
    builder.BuildScene(folder_.WriteScene(body), &scene_);
  }
  // Builds and expects an error of class E with that message (any message when empty);
  // the scene must be left as it was.
  template <class E>
  void BuildFails(const std::string& body, const std::string& message = {}) {
    const int children = scene_.GetChildCount();
    const size_t lifters = CameraLifters().size();
    const int objects = TStubObject::alive;
    try {
      Build(body);
      ADD_FAILURE() << "built";
    } catch (const E& e) {
      if (!message.empty()) {
        EXPECT_EQ(e.Message(), message);
      }
    }
    EXPECT_EQ(scene_.GetChildCount(), children);
    EXPECT_EQ(CameraLifters().size(), lifters);
    EXPECT_EQ(TStubObject::alive, objects);
  }

  TSceneFolder folder_;
  TScene scene_{"Root"};
};

TEST_F(SceneBuilderTest, NodesNamesAndOrder) {
  Build(R"(<Node Name="a" Classification="Rock"><Node Name="a1"/><Node/></Node>
           <Node/>
           <Node Name="a"/>)");
  ASSERT_EQ(scene_.GetChildCount(), 3);
  EXPECT_EQ(scene_.GetChild(0)->GetName(), "a");
  EXPECT_EQ(scene_.GetChild(1)->GetName(), "");
  EXPECT_EQ(scene_.GetChild(2)->GetName(), "a");  // names may repeat
  const TSceneNode* a = scene_.GetChild(0);
  ASSERT_EQ(a->GetChildCount(), 2);
  EXPECT_EQ(a->GetChild(0)->GetName(), "a1");
  EXPECT_EQ(a->GetChild(1)->GetName(), "");
}

TEST_F(SceneBuilderTest, NestedWorldMatrixIsScaleRotateTranslateThenParent) {
  TSceneNode* under = scene_.CreateChild<TSceneNode>("under");
  under->SetPosition({5, -3, 2});
  under->RotateLocalZ(0.3f);
  under->UpdateWorld(true);
  TSceneBuilder builder(StubLoaders());
  builder.BuildScene(folder_.WriteScene(R"(
    <Node Name="outer">
      <Translation X="10" Y="20" Z="30"/>
      <Rotation AxisX="0" AxisY="0" AxisZ="1" Angle="90"/>
      <Scale X="2" Y="3" Z="4"/>
      <Node Name="inner">
        <Scale X="0.5" Y="0.5" Z="2"/>
        <Rotation AxisX="1" AxisY="1" AxisZ="0" Angle="-30"/>
        <Translation X="1" Y="2" Z="3"/>
      </Node>
    </Node>)"),
                     under);
  const float deg = std::numbers::pi_v<float> / 180.0f;
  const TMat4 outer = Mat4Multiply(Mat4Multiply(Mat4CreateScale({2, 3, 4}), Mat4CreateRotation({0, 0, 1}, 90 * deg)),
                                   Mat4CreateTranslation({10, 20, 30}));
  const TMat4 inner =
      Mat4Multiply(Mat4Multiply(Mat4CreateScale({0.5f, 0.5f, 2}), Mat4CreateRotation({1, 1, 0}, -30 * deg)),
                   Mat4CreateTranslation({1, 2, 3}));
  const TMat4 expected = Mat4Multiply(Mat4Multiply(inner, outer), under->GetWorldMatrixRef());
  const TSceneNode* built = under->FindChild("inner", true);
  ASSERT_NE(built, nullptr);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(built->GetWorldMatrixRef()[r][c], expected[r][c], 1e-4f) << r << "," << c;
}

TEST_F(SceneBuilderTest, ZeroRotationAxisTurnsNothing) {
  Build(R"(<Node><Translation X="1" Y="2" Z="3"/><Rotation AxisX="0" AxisY="0" AxisZ="0" Angle="90"/></Node>)");
  EXPECT_EQ(scene_.GetChild(0)->GetWorldMatrixRef(), Mat4CreateTranslation({1, 2, 3}));
}

TEST_F(SceneBuilderTest, DispatchByExtensionInAnyCase) {
  Build(R"(<Node>
             <Object Filename="ROCK.SOB" Param="p" Skin="s"/>
             <Object Filename="rock.Coll"/>
             <Object Filename="Rock.PHYS"/>
           </Node>)");
  const TSceneNode* node = scene_.GetChild(0);
  ASSERT_EQ(node->GetObjectCount(), 3);
  EXPECT_EQ(Stub(node, 0)->kind, "model");
  EXPECT_TRUE(SameFile(Stub(node, 0)->file, folder_.DataPath("rock.sob")));  // resolved in any letter case
  EXPECT_EQ(Stub(node, 1)->kind, "coll");
  EXPECT_EQ(Stub(node, 2)->kind, "phys");
  EXPECT_TRUE(SameFile(Stub(node, 2)->file, folder_.DataPath("rock.phys")));
  EXPECT_TRUE(node->GetObject(0)->IsOwnedByNode());
}

TEST_F(SceneBuilderTest, CollisionBindsToThePhysicalObjectLoadedBeforeIt) {
  Build(R"(<Node>
             <Object Filename="rock.coll"/>
             <Object Filename="rock.phys"/>
             <Object Filename="rock.coll"/>
             <Node><Object Filename="rock.coll"/><Object Filename="other.phys"/></Node>
           </Node>)");
  const TSceneNode* node = scene_.GetChild(0);
  EXPECT_EQ(Stub(node, 0)->physical, nullptr);
  EXPECT_EQ(Stub(node, 2)->physical, node->GetObject(1));
  // A child node starts without one: its own ".phys" is no second load.
  const TSceneNode* child = node->GetChild(0);
  EXPECT_EQ(Stub(child, 0)->physical, nullptr);
  EXPECT_EQ(Stub(child, 1)->kind, "phys");
}

TEST_F(SceneBuilderTest, CollisionLayerIsASignedByte) {
  Build(R"(<Node>
             <Object Filename="rock.coll"/>
             <Object Filename="rock.coll" Layer="3"/>
             <Object Filename="rock.coll" Layer="-1"/>
             <Object Filename="rock.coll" Layer="200"/>
             <Object Filename="rock.coll" Layer="256"/>
           </Node>)");
  const int expected[] = {0, 3, -1, -56, 0};
  const TSceneNode* node = scene_.GetChild(0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Stub(node, i)->layer, expected[i]) << i;
}

TEST_F(SceneBuilderTest, CameraLifters) {
  const size_t before = CameraLifters().size();
  Build(R"(<CameraLifter MinHeight="-1" MaxHeight="4.5" StartDistance="12">
             <Size X="2" Y="4" Z="6"/><Translation X="100" Y="50" Z="1"/>
           </CameraLifter>
           <CameraLifter MinHeight="0" MaxHeight="1" StartDistance="1" SmoothFunc="false"><Size X="0" Y="0" Z="0"/></CameraLifter>
           <CameraLifter MinHeight="0" MaxHeight="1" StartDistance="1" SmoothFunc="TRUE"><Size X="0" Y="0" Z="0"/></CameraLifter>
           <Node/>)");
  ASSERT_EQ(CameraLifters().size(), before + 3);
  // Nodes first, then the lifters, all under the parent.
  ASSERT_EQ(scene_.GetChildCount(), 4);
  auto* first = dynamic_cast<TCameraLifter*>(scene_.GetChild(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CameraLifters()[before], first);
  EXPECT_EQ(first->GetMinHeight(), -1.0f);
  EXPECT_EQ(first->GetMaxHeight(), 4.5f);
  EXPECT_EQ(first->GetStartDistance(), 12.0f);
  EXPECT_EQ(first->GetSmooth(), TCameraLifter::SmoothLinear);
  EXPECT_EQ(first->GetSize(), Vec3Make(2, 4, 6));
  // The box sits where the lifter ended up.
  EXPECT_EQ(first->GetBoxMin(), Vec3Make(99, 48, -2));
  EXPECT_EQ(first->GetBoxMax(), Vec3Make(101, 52, 4));
  EXPECT_EQ(CameraLifters()[before + 1]->GetSmooth(), TCameraLifter::SmoothLinear);
  EXPECT_EQ(CameraLifters()[before + 2]->GetSmooth(), TCameraLifter::SmoothCosine);
}

TEST_F(SceneBuilderTest, LogLines) {
  Build("<Node/>");
  ASSERT_EQ(folder_.log.lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(folder_.log.lines[0],
                               std::regex(R"(SceneBuilder: === BuildScene scene\.xml, \d\d:\d\d:\d\d ===)")))
      << folder_.log.lines[0];
  EXPECT_EQ(folder_.log.lines[1], "SceneBuilder: === BuildScene ends ===");
}

TEST_F(SceneBuilderTest, PathEnvironmentAndSoundAreIgnored) {
  TSceneBuilder builder(StubLoaders());
  builder.BuildScene(folder_.Write("full.xml", R"(<?xml version="1.0"?>
<Scene>
  <Path><ScenePath>nowhere</ScenePath><Item>missing.sob</Item></Path>
  <Environment>no such file</Environment>
  <Sound>???</Sound>
  <Root><Node Name="only"/></Root>
</Scene>)"),
                     &scene_);
  ASSERT_EQ(scene_.GetChildCount(), 1);
  EXPECT_EQ(scene_.GetChild(0)->GetName(), "only");
}

TEST_F(SceneBuilderTest, ObjectErrorsNameTheirCause) {
  // The scene file and the object element come first: the designer knows where to look.
  const std::string object =
      folder_.DataPath("scene.xml") + ": element \"Scene/Root/Node/Object\", attribute \"Filename\": ";
  BuildFails<EEngineError>(R"(<Node><Object Filename="notes.txt"/></Node>)",
                           object + "TSceneBuilder.LoadObject: Unknown object type \".txt\"");
  BuildFails<EEngineError>(R"(<Node><Object/></Node>)", object + "TSceneBuilder.LoadObject: Unknown object type \"\"");
  BuildFails<EEngineError>("<Node><Object Filename=\"rock.\x01\xff\"/></Node>",
                           object + "TSceneBuilder.LoadObject: Unknown object type \".\\x01\\xFF\"");
  BuildFails<EEngineError>(R"(<Node><Object Filename="rock.phys"/><Object Filename="other.phys"/></Node>)",
                           object + "TSceneBuilder.LoadPhysicalObject: physical object already loaded for this node. ");
  // A file the scene names that is missing: both names.
  BuildFails<Exception>(R"(<Node><Object Filename="absent.coll"/></Node>)",
                        folder_.DataPath("scene.xml") + ": File not found: absent.coll");
}

TEST_F(SceneBuilderTest, FailureLeavesNothingBehind) {
  // Nodes with objects and a lifter are made before the bad value is read.
  const std::string made = R"(<Node Name="a"><Object Filename="rock.phys"/><Object Filename="rock.sob"/>
                                <Node><Object Filename="rock.coll"/></Node></Node>
                              <Node Name="b"/>)";
  const std::string lifter = R"(<CameraLifter MinHeight="0" MaxHeight="1" StartDistance="1"><Size X="1" Y="1" Z="1"/></CameraLifter>)";
  BuildFails<EConvertError>(made + R"(<Node><Translation X="1" Z="2"/></Node>)");
  BuildFails<EConvertError>(made + R"(<Node><Rotation AxisX="1" AxisY="0" AxisZ="0" Angle="ninety"/></Node>)");
  BuildFails<EConvertError>(made + R"(<Node><Object Filename="rock.coll" Layer="top"/></Node>)");
  BuildFails<EConvertError>(made + lifter + R"(<CameraLifter MaxHeight="1" StartDistance="1"><Size X="1" Y="1" Z="1"/></CameraLifter>)");
  BuildFails<EConvertError>(made + lifter + R"(<CameraLifter MinHeight="0" MaxHeight="1" StartDistance="1"/>)");
  BuildFails<EConvertError>(made + lifter + R"(<CameraLifter MinHeight="0" MaxHeight="1" StartDistance="1" SmoothFunc="maybe"><Size X="1" Y="1" Z="1"/></CameraLifter>)");

  // The parent's earlier content stays, and a retry of a good file builds it once.
  TSceneNode* kept = scene_.CreateChild<TSceneNode>("kept");
  BuildFails<EEngineError>(made + R"(<Node><Object Filename="x.wav"/></Node>)");
  Build(made);
  ASSERT_EQ(scene_.GetChildCount(), 3);
  EXPECT_EQ(scene_.GetChild(0), kept);
  EXPECT_EQ(scene_.GetChild(1)->GetName(), "a");
}

TEST_F(SceneBuilderTest, ConversionErrorNamesFileElementAndAttribute) {
  try {
    Build(R"(<Node><Scale X="1" Y="" Z="1"/></Node>)");
    FAIL() << "built";
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message().find("scene.xml"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("Scene/Root/Node/Scale"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("\"Y\""), std::string::npos) << e.Message();
  }
}

TEST_F(SceneBuilderTest, DocumentErrors) {
  TSceneBuilder builder(StubLoaders());
  EXPECT_THROW(builder.BuildScene(folder_.DataPath("nothing.xml"), &scene_), Exception);
  EXPECT_THROW(builder.BuildScene(folder_.Write("broken.xml", "<Scene><Root><Node></Root>"), &scene_), EEngineError);
  EXPECT_THROW(builder.BuildScene(folder_.Write("other.xml", "<Nature/>"), &scene_), EEngineError);
  EXPECT_EQ(scene_.GetChildCount(), 0);
}

TEST_F(SceneBuilderTest, ExtensionWithoutARegisteredLoader) {
  TSceneLoaders noModels = StubLoaders();
  noModels.Model = nullptr;
  TSceneBuilder builder(noModels);
  EXPECT_THROW(builder.BuildScene(folder_.WriteScene(R"(<Node><Object Filename="rock.sob"/></Node>)"), &scene_),
               EEngineError);
  EXPECT_EQ(scene_.GetChildCount(), 0);
}

TEST_F(SceneBuilderTest, TruncatedAndCorruptedFilesBuildOrFailCleanly) {
  const std::string good = R"(<?xml version="1.0" encoding="utf-8"?>
<Scene><Path><ScenePath>p</ScenePath></Path><Root>
<Node Name="a"><Translation X="1" Y="2" Z="3"/><Rotation AxisX="0" AxisY="0" AxisZ="1" Angle="45"/><Scale X="1" Y="2" Z="1"/>
<Object Filename="rock.phys"/><Object Filename="rock.coll" Layer="7"/><Node Name="b"><Object Filename="rock.sob"/></Node></Node>
<CameraLifter MinHeight="-1" MaxHeight="4" StartDistance="9" SmoothFunc="true"><Size X="1" Y="2" Z="3"/><Translation X="1" Y="1" Z="0"/></CameraLifter>
</Root></Scene>)";
  const size_t lifters = CameraLifters().size();
  auto attempt = [&](const std::string& bytes) {
    TSceneBuilder builder(StubLoaders());
    try {
      builder.BuildScene(folder_.Write("corpus.xml", bytes), &scene_);
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("corpus.xml"), std::string::npos) << e.Message();
      EXPECT_EQ(scene_.GetChildCount(), 0);
    }
    scene_.FreeChildren();
    EXPECT_EQ(TStubObject::alive, 0);
    EXPECT_EQ(CameraLifters().size(), lifters);
  };
  for (size_t n = 0; n < good.size(); ++n) attempt(good.substr(0, n));
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = char(bad[i] ^ (1 << (i % 7)));
    attempt(bad);
  }
}

}  // namespace
