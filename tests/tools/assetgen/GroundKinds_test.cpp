// The island's ground cut into sand, grass and rock, with the sea floor below the beach apart:
// the shipped terrain mesh keeps every surface on its own side of the lines that divide them,
// grass never reaches the beach, the beach's edge runs along the sand line, and the cut ground
// stays closed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "GeneratedData_support.h"
#include "engine/resources/KvbFile.h"
#include "engine/resources/ModelFile.h"
#include "tools/assetgen/GroundKinds.h"
#include "tools/assetgen/Island.h"

namespace {

struct TGroundVertex {
  TVec3 Normal, Position;
};

// The terrain's three ranges as triangles of vertex indices, and its vertices.
class ShippedGround : public testing::Test {
protected:
  void SetUp() override {
    TGeneratedData& data = TGeneratedData::Get();
    const std::string file = data.Path("models/island/terrain.sob");
    const TModelFile model = ReadModelFile(file);
    const TKvbData mesh = ReadKvb(ModelMeshFileName(file));
    ASSERT_EQ(mesh.VertexType, vtT2N3V3);
    const size_t size = size_t(VertexTypeSize(mesh.VertexType));
    for (size_t v = 0; v * size < mesh.Vertices.size(); ++v) {
      TGroundVertex g;
      std::memcpy(&g.Normal, mesh.Vertices.data() + v * size + 8, 12);
      std::memcpy(&g.Position, mesh.Vertices.data() + v * size + 20, 12);
      vertices_.push_back(g);
    }
    for (const TModelSubMesh& s : model.Lods.at(0).SubMeshes) {
      std::vector<island::TTriangle>& list = kinds_[s.Name];
      for (int32_t i = s.Start; i + 2 < s.Stop; i += 3)
        list.push_back({mesh.Indices[size_t(i)], mesh.Indices[size_t(i + 1)], mesh.Indices[size_t(i + 2)]});
    }
    for (const char* kind : {"sand", "grass", "rock"}) ASSERT_FALSE(kinds_[kind].empty()) << kind;
  }
  std::set<uint32_t> Used(const std::string& kind) {
    std::set<uint32_t> used;
    for (const island::TTriangle& t : kinds_[kind]) used.insert(t.begin(), t.end());
    return used;
  }

