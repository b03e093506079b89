// Models on a real GL context (skipped without a display): a generated model with three nodes,
// bones and two levels of detail builds the expected nodes, parts and sub-objects; IDs; clones;
// maps filled by the program; bounds and envelopes of turned nodes; load errors that leave
// nothing behind.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/FileServices.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClassBinder.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/MeshManager.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/RenderCamera.h"
#include "engine/render/RenderableMesh.h"
#include "engine/render/SolidObject.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Envelope.h"
#include "engine/scene/SceneNode.h"
#include "engine/water/WaterTextures.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "tests/core/TempFolder_support.h"
#include "tests/engine/shaders/ShaderTestSupport.h"
#include "tests/engine/solids/SolidsTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

const std::string kShaders = std::string(TEST_SOURCE_DIR) + "/../../../data/data/shaders/";

// Three nodes (B below A, turned 45 degrees), two bones with an unused ID between them, and two
// levels: level 0 on the top node, A and B; level 1 on A and C.
TSobDescription StandardModel() {
  TSobDescription s;
  s.Nodes = {SobNode("A", "", {4, 0, 0}), SobNode("B", "A", {0, 4, 0}, {0, 0, 1}, 45), SobNode("C", "", {0, 0, 4})};
  TSobSubMesh top = SobSubMesh("top", "", 0, 12);
  top.MapFile = "red.tga";
  TSobSubMesh a = SobSubMesh("a", "A", 12, 24);
  a.ObjTypeName = "Default";
  TSobSubMesh b = SobSubMesh("b", "B", 24, 36);
  b.ClassName = "";  // no material
  b.Mins = {3, 3, -1};
  b.Maxs = {5, 6, 1};
  TSobSubMesh c1 = SobSubMesh("c1", "C");
  c1.MapFile = "skin.tga";
  c1.AutoLoad = false;
  s.Lods = {{top, a, b}, {SobSubMesh("a1", "A"), c1}};
  s.WriteBones = true;
  s.Bones = {{"root", "", 0, {0, 0, 1}}, {"tip", "root", 2, {0, 0, 1}}};
  return s;
}

class SolidObjectTest : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    GLCaps().ARB_texture_compression = false;
    dir_.Write("FS.ini", "[Path]\ndata\\\n");
    dir_.Write("data/keep", "");
    fs_ = std::make_unique<TFileServices>("FS.ini", dir_.Path());
    fs_->SetDefaultPaths();
    WriteSolidTga(Data("red.tga"), 255, 0, 0);
    WriteSolidTga(Data("blue.tga"), 0, 0, 255);
    textures_ = std::make_unique<TTextureManager>();
    textures_->Initialize(TIniFile(dir_.Path() + "Engine.ini"));
    meshes_ = std::make_unique<TMeshManager>();
    classes_ = std::make_unique<TGraphicClassManager>(kShaders, kShaders + "GraphicClasses.xml");
    renderer_ = std::make_unique<TGeometryRenderer>(classes_.get());
    TQuadtreeSettings settings;
    settings.SceneWidth = 1024;
    settings.SceneHeight = 256;
    settings.SceneOrigX = settings.SceneOrigY = -512;
    settings.SegmentsWidth = 8;
    quadtree_.Initialize(settings);
    SetEngineQuadtree(&quadtree_);
    fs_->Refresh();
  }
  void TearDown() override {
    scene_.FreeChildren();
    SetEngineQuadtree(nullptr);
    renderer_.reset();
    classes_.reset();
    meshes_.reset();
    textures_.reset();
    fs_.reset();
    GLTest::TearDown();
  }

  std::string Data(const std::string& name) const { return dir_.Path() + "data/" + name; }
  std::string WriteModel(const TSobDescription& desc, const std::string& name = "boat") {
    const std::string path = WriteSobModel(Data(name), desc);
    fs_->Refresh();
    return path;
  }
  // A model on a new node below the scene; the model is owned by the caller.
  std::unique_ptr<TSolidObjectAbstract> Load(const std::string& path, TSceneNode*& node, const char* name = "Boat") {
    node = scene_.CreateChild<TSceneNode>(name);
    return TSolidObjectAbstract::CreateFromFile(node, path);
  }
  static TSolidSubObject* Sub(TSolidObjectAbstract& model, const std::string& name) {
    TSolidSubObject* sub = nullptr;
    while (model.NextSubObject(sub))
      if (sub->Name() == name) return sub;
    ADD_FAILURE() << "no sub-object " << name;
    return nullptr;
  }
  static std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }

  TTempFolder dir_{"solids"};
  std::unique_ptr<TFileServices> fs_;
  std::unique_ptr<TTextureManager> textures_;
  std::unique_ptr<TMeshManager> meshes_;
  std::unique_ptr<TGraphicClassManager> classes_;
  std::unique_ptr<TGeometryRenderer> renderer_;
  TQuadtreeScene quadtree_;
  TScene scene_{"Root"};
};

