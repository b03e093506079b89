/*
 * These functions keep no state between calls, so the renderers may call them in any order. The
 * projected grid runs through UpdateProjector once per frame. It strips the roll from the view,
 * places a projector above the wave slab and bounds the slab's visible part in the projector's
 * screen. The resulting ProjectorMatrix turns each grid vertex (u, v) from MakeGridVertices into a
 * world ray, which ProjectGridPoint and GridRayHitsLevel follow. Translations sit in row 3
 * (m[3][0..2]), and points pass through matrices with a divide by w.
 */
#include "engine/water/WaterMath.h"

#include <algorithm>
#include <cmath>

#include "core/SettingsReader.h"
#include "engine/render/EngineShaderParams.h"
#include "engine/scene/Camera.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

// ---- Grids --------------------------------------------------------------------------------

std::vector<float> MakeGridVertices(int sizeX, int sizeY) {
  std::vector<float> v;
  // Fewer than two columns or rows would divide by zero below, so such a grid comes back empty;
  // with sizeX = 3 the columns sit at u = 0, 0.5 and 1.
  if (sizeX < 2 || sizeY < 2) return v;
  v.reserve(static_cast<size_t>(sizeX) * sizeY * 4);
  for (int r = 0; r < sizeY; ++r)
    for (int c = 0; c < sizeX; ++c) {
      v.push_back(static_cast<float>(c) / static_cast<float>(sizeX - 1));
      v.push_back(static_cast<float>(r) / static_cast<float>(sizeY - 1));
      v.push_back(0.0f);
      v.push_back(1.0f);
    }
  return v;
}

std::vector<uint32_t> MakeGridStripIndices(int sizeX, int sizeY) {
  std::vector<uint32_t> out;
  if (sizeX < 2 || sizeY < 2) return out;
  out.reserve(static_cast<size_t>(GridStripIndexCount(sizeX, sizeY)));
  const auto at = [sizeX](int r, int c) { return static_cast<uint32_t>(r * sizeX + c); };
  // Trace for 3 x 3: 0 3 1 4 2 5, the turn 5 5 5, then the reversed pair 5 8 4 7 3 6, fifteen
  // indices as GridStripIndexCount(3, 3) = 12 + 3 gives; the last pair takes no turn.
  for (int r = 0; r < sizeY - 1; ++r) {
    const bool forward = (r % 2) == 0;
    for (int k = 0; k < sizeX; ++k) {
      const int c = forward ? k : sizeX - 1 - k;
      // The turn's three indices shift the strip's parity, which undoes the reversal of the
      // walk: every triangle keeps one winding.
      out.push_back(at(r, c));
      out.push_back(at(r + 1, c));
    }
    if (r < sizeY - 2) {
      // Turn: the last index once more, the next row pair's first index twice.
      out.push_back(out.back());
      // A forward pair ends at column X-1 and a backward one at column 0, where the next pair
      // starts, so next equals out.back() and the turn repeats one index three times.
      const uint32_t next = forward ? at(r + 1, sizeX - 1) : at(r + 1, 0);
      out.push_back(next);
      out.push_back(next);
    }
  }
  return out;
}

// ---- Quality settings ---------------------------------------------------------------------

TProjGridSettings TProjGridSettings::Read(const TIniFile& ini) {
  TProjGridSettings s;
  // A grid side below 2 has no cell to draw; the limits above are far past any card's means.
  const TSettingsReader r(ini, "TProjGridWater.Setup");
  s.SuppressShaderModel3 = r.Bool("ProjGridWater", "SuppressShaderModel3", false);
  // The quality keys below come from the section UseQuality names, so that name is read first; q
  // refers to the field of s.
  s.QualitySection = r.SectionName("ProjGridWater", "UseQuality", "ProjGridWater_Q1", true);
  const std::string& q = s.QualitySection;
  s.GridSizeX = r.Integer(q, "GridSizeX", 128, 2, 1024);
  s.GridSizeY = r.Integer(q, "GridSizeY", 128, 2, 1024);
  s.WavesAnisotropy = r.Integer(q, "WavesAnisotropy", 0, 0, 16);
  s.SuppressPrecision = r.Bool(q, "SuppressPrecision", false);
  s.ReflectionsEnabled = r.Bool(q, "ReflectionsEnabled", true);
  s.VertexTextureFetch = r.Bool(q, "VertexTextureFetch", true);
  s.NormalMapSize = r.Integer(q, "NormalMapSize", 512, 16, 4096);
  s.ReflectionMapSize = r.Integer(q, "ReflectionMapSize", 512, 16, 4096);
  s.RefractionMapSize = r.Integer(q, "RefractionMapSize", 512, 16, 4096);
  return s;
}

