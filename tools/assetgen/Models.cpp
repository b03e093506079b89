// The models of the island venue, the craft, its rider and the sky dome: KVB meshes with
// their model descriptions. Materials are the "Default" graphic class's "Diffuse" and
// "AlphaTested" object types; textures come from the texture module.
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Hulls.h"
#include "tools/assetgen/Island.h"
#include "tools/assetgen/ModelWriter.h"

namespace {

TGenMaterial Diffuse(const std::string& texture) {
  TGenMaterial m;
  m.Texture = texture;
  return m;
}

TGenMaterial AlphaTested(const std::string& texture) {
  TGenMaterial m = Diffuse(texture);
  m.ObjType = "AlphaTested";
  return m;
}

TVec3 GroundNormal(float x, float y) {
  const float e = 0.5f;
  TVec3 n{island::GroundHeight(x - e, y) - island::GroundHeight(x + e, y),
          island::GroundHeight(x, y - e) - island::GroundHeight(x, y + e), 2.0f * e};
  Vec3Normalize(n);
  return n;
}

// The island: a height-field grid cut into sand, grass and rock by each triangle's height and
// slope. A coarse copy of the grid serves the shadow depth pass alone (both levels are drawn,
// each in its own render cases).
void Terrain(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/island/terrain";
  TMeshBuilder& b = m.Mesh;
  const int n = island::kTerrainGrid;
  auto vertexAt = [&](int i, int j, float spacing, float half) {
    const float x = -half + float(i) * spacing, y = -half + float(j) * spacing;
    return b.AddVertex({x, y, island::GroundHeight(x, y)}, GroundNormal(x, y), {x / 8.0f, y / 8.0f});
  };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) vertexAt(i, j, island::kTerrainSpacing, island::kTerrainHalf);

  enum { kSand, kGrass, kRock };
  std::vector<std::array<uint32_t, 3>> lists[3];
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t a = uint32_t(i + j * n), c = a + 1, d = a + uint32_t(n), e = d + 1;
      for (const auto& t : {std::array<uint32_t, 3>{a, c, e}, std::array<uint32_t, 3>{a, e, d}}) {
        const auto& v = b.Vertices();
        const TVec3 p0 = v[t[0]].Position, p1 = v[t[1]].Position, p2 = v[t[2]].Position;
        TVec3 normal = Vec3Cross(p1 - p0, p2 - p0);
        Vec3Normalize(normal);
        const float z = (p0.z + p1.z + p2.z) / 3.0f;
        const int kind = z < 1.6f ? kSand : (normal.z < 0.86f || z > 10.5f ? kRock : kGrass);
        lists[kind].push_back(t);
      }
    }
  const char* names[3] = {"sand", "grass", "rock"};
  std::vector<std::string> cases = {"abovewater", "refraction", "reflection", "waterclip", "shadows"};
  for (int k = 0; k < 3; ++k) {
    b.BeginRange(names[k]);
    for (const auto& t : lists[k]) b.AddTriangle(t[0], t[1], t[2]);
    b.EndRange();
    TGenMaterial mat = Diffuse(std::string("textures\\") + names[k] + ".tga");
    mat.Cases = cases;
    m.Lods[0].push_back({names[k], "", mat});
  }

  const int coarse = (n - 1) / 4 + 1;
  const uint32_t first = b.VertexCount();
  for (int j = 0; j < coarse; ++j)
    for (int i = 0; i < coarse; ++i) vertexAt(i, j, island::kTerrainSpacing * 4.0f, island::kTerrainHalf);
  b.BeginRange("shadowcaster");
  for (int j = 0; j + 1 < coarse; ++j)
    for (int i = 0; i + 1 < coarse; ++i) {
      const uint32_t a = first + uint32_t(i + j * coarse), c = a + 1, d = a + uint32_t(coarse), e = d + 1;
      b.AddTriangle(a, c, e);
      b.AddTriangle(a, e, d);
    }
  b.EndRange();
  TGenMaterial shadow;
  shadow.Cases = {"depthmap"};
  m.Lods.push_back({{"shadowcaster", "", shadow}});
  WriteModel(out, m);
}