TEST_F(SolidObjectTest, BuildsNodesPartsLevelsAndBonesAndQueuesEverySubObject) {
  TSceneNode* node = nullptr;
  auto model = Load(WriteModel(StandardModel()), node);

  // Nodes: sorted without regard to case, the empty name is the model node.
  ASSERT_EQ(model->GetNodeCount(), 3);
  EXPECT_EQ(model->FindNode(TVariant(0))->GetName(), "A");
  EXPECT_EQ(model->FindNode(TVariant(2))->GetName(), "C");
  TSceneNode* a = model->GetNode("a");
  TSceneNode* b = model->GetNode("B");
  EXPECT_EQ(a->GetParent(), node);
  EXPECT_EQ(b->GetParent(), a);
  EXPECT_TRUE(b->GetParameter("_NodeFromXML").AsBoolean());
  EXPECT_EQ(model->GetNode(""), node);
  EXPECT_EQ(model->FindNode(TVariant("nowhere")), nullptr);
  EXPECT_EQ(ErrorOf([&] { model->GetNode("nowhere"); }), "TSolidObjectAbstract.GetNode: Node \"nowhere\" not found");
  EXPECT_THROW(model->FindNode(TVariant(3)), EEngineError);

  // One part per node, the model node's first; levels kept apart, no level chosen.
  ASSERT_EQ(model->GetSolidObjectCount(), 4);
  const char* partNodes[] = {"Boat", "A", "B", "C"};
  const int subCounts[] = {1, 2, 1, 1};
  const int levelCounts[] = {1, 2, 1, 2};
  for (int i = 0; i < 4; ++i) {
    TSolidObject* part = model->GetSolidObject(i);
    EXPECT_EQ(part->GetNode()->GetName(), partNodes[i]);
    EXPECT_EQ(part->GetSubObjectCount(), subCounts[i]) << partNodes[i];
    EXPECT_EQ(part->GetLevelCount(), levelCounts[i]) << partNodes[i];
    EXPECT_EQ(model->GetObject(part->GetNode()), part);
  }
  EXPECT_EQ(model->GetObject(a)->GetLevel(1).front()->Name(), "a1");
  EXPECT_TRUE(model->GetSolidObject(3)->GetLevel(0).empty());
  EXPECT_THROW(model->GetSolidObject(0)->GetSubObject(1), EEngineError);

  std::vector<std::string> order;
  TSolidSubObject* sub = nullptr;
  while (model->NextSubObject(sub)) order.push_back(sub->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"top", "a", "a1", "b", "c1"}));

  // Materials: no "Material" is Default/Default and drawn in no case; cases the material does
  // not name stay invisible.
  EXPECT_EQ(Sub(*model, "b")->ClassName(), "Default");
  EXPECT_EQ(Sub(*model, "b")->ObjectTypeName(), "Default");
  EXPECT_FALSE(Sub(*model, "b")->VisibleIn(rcAboveWater));
  TSolidSubObject* top = Sub(*model, "top");
  EXPECT_TRUE(top->VisibleIn(rcAboveWater));
  EXPECT_TRUE(top->VisibleIn(rcWaterClip));
  EXPECT_FALSE(top->VisibleIn(rcRefraction));
  ASSERT_EQ(top->Maps(rcAboveWater).size(), 1u);
  EXPECT_TRUE(top->Maps(rcAboveWater)[0].Texture);
  EXPECT_EQ(top->ObjectUniforms(rcAboveWater), std::vector<TObjUniform>{ouLocalLighting});
  EXPECT_EQ(top->GetTriangleCount(), 4);

  // Bones: parentless, by ID with a gap, by exact name; inverse bind poses.
  ASSERT_EQ(model->GetBoneCount(), 3);
  EXPECT_EQ(model->GetBone(TVariant(1)), nullptr);
  TSceneNode* root = model->GetBone(TVariant(0));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(model->GetBone(TVariant("tip"))->GetParent(), root);
  EXPECT_EQ(model->GetBone(TVariant("TIP")), nullptr);
  EXPECT_EQ(model->GetBone(TVariant("tip"))->GetParameter("ID").AsInteger(), 2);
  EXPECT_THROW(model->GetBone(TVariant(3)), EEngineError);
  EXPECT_EQ(model->GetInverseBindMatrix(2).Translation(), (TVec3{0, 0, -2}));

  // Placed by the first world update after loading, then queued whole by a selection.
  EXPECT_EQ(quadtree_.GetObjectCount(), 0);
  node->UpdateWorld(true);
  EXPECT_EQ(quadtree_.GetObjectCount(), 4);
  TCamera camera("Camera");
  camera.SetPosition({0, -30, 0});
  camera.UpdateWorld(true);
  camera.Apply();
  renderer_->Clear();
  quadtree_.QueueVisible(camera.GetFrustum());
  EXPECT_EQ(renderer_->OpaqueCount() + renderer_->TransparentCount(), 5);
  // Sorted by the distance from the camera to the nearest point of each envelope box.
  SetRenderCamera(&camera);
  EXPECT_NEAR(top->GetSortKey(), 29.0f, 1e-4f);
  camera.SetPosition({0, 0, 0.5f});
  camera.UpdateWorld(true);
  EXPECT_EQ(top->GetSortKey(), 0.0f);  // inside the box
  SetRenderCamera(nullptr);

  // Freeing the model takes back everything it made.
  EXPECT_EQ(model->Mesh()->UseCount(), 1);
  renderer_->Clear();
  model.reset();
  EXPECT_EQ(meshes_->Count(), 0);
  EXPECT_EQ(node->GetChildCount(), 0);
  EXPECT_EQ(node->GetObjectCount(), 0);
  EXPECT_EQ(quadtree_.GetObjectCount(), 0);
}

