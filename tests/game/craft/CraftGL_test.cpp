// The jet ski on the generated data through a running engine: skins, the turbo, the
// handlebars, the rider holding the handles, and a picture of the craft with its rider in a
// turn. Skipped without a GL display.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/physics/ForceList.h"
#include "engine/physics/PowerBoat.h"
#include "engine/render/SolidObject.h"
#include "engine/scene/Camera.h"
#include "game/scene/GameObjects.h"
#include "tests/support/ProgramFolderTest.h"
#include "game/craft/PersonalWaterCraft.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces every occurrence of from, resuming the search just past the inserted text so that a
// replacement containing from is not matched again; for example "tmhandlebars" to "tmbars"
// continues six characters after each change.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Builds a minimal Boat document with the collision file fixed to craft.coll; skins is pasted in
// raw, so an empty string gives an empty Skins element and a craft with no skins.
std::string BoatText(const std::string& model, const std::string& physics, const std::string& skins) {
  return "<Boat><ModelFilename>" + model + "</ModelFilename><PhysicFilename>" + physics +
         "</PhysicFilename><CollisionFilename>models\\craft\\craft.coll</CollisionFilename><Skins>" + skins +
         "</Skins></Boat>";
}

class CraftGLTest : public ProgramFolderTest {
protected:
  // The window size that the base fixture opens; the snapshot test reads back exactly this many
  // pixels and samples its centre at half of each.
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // Fixtures: a craft model without handlebars, a rider without its left-foot marker, and
    // boat files around them.
    const fs::path data = folder_ / "data";
    // Renaming the node leaves the copied model without a "tmhandlebars" node, so the craft loaded
    // from nobars.xml has no handlebars part but still has a "tmbars" node for the steering check.
    std::ofstream(data / "models/craft/nobars.sob")
        << Replaced(ReadText(data / "models/craft/craft.sob"), "tmhandlebars", "tmbars");
    // The companion file is copied under the same base name as the edited model, as is done for
    // the rider below.
    fs::copy(data / "models/craft/craft.kvb", data / "models/craft/nobars.kvb");
    // The rider copy loses its "plfoot" marker; the rider test expects that pose offset to stay at
    // the identity while the right foot's does not.
    std::ofstream(data / "nofoot.sob") << Replaced(ReadText(data / "passenger9.sob"), "plfoot", "plknee");
    fs::copy(data / "passenger9.kvb", data / "nofoot.kvb");
    const std::string phys = "models\\craft\\craft.phys";
    // Two skins, the second with an empty normal-and-specular entry, for the skin test; "Matt" is
    // index 1 in file order.
    std::ofstream(data / "skins.xml") << BoatText(
        "models\\craft\\craft.sob", phys,
        "<Skin Id=\"Shiny\"><BaseTexture>textures\\craft\\craft_coral.tga</BaseTexture>"
        "<NormalAndSpecular>textures\\craft\\craft_coral_ns.tga</NormalAndSpecular></Skin>"
        "<Skin Id=\"Matt\"><BaseTexture>textures\\craft\\craft_lime.tga</BaseTexture>"
        "<NormalAndSpecular></NormalAndSpecular></Skin>");
    std::ofstream(data / "nobars.xml") << BoatText("models\\craft\\nobars.sob", phys, "");
    // The craft model paired with the buoy's physics file; LoadBoat is expected to refuse it with
    // an EEngineError.
    std::ofstream(data / "buoyboat.xml") << BoatText("models\\craft\\craft.sob", "models\\buoy\\buoy.phys", "");
  }
  // Returns false when the base fixture cannot start, and error_ then holds the reason for the
  // skip. Otherwise it gives the engine a fresh root scene, which the engine owns; scene_ keeps
  // only a raw pointer to it.
  bool Start() {
    if (!ProgramFolderTest::Start()) return false;
    auto scene = std::make_unique<TScene>("Root");
    scene_ = scene.get();
    Engine()->SetScene(std::move(scene));
    return true;
  }
  TPersonalWaterCraft* NewCraft(const std::string& name = "Craft") {
    // The craft is created as a child of the root scene, which owns it; Start must have run first.
    return scene_->CreateChild<TPersonalWaterCraft>(name);
  }

  // The texture of the program-filled map mapName on the hull.
  static ITexture* HullMap(TSolidObjectAbstract* model, const std::string& mapName) {
    // NextSubObject advances a cursor that starts at null and walks every sub-object; only
    // above-water maps with AutoLoad off count. A found map whose texture has been cleared returns
    // nullptr without a failure.
    TSolidSubObject* sub = nullptr;
    while (model->NextSubObject(sub))
      for (const TSubObjectMap& m : sub->Maps(rcAboveWater))
        if (m.Name == mapName && !m.AutoLoad) return m.Texture.get();
    // The failure is recorded without aborting, so the caller's own checks against nullptr still
    // run.
    ADD_FAILURE() << "no program-filled map " << mapName;
    return nullptr;
  }

  // Null until Start succeeds.
  TScene* scene_ = nullptr;
};

