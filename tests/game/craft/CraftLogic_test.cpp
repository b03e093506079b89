// The craft's logic without GL: the "Boat" file binding, the two-bone solver, the rider's lean
// split, the spray's emission points and the chase camera.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/physics/HullTriangle.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/CameraLifter.h"
#include "game/craft/BoatFile.h"
#include "game/craft/BoatFollowBehaviour.h"
#include "game/craft/Figurine.h"
#include "game/craft/PWCParticles.h"
#include "game/craft/WaterCraft.h"
#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

// Two skins, the second with an empty normal-and-specular entry; the Windows-style backslashes are
// read back exactly as written.
const char* const kBoat = R"(<?xml version="1.0"?>
<Boat>
  <ModelFilename>models\craft\craft.sob</ModelFilename>
  <PhysicFilename>models\craft\craft.phys</PhysicFilename>
  <CollisionFilename>models\craft\craft.coll</CollisionFilename>
  <Skins>
    <Skin Id="Coral"><BaseTexture>a.tga</BaseTexture><NormalAndSpecular>a_ns.tga</NormalAndSpecular></Skin>
    <Skin Id="Plain"><BaseTexture>b.tga</BaseTexture><NormalAndSpecular></NormalAndSpecular></Skin>
  </Skins>
</Boat>
)";

class TTempFile {
public:
  // The process id in the name keeps test processes running at the same time from sharing a file.
  TTempFile(const std::string& name, const std::string& text)
      : path_(fs::temp_directory_path() / (std::to_string(getpid()) + "-" + name)) {
    // Binary mode writes the text byte for byte, which the corruption test relies on.
    std::ofstream(path_, std::ios::binary) << text;
  }
  // The file is removed when the object leaves scope, including after a failed assertion.
  ~TTempFile() { fs::remove(path_); }
  std::string Path() const { return path_.string(); }

private:
  fs::path path_;
};

TEST(BoatFile, ReadsEveryNameAndTheSkinsInFileOrder) {
  TTempFile file("boat.xml", kBoat);
  TXmlDocument doc;
  // The document is owned by the test and passed in, and the element is read from it.
  const TBoatFileElement boat = LoadBoatFile(doc, file.Path());
  EXPECT_EQ(boat.GetModelFilename(), "models\\craft\\craft.sob");
  EXPECT_EQ(boat.GetPhysicFilename(), "models\\craft\\craft.phys");
  EXPECT_EQ(boat.GetCollisionFilename(), "models\\craft\\craft.coll");
  const auto skins = boat.GetSkins();
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_EQ(skins[0].GetId(), "Coral");
  EXPECT_EQ(skins[0].GetBaseTexture(), "a.tga");
  EXPECT_EQ(skins[0].GetNormalAndSpecular(), "a_ns.tga");
  EXPECT_EQ(skins[1].GetId(), "Plain");
  // An empty element reads back as an empty string.
  EXPECT_EQ(skins[1].GetNormalAndSpecular(), "");
}

TEST(BoatFile, SettersWriteWhatTheGettersRead) {
  TXmlDocument doc;
  TBoatFileElement boat(doc.Create("Boat"));
  boat.SetModelFilename("m.sob");
  boat.SetPhysicFilename("p.phys");
  boat.SetCollisionFilename("c.coll");
  boat.AddSkin("Lime").SetBaseTexture("lime.tga");
  TXmlDocument again;
  // A round trip through text: what the setters wrote is saved and then parsed into a second
  // document.
  again.LoadFromString(doc.SaveToString(), "again.xml");
  // The root must be named "Boat".
  const TBoatFileElement read(again.RequiredDocumentElement("Boat"));
  EXPECT_EQ(read.GetModelFilename(), "m.sob");
  EXPECT_EQ(read.GetPhysicFilename(), "p.phys");
  EXPECT_EQ(read.GetCollisionFilename(), "c.coll");
  ASSERT_EQ(read.GetSkins().size(), 1u);
  EXPECT_EQ(read.GetSkins()[0].GetId(), "Lime");
  EXPECT_EQ(read.GetSkins()[0].GetBaseTexture(), "lime.tga");
}