TEST_F(SolidObjectTest, ObjectIDsStartAtOneAndWrapPastZero) {
  EXPECT_EQ(TSolidSubObject::ObjIDUniform(300), (TVec2{1, 44}));
  EXPECT_EQ(TSolidSubObject::ObjIDUniform(1), (TVec2{0, 1}));
  SetSolidObjectIDCounter(0);
  TSceneNode* node = nullptr;
  const std::string path = WriteModel(StandardModel());
  auto first = Load(path, node);
  EXPECT_EQ(Sub(*first, "top")->ObjectID(), 1);

  // Creation order: level 0 (top, a, b), then level 1 (a1, c1).
  SetSolidObjectIDCounter(65533);
  auto model = Load(path, node, "Second");
  const std::pair<const char*, int> expected[] = {{"top", 65534}, {"a", 65535}, {"b", 1}, {"a1", 2}, {"c1", 3}};
  for (const auto& [name, id] : expected) EXPECT_EQ(Sub(*model, name)->ObjectID(), id) << name;
  EXPECT_EQ(SolidObjectIDCounter(), 3);
}

TEST_F(SolidObjectTest, CloneHasItsOwnNodesPartsBonesAndIDsButSharesMeshAndTextures) {
  TSceneNode* node = nullptr;
  auto source = Load(WriteModel(StandardModel()), node);
  node->UpdateWorld(true);
  // Something other code hung below a node of the model is not the model's to copy.
  source->GetNode("A")->CreateChild<TSceneNode>("Extra");
  TSceneNode* other = scene_.CreateChild<TSceneNode>("Copy");
  other->SetPosition({50, 0, 0});

  auto clone = TSolidObjectAbstract::CreateCopy(other, *source);
  ASSERT_EQ(clone->GetNodeCount(), 3);
  for (int i = 0; i < 3; ++i) {
    TSceneNode* mine = clone->FindNode(TVariant(i));
    EXPECT_NE(mine, source->FindNode(TVariant(i)));
    EXPECT_EQ(mine->GetName(), source->FindNode(TVariant(i))->GetName());
    EXPECT_EQ(mine->GetLocalMatrixRef(), source->FindNode(TVariant(i))->GetLocalMatrixRef());
  }
  EXPECT_EQ(clone->GetNode("A")->GetParent(), other);
  EXPECT_EQ(clone->GetNode("B")->GetParent(), clone->GetNode("A"));
  EXPECT_EQ(clone->GetNode("A")->FindChild("Extra", false), nullptr);

  ASSERT_EQ(clone->GetSolidObjectCount(), 4);
  EXPECT_EQ(clone->GetSolidObject(0)->GetNode(), other);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(clone->GetSolidObject(i), source->GetSolidObject(i));
    EXPECT_EQ(clone->GetSolidObject(i)->GetSubObjectCount(), source->GetSolidObject(i)->GetSubObjectCount());
    EXPECT_EQ(clone->GetSolidObject(i)->GetLevelCount(), source->GetSolidObject(i)->GetLevelCount());
  }
  std::set<int> ids;
  TSolidSubObject* sub = nullptr;
  while (source->NextSubObject(sub)) ids.insert(sub->ObjectID());
  sub = nullptr;
  while (clone->NextSubObject(sub)) {
    EXPECT_TRUE(ids.insert(sub->ObjectID()).second) << sub->Name();
    EXPECT_EQ(sub->Envelope()->GetParent(), sub->Part().GetNode());
  }
  EXPECT_EQ(ids.size(), 10u);

  EXPECT_EQ(clone->Mesh(), source->Mesh());
  EXPECT_EQ(source->Mesh()->UseCount(), 2);
  EXPECT_EQ(Sub(*clone, "top")->Maps(rcAboveWater)[0].Texture.get(), Sub(*source, "top")->Maps(rcAboveWater)[0].Texture.get());

  TSceneNode* tip = clone->GetBone(TVariant("tip"));
  ASSERT_NE(tip, nullptr);
  EXPECT_NE(tip, source->GetBone(TVariant("tip")));
  EXPECT_EQ(tip->GetParent(), clone->GetBone(TVariant(0)));
  EXPECT_EQ(clone->GetInverseBindMatrix(2), source->GetInverseBindMatrix(2));

  // The clone was placed where its node is; its bounds follow.
  EXPECT_EQ(quadtree_.GetObjectCount(), 8);
  source->UpdateWorldBounds();
  EXPECT_NEAR(clone->WorldCentre().x - source->WorldCentre().x, 50.0f, 1e-4f);

  clone.reset();
  EXPECT_EQ(source->Mesh()->UseCount(), 1);
  EXPECT_EQ(other->GetChildCount(), 0);
}

