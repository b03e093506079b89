#include "engine/water/BoatWake.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/FileServices.h"
#include "engine/render/ShaderProgram.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TimeManager.h"
#include "engine/water/WaterBase.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

namespace {

constexpr float kMinSubmerged = 0.001f;

bool HasCurrentGL() { return SDL_GL_GetCurrentContext() != nullptr; }

float WaterLevel() {
  const TWaterBase* water = CurrentWater();
  return water ? water->Level : 0.0f;
}

// Normalised wave height (0.5 is the level); calm water without a water.
float NormalizedWave(const TVec3& p) {
  const TWaterBase* water = CurrentWater();
  return water ? water->GetWaveHeight(p, true) : 0.5f;
}

// Shader files are named as the water's are: through the search paths, then below "shaders".
std::string ResolveShaderFile(const std::string& name) {
  TFileServices* fs = FileServices();
  if (!fs) return name;
  try {
    return fs->FindFile(name);
  } catch (const Exception&) {
  }
  return fs->FindFile("shaders\\" + name);
}

std::unique_ptr<TShaderProgramObject> LoadProgram(const char* vs, const char* fs) {
  auto program = std::make_unique<TShaderProgramObject>();
  program->Build(ResolveShaderFile(vs), ResolveShaderFile(fs), true);
  return program;
}

// The list of wakes and the two programs that live as long as it has members.
struct TWakeList {
  std::vector<TBoatWake*> Wakes;
  std::unique_ptr<TShaderProgramObject> TrailProgram;
  std::unique_ptr<TShaderProgramObject> FoamMaskProgram;  // loaded with the list; nothing draws with it
};
std::unique_ptr<TWakeList> gWakes;

void JoinWakeList(TBoatWake* wake) {
  if (!gWakes) {
    auto list = std::make_unique<TWakeList>();
    if (HasCurrentGL()) {
      list->TrailProgram = LoadProgram("water\\WaterTrail.vs", "water\\WaterTrail.fs");
      {
        TShaderProgramUse use(*list->TrailProgram);
        list->TrailProgram->SetUniform("Texture", 0);
      }
      list->FoamMaskProgram = LoadProgram("water\\FoamMask.vs", "water\\FoamMask.fs");
    }
    gWakes = std::move(list);
  }
  gWakes->Wakes.push_back(wake);
}

void LeaveWakeList(TBoatWake* wake) {
  if (!gWakes) return;
  std::erase(gWakes->Wakes, wake);
  if (gWakes->Wakes.empty()) gWakes.reset();
}

// Whether the line through the newer section's edges q1-q2 meets the older section's segment
// p1-p2 in the horizontal plane, end points included: the newer line may meet it beyond the
// newer section's own edges. Parallel lines (collinear ones too) do not count: their sections
// have no crossing to merge.
bool CrossesOlderSection(const TVec3& p1, const TVec3& p2, const TVec3& q1, const TVec3& q2) {
  const float dx = p2.x - p1.x, dy = p2.y - p1.y, ex = q2.x - q1.x, ey = q2.y - q1.y;
  const float denom = dx * ey - dy * ex;
  if (denom == 0.0f || !std::isfinite(denom)) return false;
  // Where along p1-p2 the two lines meet.
  const float t = ((q1.x - p1.x) * ey - (q1.y - p1.y) * ex) / denom;
  return t >= 0.0f && t <= 1.0f;
}

void StripSetUp(void*) {
  constexpr GLsizei stride = sizeof(TTrailVertex);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TTrailVertex, U)));
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TTrailVertex, R)));
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(offsetof(TTrailVertex, X)));
}

}  // namespace

// ---- TWakeSources -------------------------------------------------------------------------

TWakeSources::TWakeSources(const IWakeBody& body) : Body(body) {
  const TVec3 size = body.GetHullBoxSize();
  ExtentX = std::isfinite(size.x) ? std::max(size.x, 0.0f) : 0.0f;
  ExtentY = std::isfinite(size.y) ? std::max(size.y, 0.0f) : 0.0f;
  // Capped so a broken hull box cannot ask for a huge grid.
  CellsX = int(std::min(ExtentX / CellSize, 4096.0f)) + 1;
  CellsY = int(std::min(ExtentY / CellSize, 4096.0f)) + 1;
  HalfExtentX = ExtentX * 0.5f;
  HalfExtentY = ExtentY * 0.5f;
  Cells.assign(size_t(CellsX) * size_t(CellsY), 0.0f);
}

// ---- TWaterTrailEmitor --------------------------------------------------------------------

