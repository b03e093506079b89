// The models of the island venue, the craft, its rider and the sky dome: KVB meshes with
// their model descriptions. Materials are the "Default" graphic class's "Diffuse" and
// "AlphaTested" object types; textures come from the texture module.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/GroundKinds.h"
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

// A vertex of the sea floor: its texture runs by depth (island::SeabedU) across and along y.
TGenVertex SeabedVertex(const TVec3& position, const TVec3& normal) {
  TGenVertex v;
  v.Position = position;
  v.Normal = normal;
  v.Tex = {island::SeabedU(position.z), position.y / 12.0f};
  return v;
}

// The island: a height-field grid cut into sand, grass and rock along the lines where the
// height and slope change the surface (GroundKinds.h), and the sea floor below the beach, with
// vertices of its own for its texture by depth. A coarse copy of the grid serves the shadow
// depth pass alone (both levels are drawn, each in its own render cases).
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

  std::vector<island::TTriangle> grid;
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const uint32_t a = uint32_t(i + j * n), c = a + 1, d = a + uint32_t(n), e = d + 1;
      grid.push_back({a, c, e});
      grid.push_back({a, e, d});
    }
  const island::TGroundKinds kinds = island::CutGroundKinds(b, grid, GroundNormal);
  // Whatever lies wholly below the seabed line takes the sea floor's texture by depth.
  std::vector<island::TTriangle> lists[4];
  std::vector<uint32_t> seabedVertex(b.VertexCount(), UINT32_MAX);
  const std::vector<island::TTriangle>* cut[3] = {&kinds.Sand, &kinds.Grass, &kinds.Rock};
  for (int k = 0; k < 3; ++k)
    for (island::TTriangle t : *cut[k]) {
      const float top = std::max({b.Vertices()[t[0]].Position.z, b.Vertices()[t[1]].Position.z,
                                  b.Vertices()[t[2]].Position.z});
      if (top >= island::kSeabedTop) {
        lists[k].push_back(t);
        continue;
      }
      for (uint32_t& v : t) {
        if (seabedVertex[v] == UINT32_MAX) {
          const TGenVertex& from = b.Vertices()[v];
          seabedVertex[v] = b.AddVertex(SeabedVertex(from.Position, from.Normal));
        }
        v = seabedVertex[v];
      }
      lists[3].push_back(t);
    }
  const char* names[4] = {"sand", "grass", "rock", "seabed"};
  std::vector<std::string> cases = {"abovewater", "refraction", "reflection", "waterclip", "shadows"};
  for (int k = 0; k < 4; ++k) {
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

// Grid lines of the sea floor across its width: every 16 m over the terrain and close outside
// it, where the floor still bends, ever wider out where it lies nearly flat.
std::vector<float> SeaFloorLines() {
  std::vector<float> half;
  for (float x = 0.0f; x < island::kSeaFloorHalf; x += std::max(16.0f, x * 0.125f)) half.push_back(x);
  half.push_back(island::kSeaFloorHalf);
  std::vector<float> lines;
  for (auto it = half.rbegin(); it + 1 != half.rend(); ++it) lines.push_back(-*it);
  lines.insert(lines.end(), half.begin(), half.end());
  return lines;
}

// The sea floor round the terrain, out past what any camera sees, on the island's own height
// function; under the terrain's edge it tucks half a metre below it, and the middle is left
// open. Its texture runs by depth like the terrain's sea floor.
void SeaFloor(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/island/seafloor";
  TMeshBuilder& b = m.Mesh;
  const std::vector<float> lines = SeaFloorLines();
  const int n = int(lines.size());
  const float inner = island::kTerrainHalf;
  auto under = [inner](float x, float y) { return std::fabs(x) < inner && std::fabs(y) < inner; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float x = lines[size_t(i)], y = lines[size_t(j)];
      const float z = island::GroundHeight(x, y) - (under(x, y) ? 0.5f : 0.0f);
      b.AddVertex(SeabedVertex({x, y, z}, Vec3ZAxis));
    }
  b.BeginRange("seafloor");
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      // A cell wholly under the terrain is never seen.
      if (under(lines[size_t(i)], lines[size_t(j)]) && under(lines[size_t(i + 1)], lines[size_t(j + 1)])) continue;
      const uint32_t a = uint32_t(i + j * n), c = a + 1, d = a + uint32_t(n), e = d + 1;
      b.AddTriangle(a, c, e);
      b.AddTriangle(a, e, d);
    }
  b.EndRange();
  TGenMaterial mat = Diffuse("textures\\seabed.tga");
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

// The craft: the hull on the top node (its skin is set by the program, diffuse and
// normal-and-specular maps), the parts the rider and the steering move on nodes of their own:
// the handlebars turn about their post and carry the handles; seat and footrests are where
// the rider's bottom and feet go.
void Craft(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "models/craft/craft";
  TMeshBuilder& b = m.Mesh;
  b.BeginRange("hull");
  b.AddPrism(CraftOutline(), kCraftKeelZ, kCraftDeckZ);
  b.EndRange();
  // Parts on nodes are built in their node's frame.
  const TVec3 pivot = kCraftHandlebarPivot, jet{-1.44f, 0.0f, -0.1f};
  b.BeginRange("seat");
  b.AddBox(TVec3{-0.75f, -0.22f, kCraftDeckZ} - kCraftSeat, TVec3{0.25f, 0.22f, kCraftSeat.z - 0.05f} - kCraftSeat, 0.5f);
  b.EndRange();
  b.BeginRange("handlebar");
  b.AddBox(TVec3{0.5f, -0.05f, kCraftDeckZ} - pivot, TVec3{0.6f, 0.05f, 0.8f} - pivot, 0.5f);
  b.AddBox(TVec3{0.52f, -0.35f, 0.78f} - pivot, TVec3{0.62f, 0.35f, 0.84f} - pivot, 0.5f);
  b.EndRange();
  b.BeginRange("jet");
  b.AddBox(TVec3{-1.5f, -0.08f, -0.18f} - jet, TVec3{-1.38f, 0.08f, -0.02f} - jet, 0.5f);
  b.EndRange();
  m.Nodes = {{"tmhandlebars", pivot,
              {{"tmlhandle", kCraftLeftHandle - pivot, {}}, {"tmrhandle", MirrorY(kCraftLeftHandle) - pivot, {}}}},
             {"tmseat", kCraftSeat, {}},
             {"tmlfoot", kCraftLeftFoot, {}},
             {"tmrfoot", MirrorY(kCraftLeftFoot), {}},
             {"tmjet", jet, {}}};
  TGenMaterial skin = Diffuse("textures\\craft\\craft_coral.tga");
  skin.NormalTexture = "textures\\craft\\craft_coral_ns.tga";
  skin.AutoLoad = false;
  m.Lods[0] = {{"hull", "", skin},
               {"seat", "tmseat", Diffuse("textures\\craft\\craft_seat.tga")},
               {"handlebar", "tmhandlebars", Diffuse("textures\\craft\\craft_seat.tga")},
               {"jet", "tmjet", Diffuse("textures\\craft\\craft_seat.tga")}};
  WriteModel(out, m);
}

// Rows X, Y, Z of a frame.
struct TFrame {
  TVec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
};

// A frame whose X axis runs along Along, with Z the given side normal.
TFrame FrameAlong(const TVec3& Along, const TVec3& Normal) {
  TFrame f;
  f.X = Vec3Normalized(Along);
  f.Z = Vec3Normalized(Normal - f.X * Vec3Dot(Normal, f.X));
  f.Y = Vec3Cross(f.Z, f.X);
  return f;
}

// The axis and angle (degrees) the model reader turns into the rotation whose rows are F.
void AxisAngle(const TFrame& F, TVec3& Axis, float& Degrees) {
  const float r[3][3] = {{F.X.x, F.X.y, F.X.z}, {F.Y.x, F.Y.y, F.Y.z}, {F.Z.x, F.Z.y, F.Z.z}};
  const float trace = r[0][0] + r[1][1] + r[2][2];
  float w, x, y, z;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    w = s / 4.0f, x = (r[2][1] - r[1][2]) / s, y = (r[0][2] - r[2][0]) / s, z = (r[1][0] - r[0][1]) / s;
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    const float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
    w = (r[2][1] - r[1][2]) / s, x = s / 4.0f, y = (r[0][1] + r[1][0]) / s, z = (r[0][2] + r[2][0]) / s;
  } else if (r[1][1] > r[2][2]) {
    const float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
    w = (r[0][2] - r[2][0]) / s, x = (r[0][1] + r[1][0]) / s, y = s / 4.0f, z = (r[1][2] + r[2][1]) / s;
  } else {
    const float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
    w = (r[1][0] - r[0][1]) / s, x = (r[0][2] + r[2][0]) / s, y = (r[1][2] + r[2][1]) / s, z = s / 4.0f;
  }
  const TVec3 v{x, y, z};
  const float len = Vec3Length(v);
  if (len < 1e-6f) {
    Axis = {};
    Degrees = 0.0f;
    return;
  }
  Axis = v * (1.0f / len);
  Degrees = float(2.0 * std::atan2(double(len), double(w)) * 180.0 / std::numbers::pi);
}