TEST_F(SolidObjectTest, MapsLeftToTheProgramAreFilledBySetMap) {
  TSceneNode* node = nullptr;
  auto model = Load(WriteModel(StandardModel()), node);
  TSolidSubObject* skin = Sub(*model, "c1");
  TSolidSubObject* top = Sub(*model, "top");
  ASSERT_EQ(skin->Maps(rcAboveWater).size(), 1u);
  EXPECT_FALSE(skin->Maps(rcAboveWater)[0].AutoLoad);
  EXPECT_FALSE(skin->Maps(rcAboveWater)[0].Texture);  // "skin.tga" was never read (it does not exist)
  bool enable = true;
  skin->BindMap(rcAboveWater, "DiffuseMap", enable);
  EXPECT_FALSE(enable);

  const TRefPtr<ITexture> blue = textures_->GetTexture("blue.tga");
  const ITexture* red = top->Maps(rcAboveWater)[0].Texture.get();
  model->SetMap("diffusemap", blue, true);  // names compare exactly
  EXPECT_FALSE(skin->Maps(rcAboveWater)[0].Texture);
  model->SetMap("DiffuseMap", blue, true);
  EXPECT_EQ(skin->Maps(rcAboveWater)[0].Texture.get(), blue.get());
  EXPECT_EQ(top->Maps(rcAboveWater)[0].Texture.get(), red);
  enable = true;
  skin->BindMap(rcAboveWater, "DiffuseMap", enable);
  EXPECT_TRUE(enable);
  enable = false;  // the call on the item being replaced asks nothing
  skin->BindMap(rcAboveWater, "DiffuseMap", enable);
  EXPECT_FALSE(enable);

  model->SetMap("DiffuseMap", nullptr, false);
  EXPECT_FALSE(skin->Maps(rcAboveWater)[0].Texture);
  EXPECT_FALSE(top->Maps(rcAboveWater)[0].Texture);
  model->SetMapFile("DiffuseMap", "blue.tga", false);
  EXPECT_EQ(top->Maps(rcAboveWater)[0].Texture.get(), blue.get());
}