TWaterTrailEmitor::TWaterTrailEmitor(const IWakeBody* body, const char* textureName) : Boat(body) {
  ENGINE_ASSERT(body != nullptr);
  vertices_.resize(MaxVertices);
  strip_.reserve(MaxSections + 1);
  Mesh.AllocateCustom(sizeof(TTrailVertex), ptTriangleStrip, 0, MaxVertices);
  if (HasCurrentGL()) Mesh.UploadGL(buDynamicDraw, buStaticDraw, sizeof(TTrailVertex), &StripSetUp, nullptr, true);
  if (TTextureManager* textures = TextureManager(); textures && textureName && HasCurrentGL())
    TrailTexture = textures->GetTexture(textureName);
}

TWaterTrailEmitor::~TWaterTrailEmitor() {
  while (Sections) {
    TTrailSection* next = Sections->Next;
    delete Sections;
    Sections = next;
  }
}

TVec3 TWaterTrailEmitor::EmitMidpoint() const { return Vec3Scale(Vec3Add(LeftPoint, RightPoint), 0.5f); }

void TWaterTrailEmitor::EmitSection() {
  if (SectionCount >= MaxSections) return;
  const TVec3 velocity = Boat->GetVelocity();
  if (Vec3IsNull(velocity)) return;
  auto* s = new TTrailSection;
  s->Life = s->Remaining = SectionLife;
  s->TexV = Sections ? Sections->TexV + TexStep : 0.0f;
  s->Intensity = Stopped ? 0.0f : std::min(Vec3Length(velocity) * 0.037f, 1.0f);
  s->Side = SideVector;
  s->SpreadSpeed = SpreadSide;
  s->Spread = Vec3Scale(SideVector, SpreadSide);
  s->LeftEdge = LeftPoint;
  s->RightEdge = RightPoint;
  s->Next = Sections;
  Sections = s;
  ++SectionCount;
}

void TWaterTrailEmitor::Start() {
  Travelled = 0.0f;
  EmitSection();
  LastEmit = EmitMidpoint();
  Stopped = false;
}

void TWaterTrailEmitor::Stop() {
  Travelled = 0.0f;
  Stopped = true;
  EmitSection();
}

void TWaterTrailEmitor::Update(float dt) {
  Rebuild(dt);
  if (!Boat) return;
  if (Continuous) {
    if (Stopped) {
      // Only a hull in the water restarts the band: a lifted craft stays stopped behind its
      // one closing section instead of filling the band with empty ones every frame.
      if (Boat->GetSubmergedVolume() >= kMinSubmerged) Start();
    } else {
      const TVec3 mid = EmitMidpoint();
      Travelled = Vec3Distance(LastEmit, mid);
      if (Travelled >= EmitDistance) {
        EmitSection();
        Travelled = 0.0f;
        LastEmit = mid;
      }
    }
  } else if (!Stopped) {
    Stop();
  }
}

void TWaterTrailEmitor::Rebuild(float dt) {
  VertexCount = 0;
  if (!Sections) return;
  // The band's cross-sections, head first: where each is laid and how far it reaches each way.
  strip_.clear();
  const float headV = Sections->TexV;  // the head section may die below
  const float headAlpha = std::min(Sections->Intensity, 0.6f);
  auto keep = [&](const TVec3& right, const TVec3& left, float v, float alpha) {
    const TVec3 centre = Vec3Scale(Vec3Add(right, left), 0.5f);
    strip_.push_back({centre, Vec3Sub(right, left), Vec2Distance(right, centre), Vec2Distance(left, centre), v, alpha});
  };
  keep(RightPoint, LeftPoint, headV - TexStep, headAlpha);

  TTrailSection* newer = nullptr;
  TTrailSection** link = &Sections;
  while (TTrailSection* s = *link) {
    s->Remaining -= dt;
    if (s->Remaining <= 0.0f) {
      *link = s->Next;
      delete s;
      --SectionCount;
      continue;
    }
    const float t = s->Remaining / s->Life;
    const float bL = 1.5f - NormalizedWave(s->LeftEdge);
    const float bR = 1.5f - NormalizedWave(s->RightEdge);
    // Outwards: the left edge against the side vector, the right edge along it.
    Vec3AddScaledTo(s->LeftEdge, s->Spread, -dt * t * bL);
    Vec3AddScaledTo(s->RightEdge, s->Spread, dt * t * bR);
    if (newer && CrossesOlderSection(s->LeftEdge, s->RightEdge, newer->LeftEdge, newer->RightEdge)) {
      const TVec3 side = Vec3Scale(Vec3Add(s->Side, newer->Side), 0.5f);
      for (TTrailSection* x : {s, newer}) {
        x->Side = side;
        x->Spread = Vec3Scale(side, x->SpreadSpeed);
        x->Intensity *= 0.95f;
      }
    }
    const float alpha =
        std::min((std::sin((t - 0.5f) * std::numbers::pi_v<float>) + 1.0f) * s->Intensity * 0.5f, 0.6f);
    keep(s->RightEdge, s->LeftEdge, s->TexV, alpha);
    newer = s;
    link = &s->Next;
  }
  LayStripFlat();

  int n = 0;
  auto put = [&](const TVec3& p, float u, float v, float alpha) {
    vertices_[size_t(n++)] = {u, v, Color.x, Color.y, Color.z, alpha, p.x, p.y, p.z};
  };
  put(BowPoint, 0.0f, headV - 2.0f * TexStep, 0.0f);
  put(BowPoint, 0.5f, headV - 2.0f * TexStep, 0.0f);
  for (const TStripSection& x : strip_) {
    put(Vec3Add(x.Centre, Vec3Scale(x.Side, x.Right)), 0.0f, x.V, x.Alpha);
    put(Vec3Sub(x.Centre, Vec3Scale(x.Side, x.Left)), 1.0f, x.V, x.Alpha);
  }
  VertexCount = n;
  if (Mesh.Uploaded() && n > 0) {
    glBindBuffer(GL_ARRAY_BUFFER, Mesh.VertexBuffer());
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(n) * sizeof(TTrailVertex)), vertices_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
}

