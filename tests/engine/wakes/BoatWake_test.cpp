// Wakes on flat water with a stand-in body: when sections are emitted and how they are
// numbered, the stop at the water's edge, the cap of 256, crossings, and the band spreading.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/wakes/WakeTestSupport.h"

namespace {

std::vector<const TTrailSection*> SectionsOf(const TWaterTrailEmitor& e) {
  std::vector<const TTrailSection*> out;
  for (const TTrailSection* s = e.Sections; s; s = s->Next) out.push_back(s);
  return out;
}

float Width(const TTrailSection& s) { return Vec2Distance(s.LeftEdge, s.RightEdge); }

}  // namespace

TEST(BoatWake, JoinsTheFrameListAndTheWakeListForItsLifetime) {
  {
    TCraftOnWater craft;
    EXPECT_TRUE(craft.time.IsManaged(craft.wake.get()));
    EXPECT_EQ(craft.wake->GetAnimReserved()->ListIndex, TTimeManager::FrameList);
    EXPECT_EQ(WakeCount(), 1);
    EXPECT_EQ(craft.wake->GetNode(), &craft.node);
    EXPECT_TRUE(craft.Emitor().Continuous);
    EXPECT_EQ(craft.Emitor().SectionLife, 5.0f);
    // The sources span the hull box in 1 m cells.
    EXPECT_EQ(craft.wake->Sources().CellsX, 4);
    EXPECT_EQ(craft.wake->Sources().CellsY, 2);
  }
  EXPECT_EQ(WakeCount(), 0);
}

TEST(BoatWake, AtRestNothingIsEmittedAndTheBandFadesAway) {
  TCraftOnWater craft;
  craft.Run(1.0f, 0.05f);
  EXPECT_EQ(craft.Emitor().SectionCount, 0);
  EXPECT_FALSE(craft.Emitor().Stopped);
  // A band left behind by a run dies out once the craft stops.
  craft.stub->Velocity = {10, 0, 0};
  craft.Run(1.0f, 0.05f);
  ASSERT_GT(craft.Emitor().SectionCount, 5);
  craft.stub->Velocity = {0, 0, 0};
  const int before = craft.Emitor().SectionCount;
  craft.Run(4.0f, 0.05f);
  EXPECT_LE(craft.Emitor().SectionCount, before);
  craft.Run(1.2f, 0.05f);
  EXPECT_EQ(craft.Emitor().SectionCount, 0);
  EXPECT_EQ(craft.Emitor().Sections, nullptr);
  EXPECT_EQ(craft.Emitor().VertexCount, 0);
}

TEST(BoatWake, OneSectionPerMetreNumberedAlongTheBand) {
  TCraftOnWater craft;
  craft.stub->Velocity = {10, 0, 0};
  craft.Run(1.05f, 0.05f);
  const auto sections = SectionsOf(craft.Emitor());
  ASSERT_GE(sections.size(), 10u);
  ASSERT_LE(sections.size(), 11u);
  EXPECT_EQ(craft.Emitor().SectionCount, int(sections.size()));
  // Newest first; the oldest has v 0 and every newer one 0.2 more.
  for (size_t i = 0; i < sections.size(); ++i)
    EXPECT_NEAR(sections[sections.size() - 1 - i]->TexV, 0.2f * float(i), 1e-4f) << i;
  // The first section fades the band in; the rest carry 10 m/s x 0.037.
  EXPECT_EQ(sections.back()->Intensity, 0.0f);
  EXPECT_NEAR(sections.front()->Intensity, 0.37f, 1e-5f);
  // Strip: two bow vertices, the current emission points, two per section. A rebuild comes
  // before the frame's emission, so rebuild once more without travel.
  craft.Emitor().Update(0.0f);
  EXPECT_EQ(craft.Emitor().VertexCount, 4 + 2 * int(sections.size()));
  const TTrailVertex* v = craft.Emitor().Vertices();
  EXPECT_EQ(v[0].A, 0.0f);
  EXPECT_NEAR(v[0].V, sections.front()->TexV - 0.4f, 1e-5f);
  EXPECT_EQ(v[1].U, 0.5f);
  for (int i = 0; i < craft.Emitor().VertexCount; ++i) {
    EXPECT_LE(v[i].A, 0.6f);
    EXPECT_EQ(v[i].Z, 0.0f);
  }
}