  std::vector<TGroundVertex> vertices_;
  std::map<std::string, std::vector<island::TTriangle>> kinds_;
};

constexpr float kTolerance = 1e-3f;

// A corner of the terrain grid, not a point made by a cut. The rock's border is placed where
// its value, taken at the grid's corners, crosses 0 along an edge: at the point made there the
// value from the ground's own normal is near 0, not exactly.
bool OnTheGrid(const TVec3& p) {
  auto whole = [](float v) {
    const float steps = (v + island::kTerrainHalf) / island::kTerrainSpacing;
    return std::fabs(steps - std::round(steps)) < 1e-4f;
  };
  return whole(p.x) && whole(p.y);
}

TEST_F(ShippedGround, EachSurfaceOnItsSideOfTheLines) {
  for (const auto& [kind, triangles] : kinds_)
    for (const island::TTriangle& t : triangles)
      for (uint32_t v : t) {
        const float z = vertices_[v].Position.z, rock = island::RockValue(z, vertices_[v].Normal);
        SCOPED_TRACE(kind + " vertex " + std::to_string(v));
        if (kind == "seabed") {
          ASSERT_LT(z, island::kSeabedTop);
        } else if (kind == "sand") {
          ASSERT_LE(z, island::kSandLine + kTolerance);
        } else {
          ASSERT_GE(z, island::kSandLine - kTolerance);
          if (kind == "rock" && OnTheGrid(vertices_[v].Position)) {
            ASSERT_GE(rock, 0.0f);
          }
          if (kind == "grass" && OnTheGrid(vertices_[v].Position)) {
            ASSERT_LE(rock, 0.0f);
          }
        }
      }
}

// Cut along the grid, grass triangles reached down between the rock and the beach.
TEST_F(ShippedGround, GrassNeverTouchesTheBeachAndTheBeachEndsOnTheSandLine) {
  const std::set<uint32_t> sand = Used("sand"), grass = Used("grass"), rock = Used("rock");
  int touching = 0, shore = 0, offTheLine = 0;
  for (uint32_t v : sand) {
    touching += grass.count(v) ? 1 : 0;
    if (rock.count(v)) {
      ++shore;
      offTheLine += std::fabs(vertices_[v].Position.z - island::kSandLine) > kTolerance ? 1 : 0;
    }
  }
  EXPECT_EQ(touching, 0);
  EXPECT_EQ(offTheLine, 0) << "of " << shore;
  EXPECT_GT(shore, 100);  // the rock's foot runs right round the island
}

// Every edge inside the ground belongs to two triangles, which face up; only the grid's outline
// belongs to one. The ground covers the grid's square exactly. The sea floor's vertices are
// copies with a texture of their own: a point is one point wherever its copies are.
TEST_F(ShippedGround, StaysClosed) {
  std::map<std::tuple<float, float, float>, uint32_t> firstAt;
  std::vector<uint32_t> point(vertices_.size());
  for (uint32_t v = 0; v < vertices_.size(); ++v) {
    const TVec3& p = vertices_[v].Position;
    point[v] = firstAt.emplace(std::make_tuple(p.x, p.y, p.z), v).first->second;
  }
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  double area = 0;
  for (const auto& [kind, triangles] : kinds_)
    for (const island::TTriangle& t : triangles) {
      const TVec3 a = vertices_[t[0]].Position, b = vertices_[t[1]].Position, c = vertices_[t[2]].Position;
      const double up = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
      EXPECT_GE(up, 0.0) << kind;
      area += up;
      for (int k = 0; k < 3; ++k) ++edges[std::minmax(point[t[size_t(k)]], point[t[size_t((k + 1) % 3)]])];
    }
  int outline = 0;
  for (const auto& [edge, count] : edges) {
    ASSERT_LE(count, 2);
    outline += count == 1 ? 1 : 0;
  }
  EXPECT_EQ(outline, 4 * (island::kTerrainGrid - 1));
  const double side = 2.0 * island::kTerrainHalf;
  EXPECT_NEAR(area, side * side, side * side * 1e-5);
}

// Single triangles on flat ground: the cut follows the sand line exactly, one through a corner
// makes no sliver, and a point made on an edge is shared by the triangles on both sides of it.
// Above the sand line and below the rock's foot's top all is rock, higher flat ground grass.
TEST(GroundKinds, CutsFollowTheSandLineAndShareEdgePoints) {
  const TVec3 up{0, 0, 1};
  auto normalAt = [up](float, float) { return up; };
  struct TCase {
    const char* name;
    float za, zb, zc;
    size_t sand, rock, grass;
  };
  const TCase cases[] = {
      {"all below", 0.0f, 0.5f, 1.0f, 1, 0, 0},
      {"all grass", 3.0f, 4.0f, 5.0f, 0, 0, 1},
      {"one corner below", 0.6f, 2.0f, 2.5f, 1, 2, 0},
      {"through a corner", island::kSandLine, 0.6f, 2.5f, 1, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMeshBuilder mesh;
    mesh.AddVertex({0, 0, c.za}, up, {0, 0});
    mesh.AddVertex({2, 0, c.zb}, up, {1, 0});
    mesh.AddVertex({0, 2, c.zc}, up, {0, 1});
    const island::TGroundKinds kinds = island::CutGroundKinds(mesh, {{0, 1, 2}}, normalAt);
    EXPECT_EQ(kinds.Sand.size(), c.sand);
    EXPECT_EQ(kinds.Rock.size(), c.rock);
    EXPECT_EQ(kinds.Grass.size(), c.grass);
    for (const auto* list : {&kinds.Sand, &kinds.Grass, &kinds.Rock})
      for (const island::TTriangle& t : *list) {
        EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
        for (uint32_t v : t) {
          if (v > 2) {
            EXPECT_NEAR(mesh.Vertices()[v].Position.z, island::kSandLine, 1e-5f);
          }
        }
      }
  }
  // Two triangles on the edge 1-2, which crosses the line: one point for both.
  TMeshBuilder mesh;
  mesh.AddVertex({0, 0, 0.5f}, up, {});
  mesh.AddVertex({2, 0, 0.5f}, up, {});
  mesh.AddVertex({0, 2, 2.5f}, up, {});
  mesh.AddVertex({2, 2, 2.5f}, up, {});
  island::CutGroundKinds(mesh, {{0, 1, 2}, {1, 3, 2}}, normalAt);
  // The cut crosses edges 0-2, 1-2 and 1-3: three points, not four.
  EXPECT_EQ(mesh.VertexCount(), 4u + 3u);
}

}  // namespace