// In a turn the sections converge on its inside, and once the band has spread wider than the
// turn's radius, neighbours cross there: the strip folds back over itself, drawing the band twice
// (added, a flat saturated sheet) and ending it at the fold's triangle edges (a crisp, stepped
// edge and seams in the height maps). So each section is laid square to the band's track, and
// on the side where it meets its neighbour's line it reaches at most most of the way there: every
// quad of the strip stays convex and the band narrows into the turn instead, fading out before
// the meeting point as it does at its other border.
void TWaterTrailEmitor::LayStripFlat() {
  const size_t count = strip_.size();
  for (size_t i = 0; i < count; ++i) {
    TStripSection& x = strip_[i];
    const TVec3 ahead = strip_[i > 0 ? i - 1 : i].Centre, behind = strip_[i + 1 < count ? i + 1 : i].Centre;
    TVec3 along{ahead.x - behind.x, ahead.y - behind.y, 0.0f};
    // Right of travel; a section with no track to go by keeps its own direction.
    TVec3 side{along.y, -along.x, 0.0f};
    if (Vec3LengthSq(side) < 1e-4f) side = {x.Side.x, x.Side.y, 0.0f};
    if (Vec3LengthSq(side) < 1e-8f) side = {1.0f, 0.0f, 0.0f};
    x.Side = Vec3Normalized(side);
  }
  constexpr float kReach = 0.85f;
  for (size_t i = 0; i + 1 < count; ++i) {
    TStripSection &a = strip_[i], &b = strip_[i + 1];
    // Where the two sections' lines meet: a.Centre + ra a.Side = b.Centre + rb b.Side.
    const float cross = a.Side.x * b.Side.y - a.Side.y * b.Side.x;
    if (std::fabs(cross) < 1e-6f) continue;
    const float dx = b.Centre.x - a.Centre.x, dy = b.Centre.y - a.Centre.y;
    const float ra = (dx * b.Side.y - dy * b.Side.x) / cross;
    const float rb = (dx * a.Side.y - dy * a.Side.x) / cross;
    if (!std::isfinite(ra) || !std::isfinite(rb)) continue;
    if (ra > 0.0f && rb > 0.0f) {
      a.Right = std::min(a.Right, kReach * ra);
      b.Right = std::min(b.Right, kReach * rb);
    } else if (ra < 0.0f && rb < 0.0f) {
      a.Left = std::min(a.Left, -kReach * ra);
      b.Left = std::min(b.Left, -kReach * rb);
    } else {
      // They meet between the two centres (the track doubles back): neither reaches past it.
      const float reach = kReach * std::min(std::fabs(ra), std::fabs(rb));
      for (TStripSection* x : {&a, &b}) x->Right = std::min(x->Right, reach), x->Left = std::min(x->Left, reach);
    }
  }
}

void TWaterTrailEmitor::Draw(float rangeCorrection) {
  if (!Sections || VertexCount < 3 || !Mesh.Uploaded() || !gWakes || !gWakes->TrailProgram) return;
  glActiveTexture(GL_TEXTURE0);
  if (TrailTexture)
    TrailTexture->Bind();
  else
    glBindTexture(GL_TEXTURE_2D, 0);
  TShaderProgramUse use(*gWakes->TrailProgram);
  gWakes->TrailProgram->SetUniform("RangeCorrection", rangeCorrection);
  Mesh.BeginDraw();
  Mesh.DrawRange(0, VertexCount);
  Mesh.EndDraw();
}

