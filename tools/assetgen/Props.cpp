// The models of the prop library's game objects: the jump ramp, the obstacles and floating
// objects (barrel, crate, ball), the boat icon, and the marker that nav points and start points
// carry so the editor can see and pick them (the game keeps it hidden). Each model matches its
// prop's collision shape in data/data/props.
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <numbers>

#include "engine/math/Matrix.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Hulls.h"
#include "tools/assetgen/ModelWriter.h"

namespace {

// A closed solid of eight corners: c[0..3] the bottom face and c[4..7] the top face, both
// anticlockwise seen from above, c[i + 4] above c[i].
void AddPropHexahedron(TMeshBuilder& b, const TVec3 (&c)[8]) {
  b.AddQuad(c[4], c[5], c[6], c[7]);  // top
  b.AddQuad(c[0], c[3], c[2], c[1]);  // bottom
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    b.AddQuad(c[i], c[j], c[j + 4], c[i + 4]);
  }
}

// A UV sphere of radius r around centre.
void AddPropSphere(TMeshBuilder& b, const TVec3& centre, float r, int rings, int segments) {
  const uint32_t first = b.VertexCount();
  for (int ring = 0; ring <= rings; ++ring) {
    const double phi = std::numbers::pi * ring / rings;
    for (int s = 0; s <= segments; ++s) {
      const double theta = 2.0 * std::numbers::pi * (s % segments) / segments;
      const TVec3 dir{float(std::sin(phi) * std::cos(theta)), float(std::sin(phi) * std::sin(theta)), float(std::cos(phi))};
      b.AddVertex(centre + dir * r, dir, {float(s) / float(segments), float(ring) / float(rings)});
    }
  }
  for (int ring = 0; ring < rings; ++ring)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = first + uint32_t(ring * (segments + 1) + s), c = a + 1, d = a + uint32_t(segments + 1), e = d + 1;
      b.AddTriangle(a, d, e);
      b.AddTriangle(a, e, c);
    }
}

// One prop model: a single range named after the file, in one material.
void WritePropModel(const TAssetOutput& out, const std::string& name, const std::string& texture,
               const std::function<void(TMeshBuilder&)>& build) {
  TGenModel m;
  m.Path = "models/props/" + name;
  m.Mesh.BeginRange(name);
  build(m.Mesh);
  m.Mesh.EndRange();
  TGenMaterial material;
  material.Texture = texture;
  m.Lods[0] = {{name, "", material}};
  WriteModel(out, m);
}

// The jump: the slab of jump_ramp.coll (8 x 4 x 0.3 m around (0, 0, 0.4), turned 12 degrees
// about y as the collision reader turns it) on a wedge that reaches below the water line.
void RampPropModel(TMeshBuilder& b) {
  TMat4 slab = Mat4CreateRotation(TVec3{0, 1, 0}, -12.0f * std::numbers::pi_v<float> / 180.0f);
  slab.SetTranslation({0.0f, 0.0f, 0.4f});
  const float hx = 4.0f, hy = 2.0f, hz = 0.15f, floor = -0.6f;
  TVec3 top[4];
  const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  for (int i = 0; i < 4; ++i) top[i] = Vec3TransformPoint(TVec3{corners[i][0], corners[i][1], hz}, slab);
  const TVec3 c[8] = {{top[0].x, top[0].y, floor}, {top[1].x, top[1].y, floor}, {top[2].x, top[2].y, floor},
                      {top[3].x, top[3].y, floor}, top[0], top[1], top[2], top[3]};
  AddPropHexahedron(b, c);
}

// A small dinghy where a decorative craft is meant to lie: the jet ski's outline, smaller.
void BoatIconPropModel(TMeshBuilder& b) {
  std::vector<TVec2> outline = CraftOutline();
  for (TVec2& p : outline) p = {p.x * 0.8f, p.y * 0.8f};
  b.AddPrism(outline, -0.2f, 0.3f);
}

// The marker of a course point: a post 2 m high with a pennant pointing along +y, the way the
// point faces (its lanes lie along that axis).
void MarkerPropModel(TMeshBuilder& b) {
  b.AddBox({-0.06f, -0.06f, -0.3f}, {0.06f, 0.06f, 2.0f}, 1.0f);
  const TVec3 c[8] = {{-0.03f, 0.06f, 1.4f}, {0.03f, 0.06f, 1.4f},  {0.03f, 0.9f, 1.65f}, {-0.03f, 0.9f, 1.65f},
                      {-0.03f, 0.06f, 1.95f}, {0.03f, 0.06f, 1.95f}, {0.03f, 0.9f, 1.7f},  {-0.03f, 0.9f, 1.7f}};
  AddPropHexahedron(b, c);
}

}  // namespace

void GenerateProps(const TAssetOutput& out) {
  WritePropModel(out, "ramp", "textures\\wood.tga", RampPropModel);
  // The barrel: an upright octagonal drum in the 0.6 x 0.6 x 0.9 m box of barrel.coll.
  WritePropModel(out, "barrel", "textures\\buoy.tga",
            [](TMeshBuilder& b) { b.AddPrism(TMeshBuilder::RegularPolygon(8, 0.3f), -0.45f, 0.45f); });
  // The crate: the 1 m cube of crate.coll.
  WritePropModel(out, "crate", "textures\\wood.tga", [](TMeshBuilder& b) { b.AddBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}); });
  // The ball: the 0.45 m sphere of ball.coll.
  WritePropModel(out, "ball", "textures\\buoy.tga", [](TMeshBuilder& b) { AddPropSphere(b, {0, 0, 0}, 0.45f, 8, 12); });
  WritePropModel(out, "boaticon", "textures\\wood.tga", BoatIconPropModel);
  WritePropModel(out, "marker", "textures\\buoy.tga", MarkerPropModel);
}