// ---- Projector ----------------------------------------------------------------------------

namespace {

bool IsNullOrNaN(const TVec3& v) {
  return Vec3IsNull(v) || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z);
}

TMat4 Inverse(TMat4 m) {
  Mat4Invert(m);
  return m;
}

TVec4 Transform(const TVec4& v, const TMat4& m) {
  TVec4 r;
  Vec4Transform(v, m, r);
  return r;
}

// Where the segment a-b crosses z = h, when its ends lie on different sides.
bool CrossesLevel(const TVec3& a, const TVec3& b, float h, TVec3& out) {
  const float da = a.z - h, db = b.z - h;
  // Equal signs mean no crossing, and an end exactly at h counts as above. Example: a.z = 3, b.z =
  // -1, h = 0 gives t = 3 / 4, three quarters of the way to b.
  if ((da < 0) == (db < 0)) return false;
  const float t = da / (da - db);
  if (!std::isfinite(t)) return false;
  out = Vec3Lerp(a, b, t);
  return true;
}

}  // namespace

TMat4 RemoveRoll(const TMat4& world) {
  TMat4 r = world;
  // Forward (row 1) crossed with world up is the horizontal right axis. Looking straight up or
  // down it is zero, the division yields NaN or infinity, and the check returns the matrix
  // unchanged.
  const TVec3 x = Vec3Cross(world.Row(1), Vec3ZAxis);
  const float length = Vec3Length(x);
  const TVec3 xn = Vec3Scale(x, 1.0f / length);
  if (IsNullOrNaN(xn) || IsNullOrNaN(x)) return r;
  r.SetRow(0, xn);
  // Row 1 stays; row 2 becomes the up axis perpendicular to the new right and forward axes, so no
  // roll remains.
  r.SetRow(2, Vec3Normalized(Vec3Cross(xn, world.Row(1))));
  return r;
}