// ---- TBoatWake ----------------------------------------------------------------------------

TBoatWake::TBoatWake(TSceneNode* craftNode, std::unique_ptr<IWakeBody> body, TTimeManager* timeManager)
    : body_(std::move(body)), timeManager_(timeManager) {
  ENGINE_ASSERT(body_ != nullptr);
  sources_ = std::make_unique<TWakeSources>(*body_);
  emitor_ = std::make_unique<TWaterTrailEmitor>(body_.get(), "trail.tga");
  emitor_->Continuous = true;
  emitor_->SectionLife = 5.0f;
  SetNode(craftNode);
  JoinWakeList(this);
  if (timeManager_) timeManager_->RegisterAnim(this, TTimeManager::FrameList);
}

TBoatWake::~TBoatWake() {
  if (timeManager_) timeManager_->UnregisterAnim(this);
  LeaveWakeList(this);
}

void TBoatWake::Animate(int, float dt) {
  const TSceneNode* node = GetNode();
  if (!node) return;
  TWaterTrailEmitor& e = *emitor_;
  const TVec3 velocity = body_->GetVelocity();
  TVec3 d{velocity.x, velocity.y, 0.0f};
  if (!Vec3IsNull(d)) Vec3Normalize(d);
  const TVec3 side = Vec3Cross(d, Vec3ZAxis);

  TVec3 c{}, s{};
  if (!body_->GetSubmergedBox(c, s)) c = s = Vec3Zero;
  const TMat4& world = node->GetWorldMatrixRef();
  const float hx = 0.65f * s.x, hy = 0.65f * s.y;
  const TVec3 corners[4] = {
      Vec3TransformNormal({c.x + hx, c.y + hy, 0.0f}, world),
      Vec3TransformNormal({c.x + hx, c.y - hy, 0.0f}, world),
      Vec3TransformNormal({c.x - hx, c.y - hy, 0.0f}, world),
      Vec3TransformNormal({c.x - hx, c.y + hy, 0.0f}, world),
  };
  // A sinking hull pushes the water aside: a wider wake.
  const float widen = std::clamp(-velocity.z, 0.0f, 2.0f) * 0.25f;
  const TVec3 p = node->GetWorldPosition();
  const float right = std::max(Vec3Dot(side, corners[1]), Vec3Dot(side, corners[2])) + widen;
  const float left = std::max(-Vec3Dot(side, corners[0]), -Vec3Dot(side, corners[3])) + widen;
  float bow = Vec3Dot(d, corners[0]);
  for (const TVec3& corner : corners) bow = std::max(bow, Vec3Dot(d, corner));
  bow += widen;
  const float level = WaterLevel();
  e.RightPoint = Vec3Add(p, Vec3Scale(side, right));
  e.LeftPoint = Vec3Sub(p, Vec3Scale(side, left));
  e.BowPoint = Vec3Add(p, Vec3Scale(d, bow));
  e.RightPoint.z = e.LeftPoint.z = e.BowPoint.z = level;
  e.SideVector = side;

  const float submerged = body_->GetSubmergedVolume();
  if (e.Stopped && submerged > kMinSubmerged)
    e.Start();
  else if (!e.Stopped && submerged < kMinSubmerged)
    e.Stop();

  const TVec3 mid = Vec3Scale(Vec3Add(e.LeftPoint, e.RightPoint), 0.5f);
  e.SpreadSide = 3.0f * NormalizedWave(mid) + body_->GetHullBoxSize().y;
  e.Update(dt);
}

// ---- The list -----------------------------------------------------------------------------

void DrawAllWakes(float rangeCorrection) {
  if (!gWakes || !gWakes->TrailProgram) return;
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Into a map cleared to nothing, which the water then adds to its heights (the waves run on
  // through the band, see WaterTrail.fs). Where bands overlap, the larger churn and foam is
  // kept: a craft circling at full lock lays its band over its own track again and again, and
  // summed, the passes saturated into a flat pale sheet ending in the strips' straight edges.
  glEnable(GL_BLEND);
  glBlendEquation(GL_MAX);
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  try {
    for (TBoatWake* wake : gWakes->Wakes) wake->Emitor().Draw(rangeCorrection);
  } catch (...) {
    glDepthMask(GL_TRUE);
    glPopAttrib();
    throw;
  }
  glDepthMask(GL_TRUE);
  glPopAttrib();
}

int WakeCount() { return gWakes ? int(gWakes->Wakes.size()) : 0; }