TEST(BoatWake, LeavingTheWaterEmitsOneClosingSectionOfIntensityZero) {
  TCraftOnWater craft;
  craft.stub->Velocity = {10, 0, 0};
  craft.Run(0.5f, 0.05f);
  const int before = craft.Emitor().SectionCount;
  craft.stub->Submerged = 0.0f;  // jumped
  craft.Frame(0.05f);
  EXPECT_TRUE(craft.Emitor().Stopped);
  ASSERT_EQ(craft.Emitor().SectionCount, before + 1);
  EXPECT_EQ(craft.Emitor().Sections->Intensity, 0.0f);
  // In the air: no more sections.
  craft.Run(0.5f, 0.05f);
  EXPECT_EQ(craft.Emitor().SectionCount, before + 1);
  // Back in the water the band starts again.
  craft.stub->Submerged = 0.3f;
  craft.Run(0.3f, 0.05f);
  EXPECT_FALSE(craft.Emitor().Stopped);
  EXPECT_GT(craft.Emitor().SectionCount, before + 2);
}

TEST(BoatWake, SectionsAreCappedAt256AndResumeWhenTheOldestDie) {
  TCraftOnWater craft;
  // More than a metre a frame: one section every frame, 294 of them before the first dies.
  craft.stub->Velocity = {70, 0, 0};
  int most = 0;
  for (int i = 0; i < 294; ++i) {
    craft.Frame(1.0f / 60.0f);
    most = std::max(most, craft.Emitor().SectionCount);
  }
  EXPECT_EQ(most, TWaterTrailEmitor::MaxSections);
  const float capped = craft.Emitor().Sections->TexV;
  craft.Run(0.5f, 1.0f / 60.0f);
  EXPECT_LE(craft.Emitor().SectionCount, TWaterTrailEmitor::MaxSections);
  EXPECT_GT(craft.Emitor().Sections->TexV, capped + 1.0f);
  EXPECT_LE(craft.Emitor().VertexCount, TWaterTrailEmitor::MaxVertices);
}

TEST(BoatWake, EdgesMoveApartAndTheBandWidensBehindTheCraft) {
  TCraftOnWater craft;
  craft.stub->Velocity = {10, 0, 0};
  craft.Run(0.3f, 0.05f);
  // The first section is emitted before the frame sets the spread speed: take the second.
  const auto first = SectionsOf(craft.Emitor());
  ASSERT_GE(first.size(), 2u);
  const TTrailSection* oldest = first[first.size() - 2];
  const TVec3 left0 = oldest->LeftEdge, right0 = oldest->RightEdge;
  float width = Width(*oldest);
  for (int i = 0; i < 60; ++i) {
    craft.Frame(0.05f);
    EXPECT_GE(Width(*oldest), width) << i;
    width = Width(*oldest);
  }
  // Heading +x: the right side is -y. Each edge moved away from the other, never across it.
  EXPECT_GT(oldest->LeftEdge.y, left0.y);
  EXPECT_LT(oldest->RightEdge.y, right0.y);
  EXPECT_GT(oldest->LeftEdge.y, oldest->RightEdge.y);
  // Older sections are wider than newer ones.
  const auto sections = SectionsOf(craft.Emitor());
  EXPECT_GT(Width(*oldest), Width(*sections.front()) + 1.0f);
}

TEST(BoatWake, EmissionPointsLieBesideTheHullOnTheWater) {
  TCraftOnWater craft;
  craft.water.Level = 2.0f;
  craft.stub->Velocity = {0, 10, -1};  // heading +y, settling: 0.25 m wider each side
  craft.Frame(0.05f);
  const TWaterTrailEmitor& e = craft.Emitor();
  const TVec3 p = craft.node.GetWorldPosition();
  // Heading +y, the hull's x axis points along +y: its length (2.4 x 0.65) is ahead, its
  // width (1.0 x 0.65) to each side, which are +x (right) and -x (left).
  EXPECT_NEAR(e.RightPoint.x - p.x, 0.65f + 0.25f, 1e-5f);
  EXPECT_NEAR(e.LeftPoint.x - p.x, -(0.65f + 0.25f), 1e-5f);
  EXPECT_NEAR(e.BowPoint.y - p.y, 1.56f + 0.25f, 1e-5f);
  EXPECT_EQ(e.RightPoint.z, 2.0f);
  EXPECT_EQ(e.BowPoint.z, 2.0f);
  EXPECT_NEAR(e.SideVector.x, 1.0f, 1e-6f);
  // Flat water: 3 x 0.5 plus the hull box's y size.
  EXPECT_NEAR(e.SpreadSide, 1.5f + 1.2f, 1e-6f);
}