TEST_F(SolidObjectTest, TurnedNodesGetBoxesHoldingEveryCorner) {
  TSceneNode* node = nullptr;
  auto model = Load(WriteModel(StandardModel()), node);
  node->RotateAroundAxis({0, 0, 1}, std::numbers::pi_v<float> / 4);
  node->SetPosition({10, 20, 0});
  node->UpdateWorld(true);

  model->UpdateWorldBounds();
  const float eps = 1e-4f;
  for (int i = 0; i < model->GetSolidObjectCount(); ++i) {
    TSolidObject* part = model->GetSolidObject(i);
    TVec3 corners[8];
    for (int k = 0; k < 8; ++k) {
      const TVec3 p{(k & 1) ? part->BoxMax().x : part->BoxMin().x, (k & 2) ? part->BoxMax().y : part->BoxMin().y,
                    (k & 4) ? part->BoxMax().z : part->BoxMin().z};
      corners[k] = part->GetNode()->LocalPointToWorld(p);
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(corners[k][c], model->WorldMin()[c] - eps) << "part " << i << " corner " << k;
        EXPECT_LE(corners[k][c], model->WorldMax()[c] + eps) << "part " << i << " corner " << k;
      }
    }
  }
  // The model node's own turn widens the world box, not the local one; each keeps its radius.
  const float world = model->Radius();
  EXPECT_FLOAT_EQ(world, Vec3Distance(model->WorldMin(), model->WorldCentre()));
  model->MarkBoundsDirty();
  model->UpdateWorldBounds();
  model->UpdateLocalBounds();
  EXPECT_FLOAT_EQ(model->Radius(), world);
  EXPECT_LT(model->LocalRadius(), world);
  EXPECT_NEAR(model->GetLocalBoundsMin().x, -1.0f, eps);  // the top node's box, no turn
  EXPECT_NEAR(model->GetLocalBoundsMax().x, 4 + std::numbers::sqrt2_v<float>, eps);  // B's turned box below A

  // The sub-mesh on B (turned 45 degrees below A) has its box in the model node's frame: the
  // envelope on B holds all eight corners of it.
  TSolidSubObject* b = Sub(*model, "b");
  for (int k = 0; k < 8; ++k) {
    const TVec3 inModel{(k & 1) ? 4.999f : 3.001f, (k & 2) ? 5.999f : 3.001f, (k & 4) ? 0.999f : -0.999f};
    EXPECT_TRUE(b->Envelope()->Contains(node->LocalPointToWorld(inModel))) << "corner " << k;
  }
  EXPECT_FALSE(b->Envelope()->Contains(node->LocalPointToWorld({4, 9, 0})));
}