TEST_F(CraftGLTest, SkinsByIndexAndNameFillOrClearTheHullMaps) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TPersonalWaterCraft* craft = NewCraft();
  // UseSkin before any boat is loaded must throw; the ADD_FAILURE is reached only if it does not.
  try {
    craft->UseSkin(0);
    ADD_FAILURE() << "no error before LoadBoat";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TWaterCraft.UseSkin: Boat must be loaded.");
  }
  // The second argument picks the starting skin, here index 0, "Shiny".
  craft->LoadBoat("skins.xml", 0);
  ASSERT_EQ(craft->SkinCount(), 2);
  EXPECT_EQ(craft->SkinName(1), "Matt");
  TSolidObjectAbstract* model = craft->GetModel();
  // The Shiny textures are kept so that later skins can be compared by pointer identity.
  ITexture* shinyBase = HullMap(model, "DiffuseMap");
  ITexture* shinyNormal = HullMap(model, "NormalAndSpecularMap");
  ASSERT_NE(shinyBase, nullptr);
  ASSERT_NE(shinyNormal, nullptr);
  // An empty normal-and-specular map keeps the one in force.
  craft->UseSkinByName("MATT");
  // "MATT" finds "Matt", so the name lookup ignores case.
  EXPECT_NE(HullMap(model, "DiffuseMap"), shinyBase);
  EXPECT_NE(HullMap(model, "DiffuseMap"), nullptr);
  EXPECT_EQ(HullMap(model, "NormalAndSpecularMap"), shinyNormal);
  // Indexes outside the list and unknown names clear both.
  for (int index : {-1, 2, 99}) {
    SCOPED_TRACE(index);
    // Each case starts from skin 0 with both maps filled, so an empty result shows the bad index
    // cleared them; 2 is one past the last of the two skins.
    craft->UseSkin(0);
    craft->UseSkin(index);
    EXPECT_EQ(HullMap(model, "DiffuseMap"), nullptr);
    EXPECT_EQ(HullMap(model, "NormalAndSpecularMap"), nullptr);
  }
  craft->UseSkinByName("shiny");
  EXPECT_NE(HullMap(model, "DiffuseMap"), nullptr);
  EXPECT_NE(HullMap(model, "NormalAndSpecularMap"), nullptr);
  // No skin is named "Velvet", so the maps are cleared as for a bad index.
  craft->UseSkinByName("Velvet");
  EXPECT_EQ(HullMap(model, "DiffuseMap"), nullptr);
  // Other maps are the model's own and stay.
  TSolidSubObject* sub = nullptr;
  // Maps with AutoLoad on must still hold a texture after all the skin changes above.
  while (model->NextSubObject(sub))
    for (const TSubObjectMap& m : sub->Maps(rcAboveWater))
      if (m.AutoLoad) {
        EXPECT_TRUE(m.Texture) << sub->Name();
      }
}