void SeaFloor(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/island/seafloor";
  TMeshBuilder& b = m.Mesh;
  const int n = 17;
  const float step = 2.0f * island::kSeaFloorHalf / float(n - 1);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float x = -island::kSeaFloorHalf + float(i) * step, y = -island::kSeaFloorHalf + float(j) * step;
      b.AddVertex({x, y, island::kSeaFloorZ}, Vec3ZAxis, {x / 16.0f, y / 16.0f});
    }
  b.BeginRange("seafloor");
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t a = uint32_t(i + j * n), c = a + 1, d = a + uint32_t(n), e = d + 1;
      b.AddTriangle(a, c, e);
      b.AddTriangle(a, e, d);
    }
  b.EndRange();
  TGenMaterial mat = Diffuse("textures\\sand.tga");
  mat.Cases = {"abovewater", "refraction", "waterclip"};
  m.Lods[0].push_back({"seafloor", "", mat});
  WriteModel(out, m);
}

// Deck and posts in the dock's frame: the land end at the origin, out along +x.
void Dock(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/dock/dock";
  TMeshBuilder& b = m.Mesh;
  const float half = island::kDockWidth * 0.5f, top = island::kDockDeckZ;
  b.BeginRange("deck");
  b.AddBox({0.0f, -half, top - 0.25f}, {island::kDockLength, half, top}, 2.0f);
  b.EndRange();
  b.BeginRange("posts");
  for (float x = 1.0f; x < island::kDockLength; x += 5.0f)
    for (float y : {-half + 0.2f, half - 0.2f}) b.AddBox({x - 0.15f, y - 0.15f, -5.0f}, {x + 0.15f, y + 0.15f, top - 0.25f}, 1.0f);
  b.EndRange();
  m.Lods[0] = {{"deck", "", Diffuse("textures\\wood.tga")}, {"posts", "", Diffuse("textures\\wood.tga")}};
  WriteModel(out, m);
}

void Buoy(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/buoy/buoy";
  TMeshBuilder& b = m.Mesh;
  b.BeginRange("body");
  b.AddPrism(BuoyOutline(), kBuoyBottomZ, kBuoyTopZ);
  b.AddBox({-0.05f, -0.05f, kBuoyTopZ}, {0.05f, 0.05f, kBuoyTopZ + 0.6f}, 0.5f);
  b.EndRange();
  m.Lods[0] = {{"body", "", Diffuse("textures\\buoy.tga")}};
  WriteModel(out, m);
}

// Two posts and a banner between them; passed along the gate's local +x.
void Gate(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/gate/gate";
  TMeshBuilder& b = m.Mesh;
  b.BeginRange("posts");
  for (float y : {-6.0f, 6.0f}) b.AddPrism(TMeshBuilder::RegularPolygon(8, 0.3f, 0.0f, y), -2.0f, 6.5f);
  b.EndRange();
  b.BeginRange("banner");
  b.AddQuad({0, -5.7f, 5.0f}, {0, 5.7f, 5.0f}, {0, 5.7f, 6.3f}, {0, -5.7f, 6.3f});
  b.EndRange();
  m.Lods[0] = {{"posts", "", Diffuse("textures\\wood.tga")}, {"banner", "", AlphaTested("textures\\banner.tga")}};
  WriteModel(out, m);
}