// A material of the test's own whose colour shows what the sub-object sent: red its own
// "Colour" (only B given: a vec3), green the low byte of "Eng_ObjID", blue the translation z of
// the last bone matrix.
TEST_F(SolidObjectTest, OwnUniformsObjectIDAndBonesReachTheProgram) {
  dir_.Write("shaders/probe.vert", "#version 110\nvoid main() { gl_Position = ftransform(); }\n");
  dir_.Write("shaders/probe.frag",
             "#version 110\nuniform vec3 Colour;\nuniform vec2 Eng_ObjID;\nuniform mat4 Eng_Bones[3];\n"
             "void main() { gl_FragColor = vec4(Colour.z, Eng_ObjID.y / 255.0, Eng_Bones[2][3].z, 1.0); }\n");
  dir_.Write("shaders/Probe.xml", R"(<GraphicClasses><GraphicClass Name="Probe"><ObjectType Name="Probe">
    <Case Name="abovewater"><VertexShaderFilename>probe.vert</VertexShaderFilename>
    <FragmentShaderFilename>probe.frag</FragmentShaderFilename>
    <ObjectUniform>objid</ObjectUniform><ObjectUniform>bones</ObjectUniform></Case>
    </ObjectType></GraphicClass></GraphicClasses>)");
  renderer_.reset();
  classes_.reset();
  classes_ = std::make_unique<TGraphicClassManager>(dir_.Path() + "shaders/", dir_.Path() + "shaders/Probe.xml");
  renderer_ = std::make_unique<TGeometryRenderer>(classes_.get());

  TSobDescription desc = StandardModel();
  TSobSubMesh probe = SobSubMesh("probe", "");
  probe.ClassName = probe.ObjTypeName = "Probe";
  probe.Uniforms = R"(<Uniformf Name="Colour" B="0.5"/>)";
  desc.Nodes.clear();
  desc.Lods = {{probe}};
  SetSolidObjectIDCounter(299);
  TSceneNode* node = nullptr;
  auto model = Load(WriteModel(desc), node);
  node->UpdateWorld(true);
  TSolidSubObject* sub = Sub(*model, "probe");
  ASSERT_EQ(sub->ObjectID(), 300);  // "Eng_ObjID" (1, 44)
  ASSERT_EQ(sub->Uniforms(rcAboveWater).size(), 1u);
  EXPECT_EQ(sub->Uniforms(rcAboveWater)[0].Count, 3);
  // The tip bone moved half a unit up from its bind pose.
  model->GetBone(TVariant("tip"))->Translate(0, 0, 0.5f);
  std::vector<TRenderCase> hooked;
  sub->OnSetProgramParams = [&](TRenderCase c, TShaderProgramObject* program) {
    EXPECT_NE(program, nullptr);
    hooked.push_back(c);
  };

  TCamera camera("Camera");
  camera.SetPosition({0, -10, 0});
  camera.UpdateWorld(true);
  camera.Apply();
  auto draw = [&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    classes_->SetRenderCase(rcAboveWater);
    renderer_->Clear();
    quadtree_.QueueVisible(camera.GetFrustum());
    renderer_->DrawOpaque();
    return TSnapshot::Read(256, 256);
  };
  const TSnapshot shot = draw();
  shot.WritePng("solids_uniform_probe");
  const TSnapshotPixel p = shot.At(128, 128);
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_NEAR(p.g, 44, 2);
  EXPECT_NEAR(p.b, 128, 2);
  EXPECT_EQ(hooked, std::vector<TRenderCase>{rcAboveWater});
  EXPECT_NEAR(model->BoneMatrices()[2].Translation().z, 0.5f, 1e-5f);
  EXPECT_EQ(shot.At(5, 5).r, 0);

  // Hidden parts and disabled sub-objects draw nothing.
  model->SetVisible(false);
  EXPECT_EQ(draw().At(128, 128).r, 0);
  model->SetVisible(true);
  sub->Enabled = false;
  EXPECT_EQ(draw().At(128, 128).r, 0);
  renderer_->Clear();
}