// The middle joint of a two-bone chain from Root to End bent toward Bend.
TVec3 MiddleJoint(const TVec3& Root, const TVec3& End, float RootLength, float EndLength, const TVec3& Bend) {
  const TVec3 axis = Vec3Normalized(End - Root);
  const float d = Vec3Distance(Root, End);
  const float x = (d * d + RootLength * RootLength - EndLength * EndLength) / (2.0f * d);
  const float h = std::sqrt(std::max(0.0f, RootLength * RootLength - x * x));
  const TVec3 side = Vec3Normalized(Bend - axis * Vec3Dot(Bend, axis));
  return Root + axis * x + side * h;
}

// A square beam from P to Q skinned to one bone.
void AddBeam(TMeshBuilder& b, const TVec3& P, const TVec3& Q, float HalfWidth, int Bone) {
  const TVec3 d = Vec3Normalized(Q - P);
  const TVec3 a = Vec3Normalized(Vec3Cross(d, std::fabs(d.z) < 0.9f ? Vec3ZAxis : TVec3{1, 0, 0}));
  const TVec3 c = Vec3Cross(d, a);
  auto at = [&](const TVec3& end, float sa, float sc) { return end + a * (sa * HalfWidth) + c * (sc * HalfWidth); };
  const uint32_t first = b.VertexCount();
  b.AddQuad(at(Q, -1, -1), at(Q, 1, -1), at(Q, 1, 1), at(Q, -1, 1));
  b.AddQuad(at(P, -1, 1), at(P, 1, 1), at(P, 1, -1), at(P, -1, -1));
  b.AddQuad(at(P, 1, -1), at(P, 1, 1), at(Q, 1, 1), at(Q, 1, -1));
  b.AddQuad(at(Q, -1, -1), at(Q, -1, 1), at(P, -1, 1), at(P, -1, -1));
  b.AddQuad(at(P, -1, 1), at(Q, -1, 1), at(Q, 1, 1), at(P, 1, 1));
  b.AddQuad(at(P, 1, -1), at(Q, 1, -1), at(Q, -1, -1), at(P, -1, -1));
  b.SetBones(first, Bone, Bone, 1.0f);
}