// Two sections emitted by hand; the older one is tested against the newer one at the next
// rebuild. They cross where the newer section's line meets the older section's segment, also
// beyond the newer section's own edges.
TEST(BoatWake, CrossingSectionsShareTheirSpreadDirectionAndFadeFaster) {
  struct Case {
    const char* name;
    TVec3 aLeft, aRight, bLeft, bRight;
    bool crossing;
  };
  const Case cases[] = {
      {"turn across the older section", {0, 1, 0}, {0, -1, 0}, {1, 1, 0}, {-1, -1, 0}, true},
      {"older section along x (a = 0)", {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, true},
      {"touching at an end point", {0, 1, 0}, {0, -1, 0}, {0, 1, 0}, {2, 3, 0}, true},
      {"lines meet beyond the newer segment", {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {2, 0.5f, 0}, true},
      {"lines meet beyond the older segment", {0, 1, 0}, {0, -1, 0}, {1, 2, 0}, {-1, 4, 0}, false},
      {"newer line through the older end point", {0, 1, 0}, {0, -1, 0}, {1, 2, 0}, {2, 3, 0}, true},
      {"parallel", {0, 1, 0}, {0, -1, 0}, {1, 1, 0}, {1, -1, 0}, false},
      {"collinear and overlapping", {0, 1, 0}, {0, -1, 0}, {0, 0.5f, 0}, {0, -2, 0}, false},
  };
  for (const Case& c : cases) {
    TFlatWater water;
    SetCurrentWater(&water);
    TStubBody body;
    body.Velocity = {10, 0, 0};
    TWaterTrailEmitor e(&body, nullptr);
    e.Continuous = true;
    e.SectionLife = 5.0f;
    e.SpreadSide = 0.0f;  // the edges stay put, so the geometry is the case's
    auto emit = [&](const TVec3& left, const TVec3& right) {
      e.LeftPoint = left;
      e.RightPoint = right;
      e.SideVector = Vec3Normalized(Vec3Sub(right, left));
      e.LastEmit = {100, 100, 0};
      e.Update(0.01f);
    };
    emit(c.aLeft, c.aRight);  // starts: the first section
    emit(c.bLeft, c.bRight);  // a metre away: the second
    ASSERT_EQ(e.SectionCount, 2) << c.name;
    TTrailSection& b = *e.Sections;
    TTrailSection& a = *b.Next;
    const TVec3 sideA = a.Side, sideB = b.Side;
    const float intensityA = a.Intensity, intensityB = b.Intensity;
    e.LastEmit = Vec3Scale(Vec3Add(e.LeftPoint, e.RightPoint), 0.5f);
    e.Update(0.01f);
    if (c.crossing) {
      const TVec3 avg = Vec3Scale(Vec3Add(sideA, sideB), 0.5f);
      EXPECT_TRUE(Vec3Equal(a.Side, avg) && Vec3Equal(b.Side, avg)) << c.name;
      EXPECT_FLOAT_EQ(a.Intensity, intensityA * 0.95f) << c.name;
      EXPECT_FLOAT_EQ(b.Intensity, intensityB * 0.95f) << c.name;
      EXPECT_TRUE(Vec3Equal(a.Spread, Vec3Scale(avg, a.SpreadSpeed))) << c.name;
    } else {
      EXPECT_TRUE(Vec3Equal(a.Side, sideA) && Vec3Equal(b.Side, sideB)) << c.name;
      EXPECT_EQ(a.Intensity, intensityA) << c.name;
    }
    SetCurrentWater(nullptr);
  }
}

TEST(BoatWake, CrossedSectionsSpreadAlongTheirSharedDirection) {
  TFlatWater water;
  SetCurrentWater(&water);
  TStubBody body;
  body.Velocity = {10, 0, 0};
  TWaterTrailEmitor e(&body, nullptr);
  e.Continuous = true;
  e.SectionLife = 5.0f;
  e.SpreadSide = 2.0f;
  auto emit = [&](const TVec3& left, const TVec3& right) {
    e.LeftPoint = left;
    e.RightPoint = right;
    e.SideVector = Vec3Normalized(Vec3Sub(right, left));
    e.LastEmit = {100, 100, 0};
    e.Update(0.01f);
  };
  emit({0, 1, 0}, {0, -1, 0});
  emit({1, 1, 0}, {-1, -1, 0});
  e.LastEmit = Vec3Scale(Vec3Add(e.LeftPoint, e.RightPoint), 0.5f);
  e.Update(0.01f);  // the crossing merges the sides
  TTrailSection& a = *e.Sections->Next;
  const TVec3 left = a.LeftEdge, right = a.RightEdge;
  e.Update(0.1f);
  const TVec3 leftMove = Vec3Sub(a.LeftEdge, left), rightMove = Vec3Sub(a.RightEdge, right);
  // Both edges move along the shared side, outwards: opposite ways, the right one along it.
  EXPECT_GT(Vec3Dot(rightMove, a.Side), 0.0f);
  EXPECT_LT(Vec3Dot(leftMove, a.Side), 0.0f);
  EXPECT_NEAR(Vec3Length(Vec3Cross(Vec3Normalized(rightMove), Vec3Normalized(a.Side))), 0.0f, 1e-5f);
  SetCurrentWater(nullptr);
}

// Held at full lock, the craft circles: the sections converge on the inside of the turn, and
// once the band has spread wider than the turn's radius, neighbours cross there. The strip must
// still lie flat on the water, each triangle wound as its place in the strip says, so no part of
// the band is drawn twice and no fold ends it in a crisp edge. Tight turns either way, on calm
// water and on a crest.
TEST(BoatWake, TheStripDoesNotFoldOverItselfInATurn) {
  struct Case {
    const char* name;
    float yawRate;  // rad/s, positive to port
    float level;    // normalised wave height under the band
  };
  const Case cases[] = {
      {"to port, 7 m radius", 3.0f, 0.5f},
      {"to starboard, 5.5 m radius", -4.0f, 0.5f},
      {"to port, 5.5 m radius, on a crest", 4.0f, 1.0f},
      {"to starboard, 4.4 m radius", -5.0f, 0.5f},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCraftOnWater craft;
    // One frame of one texel: the same height everywhere.
    craft.water.Frames = {{c.level}};
    craft.water.GridSize = craft.water.FrameCount = 1;
    craft.water.HeightMult = 1.0f;
    craft.stub->Velocity = {0, 22, 0};
    craft.Run(1.0f, 1.0f / 30.0f);
    int worst = 0;
    float foldedArea = 0;
    for (int frame = 0; frame < 150; ++frame) {
      const float turn = c.yawRate / 30.0f;  // to port when positive
      const TVec3 v = craft.stub->Velocity;
      craft.stub->Velocity = {v.x * std::cos(turn) - v.y * std::sin(turn), v.x * std::sin(turn) + v.y * std::cos(turn), 0};
      craft.Frame(1.0f / 30.0f);
      const TWaterTrailEmitor& e = craft.Emitor();
      const TTrailVertex* p = e.Vertices();
      // A strip's triangles alternate their winding; one that does not is folded back.
      int folded = 0;
      float area = 0;
      for (int i = 0; i + 2 < e.VertexCount; ++i) {
        const float signedArea = 0.5f * ((p[i + 1].X - p[i].X) * (p[i + 2].Y - p[i].Y) -
                                         (p[i + 2].X - p[i].X) * (p[i + 1].Y - p[i].Y));
        const float wound = (i % 2 == 0) ? signedArea : -signedArea;
        // The band's right edge is listed first: seen from above its triangles turn anticlockwise.
        const bool carries = p[i].A > 0 || p[i + 1].A > 0 || p[i + 2].A > 0;
        if (carries && wound < -1e-3f) ++folded, area -= wound;
      }
      worst = std::max(worst, folded);
      foldedArea = std::max(foldedArea, area);
    }
    EXPECT_EQ(worst, 0) << "folded triangles, " << foldedArea << " m2 at most";
  }
}