// On the ARB path the sub-object gives the program its clip plane in the part's own frame:
// nothing is clipped in the main pass, the reflection drops what lies below the water level.
TEST_F(SolidObjectTest, ArbClipPlaneFollowsTheWaterLevelInThePartsFrame) {
  TFakeParamSource source;
  renderer_.reset();
  classes_.reset();
  classes_ = std::make_unique<TGraphicClassManager>(kShaders, kShaders + "GraphicClasses.xml", &source, true);
  ASSERT_TRUE(classes_->Class(0).UsesAsm());
  renderer_ = std::make_unique<TGeometryRenderer>(classes_.get());

  TSobDescription desc;
  TSobSubMesh cube = SobSubMesh("cube", "");
  cube.MapFile = "red.tga";
  cube.Cases = {"abovewater", "reflection"};
  desc.Lods = {{cube}};
  TSceneNode* node = nullptr;
  auto model = Load(WriteModel(desc), node);
  node->SetPosition({0, 0, 10});  // the cube spans z = 9 .. 11
  node->UpdateWorld(true);

  TCamera camera("Camera");
  camera.SetPosition({0, -10, 10});
  camera.UpdateWorld(true);
  camera.Apply();
  auto centreIsRed = [&](TRenderCase renderCase) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    classes_->SetRenderCase(renderCase);
    renderer_->Clear();
    quadtree_.QueueVisible(camera.GetFrustum());
    renderer_->DrawOpaque();
    renderer_->Clear();
    const TSnapshotPixel p = TSnapshot::Read(256, 256).At(128, 128);
    return p.r > 60 && p.g < 30;
  };
  EXPECT_TRUE(centreIsRed(rcAboveWater));
  source.level = 12;
  EXPECT_FALSE(centreIsRed(rcReflection));
  source.level = 8;
  EXPECT_TRUE(centreIsRed(rcReflection));
  source.level = 100;  // the main pass ignores the water
  EXPECT_TRUE(centreIsRed(rcAboveWater));
}

// Queues without drawing: the water passes' choice of sub-objects is what is looked at.
class TQueueOnlyBinder : public IGraphicClassBinder {
public:
  TRenderCase renderCase = rcAboveWater;
  TRenderCase GetRenderCase() const override { return renderCase; }
  void GetClassIndex(const std::string&, const std::string&, int& c, int& t) override { c = t = 0; }
  bool IsOpaque(TRenderCase, int, int) override { return true; }
  bool BeginClass(int, int) override { return false; }
  void EndClass() override {}
  void SetObject(IGeometry*) override {}
};