// The rider ("passenger9"), built seated on the craft: the model's frame is the craft's, the
// wrists on the handles, the ankles on the footrests and the bottom on the seat, with pose
// markers at those joints. Limb bones point their X axis along the limb (the figure orients
// them so); spine bones have X up the back and Z to the rider's right, so a turn about Z leans
// forward.
void Rider(const TAssetOutput& out) {
  TGenModel m;
  m.Path = "passenger9";
  m.VertexType = vtTangentSpaceMatrixT2BV3;
  enum { Bottom, Back, Neck, LShoulder, RShoulder, LElbow, RElbow, LWrist, RWrist, LHip, RHip, LKnee, RKnee, LAnkle, RAnkle, Count };
  struct TJoint {
    const char* Name;
    int Parent;
    TVec3 Position;
    TFrame Frame;
  };
  const TVec3 bottom = kCraftSeat, lWrist = kCraftLeftHandle, lAnkle = kCraftLeftFoot;
  const TVec3 lShoulder{-0.2f, 0.2f, 1.1f}, lHip{-0.25f, 0.12f, 0.6f};
  const float upperArm = 0.45f, forearm = 0.45f, thigh = 0.4f, shin = 0.4f;
  const TVec3 lElbow = MiddleJoint(lShoulder, lWrist, upperArm, forearm, {0.0f, 1.0f, -0.6f});
  const TVec3 lKnee = MiddleJoint(lHip, lAnkle, thigh, shin, {0.3f, 0.3f, 1.0f});
  TFrame spine;
  spine.X = {0, 0, 1};
  spine.Y = {-1, 0, 0};
  spine.Z = {0, -1, 0};
  const TVec3 armNormal = Vec3Cross(lElbow - lShoulder, lWrist - lElbow);
  // The knee's bend side across the hip-ankle line, and the normal of the leg's plane that
  // makes the figure bend the knee that way (its ankle Z axis).
  const TVec3 hipFromAnkle = Vec3Normalized(lHip - lAnkle);
  TVec3 bend = lKnee - lAnkle;
  bend = Vec3Normalized(bend - hipFromAnkle * Vec3Dot(bend, hipFromAnkle));
  const TVec3 legNormal = Vec3Cross(bend, hipFromAnkle);
  TJoint j[Count] = {
      {"bottom", -1, bottom, spine},
      {"back", Bottom, {-0.26f, 0.0f, 0.9f}, spine},
      {"neck", Back, {-0.2f, 0.0f, 1.18f}, spine},
      {"lshoulder", Back, lShoulder, FrameAlong(lElbow - lShoulder, armNormal)},
      {"rshoulder", Back, MirrorY(lShoulder), {}},
      {"lelbow", -1, lElbow, FrameAlong(lWrist - lElbow, armNormal)},
      {"relbow", -1, MirrorY(lElbow), {}},
      {"lwrist", -1, lWrist, {}},
      {"rwrist", -1, MirrorY(lWrist), {}},
      {"lhip", Bottom, lHip, FrameAlong(lKnee - lHip, legNormal)},
      {"rhip", Bottom, MirrorY(lHip), {}},
      {"lknee", -1, lKnee, {}},
      {"rknee", -1, MirrorY(lKnee), {}},
      {"lankle", -1, lAnkle, FrameAlong(lKnee - lAnkle, legNormal)},
      {"rankle", -1, MirrorY(lAnkle), {}},
  };
  // Right limbs: the left ones mirrored, their side normal turned the other way.
  for (int left : {LShoulder, LElbow, LHip, LAnkle}) {
    const TFrame& f = j[left].Frame;
    j[left + 1].Frame = FrameAlong(MirrorY(f.X), -MirrorY(f.Z));
  }

  TMeshBuilder& b = m.Mesh;
  b.BeginRange("body");
  const TVec3 up{0, 0, 1};
  AddBeam(b, bottom - up * 0.08f, j[Back].Position, 0.15f, Bottom);
  AddBeam(b, j[Back].Position, j[Neck].Position - up * 0.02f, 0.16f, Back);
  AddBeam(b, j[Neck].Position + up * 0.03f, j[Neck].Position + up * 0.3f, 0.1f, Neck);
  for (int side = 0; side < 2; ++side) {
    AddBeam(b, j[LShoulder + side].Position, j[LElbow + side].Position, 0.05f, LShoulder + side);
    AddBeam(b, j[LElbow + side].Position, j[LWrist + side].Position, 0.045f, LElbow + side);
    AddBeam(b, j[LWrist + side].Position - TVec3{0.04f, 0, 0}, j[LWrist + side].Position + TVec3{0.06f, 0, 0}, 0.05f,
            LWrist + side);
    AddBeam(b, j[LHip + side].Position, j[LKnee + side].Position, 0.07f, LHip + side);
    AddBeam(b, j[LKnee + side].Position - up * 0.05f, j[LKnee + side].Position + up * 0.05f, 0.075f, LKnee + side);
    AddBeam(b, j[LAnkle + side].Position, j[LKnee + side].Position, 0.06f, LAnkle + side);
  }
  b.EndRange();

  // The bone tree: each bone relative to its parent's frame.
  std::vector<TGenBone> bones(Count);
  for (int i = 0; i < Count; ++i) {
    const TJoint& joint = j[i];
    TGenBone& bone = bones[size_t(i)];
    bone.Name = joint.Name;
    bone.ID = i;
    TFrame relative = joint.Frame;
    bone.Translation = joint.Position;
    if (joint.Parent >= 0) {
      const TJoint& parent = j[joint.Parent];
      const TVec3 offset = joint.Position - parent.Position;
      bone.Translation = {Vec3Dot(offset, parent.Frame.X), Vec3Dot(offset, parent.Frame.Y), Vec3Dot(offset, parent.Frame.Z)};
      for (TVec3* row : {&relative.X, &relative.Y, &relative.Z})
        *row = {Vec3Dot(*row, parent.Frame.X), Vec3Dot(*row, parent.Frame.Y), Vec3Dot(*row, parent.Frame.Z)};
    }
    AxisAngle(relative, bone.Axis, bone.AngleDegrees);
  }
  // Children join their parents deepest first, so each is complete when it is copied in.
  for (int i = Count - 1; i >= 0; --i)
    if (j[i].Parent >= 0) bones[size_t(j[i].Parent)].Children.insert(bones[size_t(j[i].Parent)].Children.begin(), bones[size_t(i)]);
  for (int i = 0; i < Count; ++i)
    if (j[i].Parent < 0) m.Bones.push_back(bones[size_t(i)]);

  m.Nodes = {{"plhand", lWrist, {}}, {"prhand", MirrorY(lWrist), {}}, {"pseat", bottom, {}},
             {"plfoot", lAnkle, {}}, {"prfoot", MirrorY(lAnkle), {}}};
  TGenMaterial skin = Diffuse("textures\\rider.tga");
  skin.ObjType = "Skinned";
  skin.Cases = {"abovewater"};
  m.Lods[0] = {{"body", "", skin}};
  WriteModel(out, m);
}

// A hemisphere seen from inside, its texture running from the horizon (v 0) to the zenith.
void SkyDome(const TAssetOutput& out, size_t sky) {
  TGenModel m;
  m.Path = std::string("models/sky/skydome") + (sky == 0 ? "" : std::string("_") + kSkyNames[sky]);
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
  TGenMaterial mat = Diffuse("textures\\sky\\" + SkyTextureStem(sky) + "dome.tga");
  mat.ObjType = "Sky";  // unlit: the sun must not shade the sky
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
  for (size_t k = 0; k < std::size(kSkyNames); ++k) SkyDome(out, k);
}