TEST_F(CraftGLTest, LoadingAgainReplacesEveryPartAndRefusesOtherBodies) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TPersonalWaterCraft* craft = NewCraft();
  // A second LoadBoat on the same craft, after a rider has been posed on the first model.
  craft->LoadBoat("pwc_breaker.xml", 1);
  craft->LoadRider("passenger9.sob");
  EXPECT_TRUE(craft->RiderAnimated());
  craft->LoadBoat("pwc_skimmer.xml", 0);
  EXPECT_EQ(craft->SkinName(0), "Racing White");
  ASSERT_NE(craft->GetPart(TPersonalWaterCraft::PartHandlebars), nullptr);
  // The new parts are the new model's nodes: turning them and posing the rider is safe.
  craft->SetSteering(0.2f);
  craft->UpdateWorld(true);
  EXPECT_TRUE(craft->RiderAnimated());
  // A file whose physics does not suit the craft throws EEngineError, while a file that does not
  // exist throws Exception.
  EXPECT_THROW(craft->LoadBoat("buoyboat.xml", 0), EEngineError);
  EXPECT_THROW(craft->LoadBoat("missing.xml", 0), Exception);
}

TEST_F(CraftGLTest, TurboHandlebarsAndPenalty) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TPersonalWaterCraft* craft = NewCraft();
  craft->LoadBoat("pwc_breaker.xml", 0);
  TPowerBoat* boat = craft->GetPowerBoat();
  // The turbo: one push at a time, held while the craft is out of the water.
  EXPECT_TRUE(craft->Boost(2.0f));
  EXPECT_FALSE(craft->Boost(5.0f));
  EXPECT_FLOAT_EQ(craft->GetBoostTime(), 2.0f);
  // Half a second of animation with no buoy under water leaves the boost force suspended.
  craft->Animate(-1, 0.5f);
  ASSERT_NE(craft->GetBoostForce(), nullptr);
  EXPECT_TRUE(craft->GetBoostForce()->Suspended);  // never touched the water
  // With Force zeroed, applying the suspended force for 0.1 s adds nothing.
  boat->Force = {};
  craft->GetBoostForce()->ApplyForces(0.1);
  EXPECT_EQ(boat->Force, (TVec3{}));
  // 0.5 + 1.6 = 2.1 s passes the 2.0 s boost, so the force is removed and a new push is accepted.
  craft->Animate(-1, 1.6f);
  EXPECT_FALSE(craft->Boosting());
  EXPECT_EQ(craft->GetBoostForce(), nullptr);
  EXPECT_TRUE(craft->Boost(1.0f));

  // The handlebars turn with the rudder.
  TSceneNode* bars = craft->GetPart(TPersonalWaterCraft::PartHandlebars)->GetPart();
  // The local matrix is copied at rest so that its translation can be compared after the turn.
  const TMat4 rest = bars->GetLocalMatrixRef();
  craft->SetSteering(0.3f);
  craft->UpdateWorld(true);
  // The steering is read back rather than taken as 0.3, and scaled by kHandlebarFactor to give the
  // expected rotation.
  const float angle = craft->GetSteering() * TPersonalWaterCraft::kHandlebarFactor;
  EXPECT_GT(std::fabs(angle), 0.01f);
  const TVec3 x = bars->GetLocalAxisX();
  // atan2(-x.y, x.x) recovers the rotation about the local Z axis from where the X axis now
  // points, with this sign convention.
  EXPECT_NEAR(std::atan2(-x.y, x.x), angle, 1e-4f);
  // Only the rotation changes; the bars stay where they were at rest.
  EXPECT_EQ(bars->GetPosition(), rest.Translation());

  // A craft without handlebars turns nothing, and its tmbars node stays at rest.
  TPersonalWaterCraft* plain = NewCraft("Plain");
  // Skin index -1 on a boat file with no skins.
  plain->LoadBoat("nobars.xml", -1);
  EXPECT_EQ(plain->GetPart(TPersonalWaterCraft::PartHandlebars), nullptr);
  // The search is recursive, so the renamed node is found inside the model.
  TSceneNode* other = plain->FindChild("tmbars", true);
  ASSERT_NE(other, nullptr);
  const TMat4 otherRest = other->GetLocalMatrixRef();
  plain->SetSteering(0.3f);
  plain->UpdateWorld(true);
  EXPECT_EQ(other->GetLocalMatrixRef(), otherRest);

  craft->SetPenalty(true);
  EXPECT_TRUE(craft->GetPenalty());
  // The penalty clears ThrustUpgraded on every propulsion, and lifting it sets the flag on each
  // again.
  for (const auto& p : boat->Propulsions) EXPECT_FALSE(p->ThrustUpgraded);
  craft->SetPenalty(false);
  for (const auto& p : boat->Propulsions) EXPECT_TRUE(p->ThrustUpgraded);
}