// The water's refraction and shadow passes test a model part by its sub-objects' boxes: a
// model over the water whose bounding sphere dips below the level stays out of the refraction,
// and a sub-object whose shadow falls outside the view stays out of the shadow pass.
TEST_F(SolidObjectTest, WaterPassesTestTheSubObjectBoxes) {
  TSobDescription desc;
  desc.Lods = {{SobSubMesh("hull", "")}};
  TSceneNode* highNode = nullptr;
  TSceneNode* lowNode = nullptr;
  auto high = Load(WriteModel(desc, "high"), highNode, "High");
  highNode->SetPosition({-3, 0, 1.5f});  // box z 0.5 .. 2.5; sphere radius 1.73 reaches below 0
  highNode->UpdateWorld(true);
  auto low = Load(WriteModel(desc, "low"), lowNode, "Low");
  lowNode->SetPosition({3, 0, 0.5f});  // box z -0.5 .. 1.5
  lowNode->UpdateWorld(true);
  // One part, two sub-objects: one at the origin, one far off to the side (its box in the
  // model's frame), both within the part's sphere test no more.
  TSobSubMesh near = SobSubMesh("near", ""), far = SobSubMesh("far", "");
  far.Mins = {400, -1, -1};
  far.Maxs = {402, 1, 1};
  desc.Lods = {{near, far}};
  desc.TopHalfSize = 2;
  TSceneNode* wideNode = nullptr;
  auto wide = Load(WriteModel(desc, "wide"), wideNode, "Wide");
  wideNode->SetPosition({0, 10, 3});
  wideNode->UpdateWorld(true);

  TCamera camera("Camera");
  camera.SetPosition({0, -20, 3});
  camera.UpdateWorld(true);
  camera.Apply();
  SetRenderCamera(&camera);
  TQueueOnlyBinder binder;
  renderer_->SetBinder(&binder);
  auto queued = [&] {
    std::set<std::string> names;
    for (const TRenderList* list : {&renderer_->OpaqueList(), &renderer_->TransparentList()})
      for (const TRenderListItem& item : *list) {
        const auto* sub = static_cast<TSolidSubObject*>(item.item);
        names.insert(sub->Name() + "@" + sub->Part().GetNode()->GetName());
      }
    return names;
  };

  TWaterTextures water;
  water.Initialize(64, 64, 0.5f, 0.0f, true, false);
  water.RenderRefraction();
  EXPECT_EQ(queued(), (std::set<std::string>{"hull@Low"}));
  EXPECT_EQ(water.RefractionQueued, 1);

  water.RenderWaterShadowMap(Vec3Normalized({0.2f, 0.1f, 1.0f}));
  EXPECT_EQ(queued(), (std::set<std::string>{"hull@High", "hull@Low", "near@Wide"}));
  EXPECT_EQ(water.ShadowQueued, 3);

  renderer_->SetBinder(classes_.get());
  renderer_->Clear();
  SetRenderCamera(nullptr);
}

TEST_F(SolidObjectTest, LoadErrorsNameTheirCauseAndLeaveNothingBehind) {
  struct TCase {
    const char* what;
    std::function<void(TSobDescription&)> change;
    std::string message;
  };
  const TCase cases[] = {
      {"range past the mesh", [](TSobDescription& s) { s.Lods[0][0].Stop = 40; }, "boat.sob"},
      {"unknown node", [](TSobDescription& s) { s.Lods[1][1].NodeName = "Nowhere"; },
       "TSolidObjectAbstract.GetNode: Node \"Nowhere\" not found"},
      {"node name twice", [](TSobDescription& s) { s.Nodes.push_back(SobNode("a", "C")); }, "String list does not allow duplicates"},
      {"unknown class", [](TSobDescription& s) { s.Lods[1][0].ClassName = "Nope"; },
       "TGraphicClassManager.GetClassIndex: unknown cls name \"Nope\""},
      {"missing texture", [](TSobDescription& s) { s.Lods[1][1].AutoLoad = true; }, "File not found: skin.tga"},
  };
  for (const TCase& c : cases) {
    TSobDescription desc = StandardModel();
    c.change(desc);
    const std::string path = WriteModel(desc);
    TSceneNode* node = scene_.CreateChild<TSceneNode>("Broken");
    const std::string message = ErrorOf([&] { TSolidObjectAbstract::CreateFromFile(node, path); });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(node->GetChildCount(), 0) << c.what;
    EXPECT_EQ(node->GetObjectCount(), 0) << c.what;
    EXPECT_EQ(meshes_->Count(), 0) << c.what;
    scene_.FreeChild(node);
  }
}

}  // namespace