std::array<TVec3, 8> FrustumCorners(const TMat4& viewProjection) {
  static constexpr float kCube[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const TMat4 inverse = Inverse(viewProjection);
  std::array<TVec3, 8> corners;
  for (size_t i = 0; i < 8; ++i) {
    const TVec4 p = Transform({kCube[i][0], kCube[i][1], kCube[i][2], 1.0f}, inverse);
    corners[i] = {p.x / p.w, p.y / p.w, p.z / p.w};
  }
  return corners;
}

TMat4 RollCover(const TMat4& world, const TMat4& noRoll, const TMat4& projection) {
  TMat4 cover = Mat4Identity;
  // The roll: the camera's right axis against the roll-free one, about the shared view axis.
  const float c = Vec3Dot(world.Row(0), noRoll.Row(0)), s = Vec3Dot(world.Row(0), noRoll.Row(2));
  // The screen's half-extents at unit distance (1 / the projection's scales).
  const float a = projection.m[0][0] != 0.0f ? 1.0f / std::fabs(projection.m[0][0]) : 0.0f;
  const float b = projection.m[1][1] != 0.0f ? 1.0f / std::fabs(projection.m[1][1]) : 0.0f;
  // The half-extents of the rolled screen's bounding box in the roll-free frame. With a = 1.333, b
  // = 1 and 45 degrees of roll, x = y = 1.65, giving scales 0.81 and 0.61.
  const float x = a * std::fabs(c) + b * std::fabs(s), y = a * std::fabs(s) + b * std::fabs(c);
  if (!(x > 0.0f && y > 0.0f && std::isfinite(x) && std::isfinite(y))) return cover;
  // Never narrower than the screen itself.
  cover.m[0][0] = std::min(1.0f, a / x);
  cover.m[1][1] = std::min(1.0f, b / y);
  return cover;
}

TProjectorResult UpdateProjector(const TProjectorView& view, const TProjectorLevels& levels) {
  TProjectorResult out;
  const TVec3 c = view.Position;
  const TMat4 r = RemoveRoll(view.World);
  out.NoRoll = r;
  out.ViewNoRoll = Mat4Multiply(Inverse(Mat4Multiply(CameraAxisSwap, r)), RollCover(view.World, r, view.Projection));

  const float a = view.FovY;
  const float d = view.Far / std::tan(a / 2.0f);
  const float s = static_cast<float>(SignSingle(Vec3Dot(r.Row(2), Vec3ZAxis)));
  const TVec3 xAxis = r.Row(0);
  TVec3 up = r.Row(1), down = r.Row(1);
  Vec3RotateAround(up, xAxis, s * (-a / 2.0f));
  Vec3RotateAround(down, xAxis, s * (a / 2.0f));
  TVec3 pa = c + up * d;
  const TVec3 pb = c + down * d;

  const TPlane base = PlaneFromPointNormal(TVec3{0, 0, levels.Level}, Vec3ZAxis);
  // When the top and bottom edge points straddle the level, the top one moves to where their line
  // meets it, if RayPlaneIntersect reports 1. When both are above, the top point drops onto the
  // level; otherwise pa stays.
  if ((pa.z > levels.Level) != (pb.z > levels.Level)) {
    TVec3 hit;
    if (RayPlaneIntersect(pa, pa - pb, base, &hit) == 1) pa = hit;
  } else if (pa.z > levels.Level) {
    pa.z = levels.Level;
  }

  // The projector looks from above the slab, so its rays always come down onto the water.
  TMat4 m = Mat4Identity;
  TVec3 y = Vec3Normalized(pa - c);
  Vec3RotateAround(y, xAxis, s * (a / 2.0f));
  const TVec3 x = Vec3Normalized(Vec3Cross(r.Row(2), y));
  m.SetRow(0, x);
  m.SetRow(1, y);
  m.SetRow(2, Vec3Cross(x, y));
  // At least 2 m above the highest wave: with MaxLevel 1 and the camera at z 0.5, the projector
  // sits at z 3.
  m.SetTranslation({c.x, c.y, std::max(c.z, levels.MaxLevel + 2.0f)});
  out.ProjectorWorld = m;
  // As the camera's own view: the axis swap turns the node frame into the GL eye frame.
  const TMat4 v = Mat4Multiply(Inverse(Mat4Multiply(CameraAxisSwap, m)), view.Projection);
  out.ProjectorViewProj = v;

  // The part of the camera's frustum between the lowest and the highest wave.
  const std::array<TVec3, 8> corners = FrustumCorners(view.ViewProjection);
  std::array<TVec3, 32> points;
  int count = 0;
  for (const auto& e : kFrustumEdges) {
    TVec3 hit;
    for (float h : {levels.MinLevel, levels.MaxLevel})
      if (CrossesLevel(corners[e[0]], corners[e[1]], h, hit)) points[static_cast<size_t>(count++)] = {hit.x, hit.y, levels.Level};
  }
  for (const TVec3& p : corners)
    if (p.z >= levels.MinLevel && p.z <= levels.MaxLevel) points[static_cast<size_t>(count++)] = {p.x, p.y, levels.Level};
  out.SlabPointCount = count;
  // With no frustum part inside the slab, Visible stays false and Range and ProjectorMatrix stay
  // the identity.
  if (count == 0) return out;

  float xmin = 1000, xmax = -1000, ymin = 1000, ymax = -1000;
  for (int i = 0; i < count; ++i) {
    const TVec4 p = Transform(Vec4FromVec3(points[static_cast<size_t>(i)], 1.0f), v);
    const float px = p.x / p.w, py = p.y / p.w;
    xmin = std::min(xmin, px);
    xmax = std::max(xmax, px);
    ymin = std::min(ymin, py);
    ymax = std::max(ymax, py);
  }
  // Maps grid u, v in [0, 1] onto the slab's bounds: with xmin = -0.8 and xmax = 1.2, u = 0 lands
  // on -0.8 and u = 1 on 1.2. ProjectorMatrix then carries that point to world space through
  // inverse(v).
  TMat4 range = Mat4Identity;
  range.m[0][0] = xmax - xmin;
  range.m[1][1] = ymax - ymin;
  range.m[3][0] = xmin;
  range.m[3][1] = ymin;
  out.Range = range;
  out.ProjectorMatrix = Mat4Multiply(range, Inverse(v));
  out.Visible = true;
  return out;
}

TVec3 ProjectGridPoint(const TMat4& projectorMatrix, float u, float v, float depth) {
  const TVec4 p = Transform({u, v, depth, 1.0f}, projectorMatrix);
  return {p.x / p.w, p.y / p.w, p.z / p.w};
}

bool GridRayHitsLevel(const TMat4& projectorMatrix, float u, float v, float level, TVec3& hit) {
  const TVec3 n = ProjectGridPoint(projectorMatrix, u, v, -1.0f);
  const TVec3 f = ProjectGridPoint(projectorMatrix, u, v, 1.0f);
  const float dz = f.z - n.z;
  // A zero or NaN dz fails. Example: near z 10, far z -90, level 0 gives t = 0.1; t is not limited
  // to [0, 1].
  if (!(std::fabs(dz) > 0.0f)) return false;
  hit = Vec3Lerp(n, f, (level - n.z) / dz);
  return std::isfinite(hit.x) && std::isfinite(hit.y);
}

// ---- Reflection ---------------------------------------------------------------------------

TMat4 MirrorCameraMatrix(const TMat4& cameraMatrix, float planeZ) {
  TMat4 m = cameraMatrix;
  // The z components of rows 1 and 2 change sign, reflecting those axes in the horizontal plane;
  // row 0 is rebuilt as the cross product of the new rows 2 and 1.
  m.m[1][2] = -m.m[1][2];
  m.m[2][2] = -m.m[2][2];
  TVec4 x{};
  Vec3CrossToVec4(m.Row(2), m.Row(1), x);
  m.SetRow(0, Vec3FromVec4(x));
  // The position mirrors at the plane: z 5 over planeZ 1 becomes -3.
  m.m[3][2] = 2.0f * planeZ - m.m[3][2];
  return m;
}

TMat4 MirroredView(const TMat4& cameraMatrix, float planeZ) { return Inverse(MirrorCameraMatrix(cameraMatrix, planeZ)); }

// ---- Refraction and water shadows ---------------------------------------------------------

std::array<TVec3, 8> WorldBoxCorners(const TVec3& boxMin, const TVec3& boxMax, const TMat4& world) {
  std::array<TVec3, 8> out;
  for (int i = 0; i < 8; ++i) {
    const TVec3 p{(i & 1) ? boxMax.x : boxMin.x, (i & 2) ? boxMax.y : boxMin.y, (i & 4) ? boxMax.z : boxMin.z};
    out[static_cast<size_t>(i)] = Vec3TransformPoint(p, world);
  }
  return out;
}

bool ReachesBelowWater(const TVec3& sphereCentre, float radius, const TVec3& boxMin, const TVec3& boxMax,
                       const TMat4& world, float level) {
  // The sphere test needs no transforms and comes first: centre z 3, radius 2, level 0 leaves the
  // lowest point at 1, so no corner is computed.
  if (!(sphereCentre.z - radius < level)) return false;
  for (const TVec3& p : WorldBoxCorners(boxMin, boxMax, world))
    if (p.z < level) return true;
  return false;
}

TShadowRect ShadowRectangle(const std::array<TVec3, 8>& corners, const TVec3& sun, float planeLevel) {
  TShadowRect rect;
  if (SunOnHorizon(sun)) return rect;
  const TMat4 s = WaterShadowProjection(sun, planeLevel);
  rect.MinX = rect.MinY = 1e30f;
  rect.MaxX = rect.MaxY = -1e30f;
  for (TVec3 p : corners) {
    if (p.z < planeLevel) p.z = planeLevel;
    const TVec4 q = Transform(Vec4FromVec3(p, 1.0f), s);
    const float x = q.x / q.w, y = q.y / q.w;
    // One corner sent to infinity invalidates the whole rectangle.
    if (!std::isfinite(x) || !std::isfinite(y)) return TShadowRect{};
    rect.MinX = std::min(rect.MinX, x);
    rect.MaxX = std::max(rect.MaxX, x);
    rect.MinY = std::min(rect.MinY, y);
    rect.MaxY = std::max(rect.MaxY, y);
  }
  rect.Valid = true;
  return rect;
}

// ---- Simple water -------------------------------------------------------------------------

std::vector<uint8_t> SimpleWaterNormalMap(const std::vector<float>& frame, int size) {
  std::vector<uint8_t> out;
  if (size < 1 || frame.size() < static_cast<size_t>(size) * size) return out;
  out.resize(static_cast<size_t>(size) * size * 3);
  const auto h = [&](int x, int y) {
    x = (x + size) % size;
    y = (y + size) % size;
    return frame[static_cast<size_t>(x + y * size)];
  };
  // Maps [-1, 1] to bytes: -1 gives 0, 0 gives 128 (127.5 rounded away from zero), 1 gives 255.
  const auto toByte = [](float c) { return static_cast<uint8_t>(std::lround(FloatClamp((c + 1.0f) * 127.5f, 0, 255))); };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Neighbours wrap, so x = -1 reads column size - 1 and the map tiles. The differences span
      // 0.5 in x or y with heights as z, so a flat frame gives a straight-up normal.
      const TVec3 l{-0.25f, 0, h(x - 1, y)}, r{0.25f, 0, h(x + 1, y)};
      const TVec3 d{0, -0.25f, h(x, y - 1)}, u{0, 0.25f, h(x, y + 1)};
      const TVec3 n = Vec3Normalized(Vec3Cross(Vec3Normalized(r - l), Vec3Normalized(u - d)));
      uint8_t* p = &out[static_cast<size_t>(x + y * size) * 3];
      p[0] = toByte(n.x);
      p[1] = toByte(n.y);
      p[2] = toByte(n.z);
    }
  return out;
}