// The matrix of a craft part in the craft's frame.
TMat4 InCraft(TPersonalWaterCraft* craft, int part) {
  // The craft's world matrix is copied and inverted, then the part's world matrix is multiplied by
  // it; rider joint positions are compared with the result.
  TMat4 inverse = craft->GetWorldMatrixRef();
  Mat4Invert(inverse);
  return Mat4Multiply(craft->GetPart(part)->GetPart()->GetWorldMatrixRef(), inverse);
}

TEST_F(CraftGLTest, RiderHoldsTheHandlesSitsAndStandsOnTheFootrests) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TPersonalWaterCraft* craft = NewCraft();
  craft->LoadBoat("pwc_breaker.xml", 0);
  craft->LoadRider("passenger9.sob");
  ASSERT_TRUE(craft->RiderAnimated());
  TFigurine* rider = craft->GetRider();
  for (int c = 0; c < TFigurine::ChainCount; ++c) EXPECT_TRUE(rider->ChainPresent(c)) << c;
  // The speed, the offset from the origin and the 0.4 rad yaw make the craft frame differ from the
  // world frame, so the comparison depends on InCraft.
  craft->GetPowerBoat()->SetVelocity({12, 0, 0});
  craft->SetPosition({5, -3, 0.1f});
  craft->RotateLocalZ(0.4f);
  // Thirty updates at each steering value let the pose settle before the checks.
  for (float steer : {0.0f, 0.35f, -0.35f}) {
    SCOPED_TRACE(steer);
    craft->SetSteering(steer);
    for (int i = 0; i < 30; ++i) craft->UpdateWorld(true);
    struct TCheck {
      int Joint, Part;
    } checks[] = {{TFigurine::JLWrist, TPersonalWaterCraft::PartLeftHandle},
                  {TFigurine::JRWrist, TPersonalWaterCraft::PartRightHandle},
                  {TFigurine::JLAnkle, TPersonalWaterCraft::PartLeftFoot},
                  {TFigurine::JRAnkle, TPersonalWaterCraft::PartRightFoot},
                  {TFigurine::JBottom, TPersonalWaterCraft::PartSeat}};
    // Each wrist, ankle and the bottom must lie within 0.01 of its handle, footrest or seat.
    for (const TCheck& c : checks)
      EXPECT_LT(Vec3Distance(rider->JointPosition(c.Joint), InCraft(craft, c.Part).Translation()), 0.01f)
          << TFigurine::kJointNames[c.Joint];
    // Every chain keeps its bone lengths.
    for (int c = 0; c < TFigurine::ChainCount; ++c) {
      TArm& arm = rider->GetChain(c);
      EXPECT_NEAR(Vec3Distance(arm.Middle, arm.End), arm.EndLength, 1e-3f) << c;
      EXPECT_NEAR(Vec3Distance(arm.Middle, arm.Anchor), arm.AnchorLength, 1e-3f) << c;
    }
  }
  // Speed leans the rider forward; a stumble freezes that lean.
  EXPECT_GT(rider->GetBackZ(), 0.2f);
  craft->Stumble();
  // After the stumble, stopping the craft and updating it must leave the recorded lean unchanged.
  const float lean = rider->GetLastBackZ();
  craft->GetPowerBoat()->SetVelocity({0, 0, 0});
  craft->UpdateWorld(true);
  EXPECT_FLOAT_EQ(rider->GetLastBackZ(), lean);

  // A rider file without the left-foot marker keeps that pose offset at the identity.
  craft->LoadRider("nofoot.sob");
  EXPECT_EQ(craft->GetRider()->GetPoseOffset(TFigurine::PoseLeftFoot), Mat4Identity);
  // The right foot still gets an offset, so only the renamed marker makes a difference.
  EXPECT_NE(craft->GetRider()->GetPoseOffset(TFigurine::PoseRightFoot), Mat4Identity);
}