// A lumpy ball: a UV sphere whose radius varies with direction.
void Rock(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/props/rock";
  TMeshBuilder& b = m.Mesh;
  const int rings = 7, segments = 12;
  b.BeginRange("rock");
  const uint32_t first = b.VertexCount();
  for (int r = 0; r <= rings; ++r) {
    const double phi = std::numbers::pi * r / rings;
    for (int s = 0; s <= segments; ++s) {
      const double theta = 2.0 * std::numbers::pi * (s % segments) / segments;
      TVec3 dir{float(std::sin(phi) * std::cos(theta)), float(std::sin(phi) * std::sin(theta)), float(std::cos(phi))};
      const double radius = 2.2 + 0.35 * std::sin(3.0 * theta + 1.0) * std::sin(2.0 * phi) + 0.2 * std::cos(5.0 * theta);
      const TVec3 p{dir.x * float(radius * 1.2), dir.y * float(radius), dir.z * float(radius * 0.7)};
      b.AddVertex(p, dir, {float(s) / segments * 3.0f, float(r) / rings * 2.0f});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = first + uint32_t(r * (segments + 1) + s), c = a + 1, d = a + uint32_t(segments + 1), e = d + 1;
      b.AddTriangle(a, d, e);
      b.AddTriangle(a, e, c);
    }
  b.EndRange();
  m.Lods[0] = {{"rock", "", Diffuse("textures\\rock.tga")}};
  WriteModel(out, m);
}

void Palm(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/props/palm";
  TMeshBuilder& b = m.Mesh;
  const float height = 6.0f;
  b.BeginRange("trunk");
  b.AddPrism(TMeshBuilder::RegularPolygon(8, 0.22f), -0.5f, height, false);
  b.EndRange();
  b.BeginRange("leaves");
  for (int i = 0; i < 7; ++i) {
    const double a = 2.0 * std::numbers::pi * i / 7.0;
    const TVec3 d{float(std::cos(a)), float(std::sin(a)), 0.0f};
    const TVec3 side{-d.y * 0.6f, d.x * 0.6f, 0.0f};
    const TVec3 inner{0.0f, 0.0f, height}, outer = d * 3.6f + TVec3{0.0f, 0.0f, height - 1.1f};
    b.AddQuad(inner - side, outer - side, outer + side, inner + side);
  }
  b.EndRange();
  m.Lods[0] = {{"trunk", "", Diffuse("textures\\wood.tga")}, {"leaves", "", AlphaTested("textures\\palm_leaf.tga")}};
  WriteModel(out, m);
}

void Hut(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/props/hut";
  TMeshBuilder& b = m.Mesh;
  b.BeginRange("walls");
  b.AddBox({-2.0f, -2.0f, -0.5f}, {2.0f, 2.0f, 2.4f}, 2.0f);
  b.EndRange();
  b.BeginRange("roof");
  const TVec3 apex{0.0f, 0.0f, 4.2f};
  const TVec3 c[4] = {{-2.5f, -2.5f, 2.3f}, {2.5f, -2.5f, 2.3f}, {2.5f, 2.5f, 2.3f}, {-2.5f, 2.5f, 2.3f}};
  for (int i = 0; i < 4; ++i) {
    const TVec3 p = c[i], q = c[(i + 1) % 4];
    TVec3 n = Vec3Cross(q - p, apex - p);
    Vec3Normalize(n);
    b.AddTriangle(b.AddVertex(p, n, {0, 0}), b.AddVertex(q, n, {2, 0}), b.AddVertex(apex, n, {1, 1.5f}));
  }
  b.EndRange();
  m.Lods[0] = {{"walls", "", Diffuse("textures\\wood.tga")}, {"roof", "", Diffuse("textures\\thatch.tga")}};
  WriteModel(out, m);
}

// The craft: the hull on the top node (its skin is set by the program), the seat and the
// handlebar on nodes of their own so the rider and the steering can find them.
void Craft(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/craft/craft";
  TMeshBuilder& b = m.Mesh;
  b.BeginRange("hull");
  b.AddPrism(CraftOutline(), kCraftKeelZ, kCraftDeckZ);
  b.EndRange();
  b.BeginRange("seat");
  b.AddBox({-0.75f, -0.22f, kCraftDeckZ}, {0.25f, 0.22f, kCraftDeckZ + 0.2f}, 0.5f);
  b.EndRange();
  b.BeginRange("handlebar");
  b.AddBox({0.5f, -0.05f, kCraftDeckZ}, {0.6f, 0.05f, 0.8f}, 0.5f);
  b.AddBox({0.52f, -0.35f, 0.78f}, {0.62f, 0.35f, 0.84f}, 0.5f);
  b.EndRange();
  m.Nodes = {{"Seat", {-0.25f, 0.0f, kCraftDeckZ + 0.2f}, {}}, {"Handlebar", {0.57f, 0.0f, 0.81f}, {}}};
  TGenMaterial skin = Diffuse("textures\\craft\\craft_skin1.tga");
  skin.AutoLoad = false;
  m.Lods[0] = {{"hull", "", skin},
               {"seat", "Seat", Diffuse("textures\\craft\\craft_seat.tga")},
               {"handlebar", "Handlebar", Diffuse("textures\\craft\\craft_seat.tga")}};
  WriteModel(out, m);
}

// The rider: box limbs skinned to a bone tree (one bone per limb, full weight), in a standing
// bind pose with the pelvis 0.9 m above the model origin.
void Rider(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/rider/rider";
  m.VertexType = vtTangentSpaceMatrixT2BV3;
  struct TLimb {
    int Bone, Parent;
    TVec3 Mins, Maxs;  // bind-pose box in the model frame
  };
  const TLimb limbs[] = {
      {0, 0, {-0.12f, -0.17f, 0.85f}, {0.12f, 0.17f, 1.1f}},    // pelvis
      {1, 0, {-0.13f, -0.2f, 1.1f}, {0.13f, 0.2f, 1.55f}},      // spine
      {2, 1, {-0.11f, -0.1f, 1.58f}, {0.11f, 0.1f, 1.82f}},     // head
      {3, 1, {-0.05f, 0.2f, 1.44f}, {0.05f, 0.5f, 1.54f}},      // upper arm left
      {4, 3, {-0.045f, 0.5f, 1.445f}, {0.045f, 0.78f, 1.535f}}, // forearm left
      {5, 1, {-0.05f, -0.5f, 1.44f}, {0.05f, -0.2f, 1.54f}},    // upper arm right
      {6, 5, {-0.045f, -0.78f, 1.445f}, {0.045f, -0.5f, 1.535f}},
      {7, 0, {-0.07f, 0.03f, 0.45f}, {0.07f, 0.17f, 0.87f}},    // thigh left
      {8, 7, {-0.06f, 0.04f, 0.02f}, {0.06f, 0.16f, 0.45f}},    // shin left
      {9, 0, {-0.07f, -0.17f, 0.45f}, {0.07f, -0.03f, 0.87f}},
      {10, 9, {-0.06f, -0.16f, 0.02f}, {0.06f, -0.04f, 0.45f}},
  };
  TMeshBuilder& b = m.Mesh;
  b.BeginRange("body");
  for (const TLimb& l : limbs) {
    const uint32_t first = b.VertexCount();
    b.AddBox(l.Mins, l.Maxs, 0.5f);
    b.SetBones(first, l.Bone, l.Parent, 1.0f);
  }
  b.EndRange();
  // Bind pose: each bone relative to its parent (top-level bones to nothing).
  m.Bones = {{"Pelvis", 0, {0.0f, 0.0f, 0.9f},
              {{"Spine", 1, {0.0f, 0.0f, 0.2f},
                {{"Head", 2, {0.0f, 0.0f, 0.48f}, {}},
                 {"UpperArmL", 3, {0.0f, 0.2f, 0.39f}, {{"ForearmL", 4, {0.0f, 0.3f, 0.0f}, {}}}},
                 {"UpperArmR", 5, {0.0f, -0.2f, 0.39f}, {{"ForearmR", 6, {0.0f, -0.3f, 0.0f}, {}}}}}},
               {"ThighL", 7, {0.0f, 0.1f, -0.03f}, {{"ShinL", 8, {0.0f, 0.0f, -0.42f}, {}}}},
               {"ThighR", 9, {0.0f, -0.1f, -0.03f}, {{"ShinR", 10, {0.0f, 0.0f, -0.42f}, {}}}}}}};
  m.Lods[0] = {{"body", "", Diffuse("textures\\rider.tga")}};
  WriteModel(out, m);
}

// A hemisphere seen from inside, its texture running from the horizon (v 0) to the zenith.
void SkyDome(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/sky/skydome";
  TMeshBuilder& b = m.Mesh;
  const int rings = 12, segments = 24;
  const double radius = 450.0;
  b.BeginRange("dome");
  for (int r = 0; r <= rings; ++r) {
    const double elevation = 0.5 * std::numbers::pi * r / rings;
    for (int s = 0; s <= segments; ++s) {
      const double a = 2.0 * std::numbers::pi * (s % segments) / segments;
      const TVec3 dir{float(std::cos(elevation) * std::cos(a)), float(std::cos(elevation) * std::sin(a)),
                      float(std::sin(elevation))};
      b.AddVertex(dir * float(radius), -dir, {float(s) / segments, float(r) / rings});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = uint32_t(r * (segments + 1) + s), c = a + 1, d = a + uint32_t(segments + 1), e = d + 1;
      b.AddTriangle(a, e, c);
      b.AddTriangle(a, d, e);
    }
  b.EndRange();
  TGenMaterial mat = Diffuse("textures\\sky\\sky_dome.tga");
  mat.Cases = {"abovewater", "reflection"};
  m.Lods[0] = {{"dome", "", mat}};
  WriteModel(out, m);
}

}  // namespace

void GenerateModels(const TAssetOutput& out) {
  Terrain(out);
  SeaFloor(out);
  Dock(out);
  Buoy(out);
  Gate(out);
  Rock(out);
  Palm(out);
  Hut(out);
  Craft(out);
  Rider(out);
  SkyDome(out);
}