TEST(BoatFile, BadFilesGiveNamedErrors) {
  struct TCase {
    const char* Name;
    std::string Text;
    const char* Expected;  // part of the message
  } cases[] = {
      {"wrong root", "<Craft/>", "Boat"},
      {"no model", "<Boat><PhysicFilename>p</PhysicFilename></Boat>", "ModelFilename"},
      {"malformed", "<Boat><ModelFilename>m</Boat>", "boat"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFile file("boat.xml", c.Text);
    try {
      TXmlDocument doc;
      const TBoatFileElement boat = LoadBoatFile(doc, file.Path());
      // The getter is called because a missing element may only be reported when it is read, as in
      // the "no model" case.
      boat.GetModelFilename();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
  TXmlDocument doc;
  // A path that cannot be opened throws at load.
  EXPECT_THROW(LoadBoatFile(doc, "/nonexistent/boat.xml"), Exception);
}

TEST(BoatFile, TruncatedAndCorruptedFilesLoadOrFailCleanly) {
  const std::string text = kBoat;
  // Prefixes are taken every 7 bytes; at odd cuts the middle byte has bit 0x20 flipped, so cut 7
  // keeps 7 bytes and changes bytes[3].
  for (size_t cut = 0; cut < text.size(); cut += 7) {
    std::string bytes = text.substr(0, cut);
    if (cut % 2 && !bytes.empty()) bytes[cut / 2] = char(bytes[cut / 2] ^ 0x20);
    TTempFile file("corpus.xml", bytes);
    // Each prefix must either load and have every field read, or throw Exception; any other
    // exception ends the test with a failure.
    try {
      TXmlDocument doc;
      const TBoatFileElement boat = LoadBoatFile(doc, file.Path());
      boat.GetModelFilename();
      boat.GetPhysicFilename();
      boat.GetCollisionFilename();
      // The concatenation is thrown away; only the getter calls matter.
      for (const auto& s : boat.GetSkins()) s.GetId() + s.GetBaseTexture() + s.GetNormalAndSpecular();
    } catch (const Exception&) {
    }
  }
}

TEST(Arm, ReachableTargetsKeepBothBoneLengthsAndFlipMirrors) {
  TArm arm;
  arm.Anchor = {0, 0, 0};
  // The end is sqrt(0.25 + 0.04 + 0.01) ≈ 0.548 from the anchor, between |0.4 − 0.3| = 0.1 and 0.4
  // + 0.3 = 0.7, so it can be reached exactly.
  arm.End = {0.5f, 0.2f, 0.1f};
  arm.EndLength = 0.4f;
  arm.AnchorLength = 0.3f;
  arm.Hint = {0, 0, 1};
  arm.Solve();
  const TVec3 a = arm.Middle;
  EXPECT_NEAR(Vec3Distance(a, arm.End), 0.4f, 1e-4f);
  EXPECT_NEAR(Vec3Distance(a, arm.Anchor), 0.3f, 1e-4f);
  // Flip makes Solve choose the other of the two bends.
  arm.Flip = true;
  arm.Solve();
  const TVec3 b = arm.Middle;
  EXPECT_NEAR(Vec3Distance(b, arm.End), 0.4f, 1e-4f);
  EXPECT_NEAR(Vec3Distance(b, arm.Anchor), 0.3f, 1e-4f);
  // The two solutions mirror across the line from anchor to end.
  const TVec3 axis = Vec3Normalized(arm.End - arm.Anchor);
  const TVec3 mid = (a + b) * 0.5f;
  // foot is the projection of the midpoint onto the anchor-to-end line; a zero distance means the
  // two joints mirror across it.
  const TVec3 foot = arm.Anchor + axis * Vec3Dot(mid - arm.Anchor, axis);
  EXPECT_NEAR(Vec3Distance(mid, foot), 0.0f, 1e-4f);
  EXPECT_GT(Vec3Distance(a, b), 0.1f);
}

TEST(Arm, TargetsOutOfReachOrOnTheAnchorGiveFiniteJoints) {
  struct TCase {
    const char* Name;
    TVec3 End;
    float ExpectedReach;
  } cases[] = {
      {"far away", {3, 1, 0}, 0.69f},
      {"on the anchor", {0, 0, 0}, 0.1001f},
      {"too close", {0.05f, 0, 0}, 0.1001f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TArm arm;
    arm.End = c.End;
    arm.EndLength = 0.4f;
    arm.AnchorLength = 0.3f;
    arm.Hint = {0, 0, 1};
    arm.Solve();
    // Solve moves End itself; its length is measured from the origin.
    EXPECT_NEAR(Vec3Length(arm.End), c.ExpectedReach, 1e-4f);
    for (float v : {arm.Middle.x, arm.Middle.y, arm.Middle.z, arm.End.x, arm.End.y, arm.End.z})
      EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(Vec3Distance(arm.Middle, arm.Anchor), 0.3f, 1e-3f);
  }
  // Out of reach the end keeps its direction from the anchor.
  TArm arm;
  arm.End = {3, 0, 0};
  // Both bones are 0.5, so the reach is 1 and End (3, 0, 0) is brought in to x = 0.99.
  arm.EndLength = arm.AnchorLength = 0.5f;
  arm.Hint = {1, 0, 0};  // along the chain: another bend direction is taken
  arm.Solve();
  EXPECT_NEAR(arm.End.x, 0.99f, 1e-5f);
  EXPECT_TRUE(std::isfinite(arm.Middle.x) && std::isfinite(arm.Middle.y) && std::isfinite(arm.Middle.z));
}

TEST(Figurine, LeanBeyondTwentyDegreesTurnsTheBottom) {
  TFigurine figure;
  // The back takes at most about 0.349 (20 degrees) of the 0.5 lean, the bottom takes the
  // remaining 0.151, and the last requested value, 0.5, is recorded.
  figure.SetBackZ(0.5f);
  EXPECT_NEAR(figure.GetBackZ(), 0.349f, 1e-3f);
  EXPECT_NEAR(figure.GetBottomAngle(), 0.151f, 1e-3f);
  EXPECT_FLOAT_EQ(figure.GetLastBackZ(), 0.5f);
  // 0.2 is under the cap, so all of it goes to the back and none to the bottom.
  figure.SetBackZ(0.2f);
  EXPECT_FLOAT_EQ(figure.GetBackZ(), 0.2f);
  EXPECT_FLOAT_EQ(figure.GetBottomAngle(), 0.0f);
}

// A power boat with one box buoy on a top-level node, no engines.
struct TBoatRig {
  TPhysicsSolver solver;
  TScene scene{"Root"};
  TPowerBoat* boat = nullptr;
  TWaterCraft* craft = nullptr;
  // The body is given the craft as its owner node, a mass of 300, identity inertia and one box
  // buoy of the given size centred on the origin.
  explicit TBoatRig(const TVec3& size) {
    craft = scene.CreateChild<TWaterCraft>("Craft");
    auto body = std::make_unique<TPowerBoat>(craft);
    TBoatDesc desc;
    desc.Body.Mass = 300;
    desc.Body.Inertia = Mat3Identity;
    desc.Body.Buoys.emplace_back().Triangles = MakeBoxHull({0, 0, 0}, size);
    body->LoadParams(desc);
    // The raw pointer is taken before the body is moved into the craft, which then owns it.
    boat = body.get();
    craft->SetPowerBoat(std::move(body));
  }
};

TEST(PWCParticles, EmissionPointsSitOnTheBoxSidesAndStern) {
  // A 3 × 1 × 1 box moving forward at 10: the stern point is 1.5 behind the centre, the side
  // points are 0.5 either side, F is the forward unit vector and N points along −Y.
  TBoatRig rig({3, 1, 1});
  rig.boat->SetVelocity({10, 0, 0});
  TPWCParticles spray(rig.boat, nullptr);
  spray.ComputeEmissionPoints();
  EXPECT_NEAR(spray.F.x, 1.0f, 1e-6f);
  EXPECT_NEAR(spray.N.y, -1.0f, 1e-6f);
  EXPECT_NEAR(spray.R.y, -0.5f, 1e-5f);
  EXPECT_NEAR(spray.L.y, 0.5f, 1e-5f);
  EXPECT_NEAR(spray.C.x, -1.5f, 1e-5f);
  EXPECT_NEAR(spray.C.y, 0.0f, 1e-5f);
  for (const TVec3& p : {spray.R, spray.L, spray.C}) EXPECT_FLOAT_EQ(p.z, 0.0f);  // calm water at 0
}

TEST(PWCParticles, RoundsNeedWaterContactAndSpeed) {
  TBoatRig rig({3, 1, 1});
  TPWCParticles spray(rig.boat, nullptr);
  int bursts = 0;
  // Every burst is counted, and each corner must have a finite position, start velocity and half
  // acceleration.
  spray.Sink = [&](const TPWCBurst& b) {
    ++bursts;
    for (const TSprayCorner& c : b.Corners) EXPECT_TRUE(std::isfinite(c.Position.x + c.Vstart.z + c.HalfAcc.z));
    return true;
  };
  // Out of the water nothing is thrown, however fast.
  rig.boat->SetVelocity({15, 0, 0});
  spray.Emit(0.2f);
  EXPECT_EQ(bursts, 0);
  // Half under water and fast: a round of six bursts.
  rig.boat->GetBuoy(0).SubmergedVolume = 1.0f;
  spray.Emit(0.2f);
  EXPECT_EQ(bursts, 6);
  EXPECT_FLOAT_EQ(spray.Timer, 0.0f);
  // Slow: below the intensity threshold.
  rig.boat->SetVelocity({3, 0, 0});
  spray.Emit(0.2f);
  EXPECT_EQ(bursts, 6);
}

class TFixedWater : public IWaterLevel {
public:
  // A constant water level of 0.4 for the chase camera's floor.
  float MaxLevel() const override { return 0.4f; }
};

struct TChaseRig : TBoatRig {
  TGameCamera camera{"Camera"};
  TBoatFollowBehaviour follow;
  TFixedWater water;
  TChaseRig() : TBoatRig({3, 1, 1}) {
    // The water level is registered globally for the camera; the destructor unregisters it before
    // this member goes away, so later tests do not see a dangling pointer.
    SetCameraWaterLevel(&water);
    follow.SetTarget(craft);
    // The craft's world matrix is computed before the first Reset or Update reads it.
    craft->UpdateWorld(true);
  }
  ~TChaseRig() { SetCameraWaterLevel(nullptr); }
};

TEST(BoatFollowBehaviour, ResetPlacesTheCameraBehindAndAbove) {
  TChaseRig rig;
  rig.craft->RotateLocalZ(-float(M_PI) / 2);  // craft X toward world +Y
  rig.craft->SetPosition({10, 20, 0});
  rig.craft->UpdateWorld(true);
  // With the craft at (10, 20, 0) facing +Y, Reset puts the camera 13 behind it along −Y and 1.5
  // up, at (10, 7, 1.5).
  rig.follow.Reset(rig.camera);
  EXPECT_NEAR(rig.camera.GetPosition().x, 10.0f, 1e-4f);
  EXPECT_NEAR(rig.camera.GetPosition().y, 7.0f, 1e-4f);
  EXPECT_NEAR(rig.camera.GetPosition().z, 1.5f, 1e-4f);
}

TEST(BoatFollowBehaviour, StraightFastTravelSettlesSixBehindAndLevel) {
  TChaseRig rig;
  rig.follow.Reset(rig.camera);
  rig.boat->SetVelocity({15, 0, 0});
  // The camera must never go below the water level plus its near plane, 0.4 + near.
  const float floor = rig.water.MaxLevel() + rig.camera.GetNearPlane();
  // 1000 steps of 0.01 s give ten seconds of straight travel at 15.
  for (int i = 0; i < 1000; ++i) {
    rig.follow.Update(rig.camera, 0.01);
    ASSERT_GE(rig.camera.GetPosition().z, floor - 1e-4f) << "step " << i;
  }
  EXPECT_NEAR(rig.follow.Follow, 1.0f, 1e-3f);
  EXPECT_NEAR(rig.camera.GetPosition().x, -6.0f, 0.05f);
  EXPECT_NEAR(rig.camera.GetPosition().y, 0.0f, 1e-3f);
  // Looking along the track, level.
  EXPECT_NEAR(rig.camera.GetLocalAxisY().x, 1.0f, 1e-3f);
  EXPECT_NEAR(rig.camera.GetLocalAxisY().z, 0.0f, 1e-3f);
}

TEST(BoatFollowBehaviour, AtRestOrSpinningTheCameraFallsBackToFree) {
  {
    TChaseRig rig;
    // The camera starts about 2.44 from the craft, inside 5, and a single update pushes it out to
    // at least 5.
    rig.camera.SetPosition({-2, 0, 1.4f});
    rig.camera.UpdateWorld(true);
    // A calm craft at rest still counts as followed (the calm term); the camera is pushed out
    // to 5 units at once and then eases behind the craft's bow.
    rig.follow.Update(rig.camera, 0.01);
    EXPECT_GE(Vec3Length(rig.camera.GetPosition()), 5.0f - 1e-4f);
    for (int i = 0; i < 1000; ++i) {
      rig.follow.Update(rig.camera, 0.01);
      ASSERT_GE(Vec3Length(rig.camera.GetPosition()), 5.0f - 1e-4f);
    }
    EXPECT_NEAR(rig.camera.GetPosition().x, -6.0f, 0.05f);
  }
  {
    TChaseRig rig;
    // Follow is forced to 1, then three seconds of spinning at 6 rad/s and a speed of 2.5 bring it
    // below 0.06.
    rig.follow.Follow = 1.0f;
    rig.boat->AngularVelocity = {0, 0, 6};
    rig.boat->SetVelocity({2.5f, 0, 0});
    for (int i = 0; i < 300; ++i) rig.follow.Update(rig.camera, 0.01);
    EXPECT_LT(rig.follow.Follow, 0.06f);
  }
}

TEST(BoatFollowBehaviour, WithoutATargetNothingMoves) {
  TGameCamera camera("Camera");
  camera.SetPosition({1, 2, 3});
  TBoatFollowBehaviour follow;
  // With no target set, neither Update nor Reset moves the camera.
  follow.Update(camera, 0.1);
  follow.Reset(camera);
  EXPECT_EQ(camera.GetPosition(), (TVec3{1, 2, 3}));
}

}  // namespace