TEST_F(CraftGLTest, SnapshotOfTheRiderLeaningInATurn) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  TPersonalWaterCraft* craft = NewCraft();
  craft->LoadBoat("pwc_breaker.xml", 0);
  craft->LoadRider("passenger9.sob");
  TPowerBoat* boat = craft->GetPowerBoat();
  // A speed of 14, a yaw rate of 0.8 and steering of 0.4, held for 40 updates, put the rider into
  // a settled lean.
  boat->SetVelocity({14, 0, 0});
  boat->AngularVelocity = {0, 0, 0.8f};
  craft->SetSteering(0.4f);
  for (int i = 0; i < 40; ++i) craft->UpdateWorld(true);
  // Touching the water at speed: rounds of spray from the sides and the stern.
  ASSERT_NE(craft->GetWake(), nullptr);
  // Giving the first buoy some submerged volume makes the craft count as touching the water.
  boat->GetBuoy(0).SubmergedVolume = 0.2f;
  TPWCParticles* spray = craft->GetSpray();
  // Twelve steps of 0.05 s give 0.6 s of spray, which must be more than two rounds.
  for (int i = 0; i < 12; ++i) craft->Animate(-1, 0.05f);
  EXPECT_GT(spray->Rounds, 2);
  for (int e = 0; e < TPWCParticles::EmitterCount; ++e)
    EXPECT_LT(spray->GetEmitter(e)->FreeTop, TSprayParticles::BurstCount) << "emitter " << e << " got no burst";

  TCamera* camera = scene_->CreateChild<TCamera>("Camera");
  const TVec3 eye{1.6f, -3.4f, 1.7f}, target{0.0f, 0, 0.6f};
  TVec3 direction = Vec3Normalized(target - eye);
  // A look-at frame: right is the view direction crossed with world Z, and up is right crossed
  // with the direction, so the camera stays level.
  const TVec3 right = Vec3Normalized(Vec3Cross(direction, Vec3ZAxis));
  camera->SetPosition(eye);
  camera->SetOrientation(direction, Vec3Cross(right, direction));
  camera->SetNearPlane(0.1f);
  camera->UpdateWorld(true);
  Engine()->SetCamera(camera);
  // In 8 bits this clear colour reads about 140, 191, 242 (0.55 × 255 ≈ 140), which is what isSky
  // looks for, give or take 6 per channel.
  glClearColor(0.55f, 0.75f, 0.95f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Engine()->Render(true);
  const TSnapshot shot = TSnapshot::Read(kWidth, kHeight);
  shot.WritePng("craft_rider_leaning_in_a_turn");
  auto isSky = [](const TSnapshotPixel& p) {
    return std::abs(p.r - 140) < 6 && std::abs(p.g - 191) < 6 && std::abs(p.b - 242) < 6;
  };
  const double sky = shot.Coverage(isSky);
  // The sky must cover between 30% and 90% of the picture, and the centre pixel, near the craft,
  // must not be sky.
  EXPECT_GT(sky, 0.3);
  EXPECT_LT(sky, 0.9);
  EXPECT_FALSE(isSky(shot.At(kWidth / 2, kHeight / 2)));
}

TEST_F(CraftGLTest, BoatObjectsLoadAWaterCraftByDefault) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  // The loader is a callable that must be set before it can be called.
  ASSERT_TRUE(static_cast<bool>(BoatCraftLoader()));
  // The arguments are the parent scene, an object name and the boat file.
  IBoatCraft* craft = BoatCraftLoader()(scene_, "boat_pwc_breaker.xml", "pwc_breaker.xml");
  ASSERT_NE(craft, nullptr);
  EXPECT_EQ(craft->CraftNode()->GetParent(), scene_);
  EXPECT_EQ(craft->SkinCount(), 4);
  EXPECT_EQ(craft->SkinName(2), "Sunset");
  EXPECT_NE(craft->CraftModel(), nullptr);
  // "storm" is given in lower case, relying on the name lookup ignoring case.
  craft->UseSkinByName("storm");
  // The child count is taken before the failing load so that a leftover craft would show.
  const int children = scene_->GetChildCount();
  // A file that does not load leaves no half-made craft behind.
  EXPECT_ANY_THROW(BoatCraftLoader()(scene_, "boat_missing", "missing_boat.xml"));
  EXPECT_EQ(scene_->GetChildCount(), children);
}

}  // namespace