std::vector<int> SimpleWaterNormalMapFrames(int frameCount) {
  std::vector<int> frames;
  if (frameCount < 1) return frames;
  const int count = SimpleWaterNormalMapCount(frameCount);
  // Maps are spaced evenly through the loop: 32 frames give 8 maps from frames 0, 4, ..., 28, and
  // 3 frames give one map from frame 0.
  const int step = frameCount / count;
  int k = 0;
  for (int i = 0; i < count; ++i) {
    frames.push_back(k);
    k = (k + step) % frameCount;
  }
  return frames;
}

void SimpleWaterMapPair(float phase, int count, int& first, int& second) {
  if (count < 1 || !std::isfinite(phase)) {
    first = second = 0;
    return;
  }
  const auto wrap = [count](double v) {
    // fmod keeps the sign of its argument, so a negative index gets count added: phase -0.5 with
    // count 4 gives first 3 and second 0.
    int i = static_cast<int>(std::fmod(v, static_cast<double>(count)));
    return i < 0 ? i + count : i;
  };
  first = wrap(std::floor(phase));
  second = wrap(std::ceil(phase));
}

float AdvanceNormalMapPhase(float phase, double frameTime, float speed, int count) {
  if (!std::isfinite(frameTime)) return phase;
  float p = static_cast<float>(phase + frameTime * speed);
  // Unlike TWaterBase::Animate, a negative result restarts at 0 instead of wrapping. Example: 3.9
  // plus 0.3 with count 4 gives 4.2, whose whole part reaches the count, leaving about 0.2.
  if (!std::isfinite(p) || p < 0.0f) return 0.0f;
  if (std::floor(p) >= count) p = FracSingle(p);
  return p;
}
