/*
 * Turns the power boat's motion into spray bursts for three emitters. Emit runs once per frame: it
 * checks hull contact and intensity, refreshes the emission points through ComputeEmissionPoints
 * and, once Timer reaches an interval that shrinks with motion, EmitRound builds the bursts and
 * hands each to Sink. CreateEmitters must run before Sink is used, because the sink it installs
 * indexes emitters_. F, N, L, R and C are public state that one step writes and the next reads.
 */
#include "game/craft/PWCParticles.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PowerBoat.h"
#include "engine/render/SolidObject.h"
#include "engine/resources/TextureManager.h"
#include "engine/water/WaterBase.h"

TPWCParticles::TPWCParticles(TPowerBoat* Boat, TSolidObjectAbstract* Model) : boat_(Boat), model_(Model) {}

TPWCParticles::~TPWCParticles() {
  for (TSprayParticles* e : emitters_)
    if (e && e->GetParent()) e->GetParent()->FreeChild(e);
}

void TPWCParticles::CreateEmitters(TSceneNode* Craft) {
  const char* names[EmitterCount] = {"SprayA", "SprayB", "SprayC"};
  for (int i = 0; i < EmitterCount; ++i) {
    TSprayParticles* e = TSprayParticles::Create(Craft, names[i]);
    emitters_[size_t(i)] = e;
    if (TextureManager()) e->SprayTexture = TextureManager()->GetTexture(kTexture);
  }
  // The sink copies a burst's four corners into a new slot of its emitter; a null slot from
  // NewBurst means the pool is full, and the burst is dropped with false.
  Sink = [this](const TPWCBurst& b) {
    TSprayCorner* corners = emitters_[size_t(b.Emitter)]->NewBurst(b.Scale, b.Size);
    if (!corners) return false;
    for (size_t k = 0; k < 4; ++k) corners[k] = b.Corners[k];
    return true;
  };
}

// uniform_int_distribution includes both ends, so Rand(100) yields 0..100 and Rand(100) / 200 adds
// 0..0.5.
float TPWCParticles::Rand(int Top) { return float(std::uniform_int_distribution<int>(0, Top)(random_)); }

float TPWCParticles::SurfaceAt(const TVec3& P) const {
  const TWaterBase* water = boat_->GetWater();
  return water ? water->Level + water->GetWaveHeight(P, false) : 0.0f;
}

void TPWCParticles::ComputeEmissionPoints() {
  F = boat_->Velocity;
  F.z = 0.0f;
  // A craft at rest leaves F, and with it N, at zero, so all three points fall on the body origin
  // clamped into the box.
  if (!Vec3IsNull(F)) Vec3Normalize(F);
  N = Vec3Cross(F, {0, 0, 1});
  const TBuoy& buoy = boat_->GetBuoy(0);
  const TVec3 c = buoy.HullBoxCentre, s = buoy.HullBoxSize * 0.5f;
  const TVec3 k[4] = {boat_->LocalToWorldDir({c.x + s.x, c.y + s.y, 0}), boat_->LocalToWorldDir({c.x + s.x, c.y - s.y, 0}),
                      boat_->LocalToWorldDir({c.x - s.x, c.y - s.y, 0}), boat_->LocalToWorldDir({c.x - s.x, c.y + s.y, 0})};
  // R reaches as far along N as the farther of the two -y corners, and L as far along -N as the +y
  // corners; C below reaches as far back as any corner.
  R = N * std::max(Vec3Dot(N, k[1]), Vec3Dot(N, k[2]));
  L = -N * std::max(Vec3Dot(-N, k[0]), Vec3Dot(-N, k[3]));
  float rear = Vec3Dot(-F, k[0]);
  for (int i = 1; i < 4; ++i) rear = std::max(rear, Vec3Dot(-F, k[i]));
  C = -F * rear;
  for (TVec3* p : {&R, &L, &C}) {
    // The points above are offsets from the body origin: into the box, then onto the water.
    TVec3 local = boat_->WorldToLocalDir(*p);
    local.x = std::clamp(local.x, c.x - s.x, c.x + s.x);
    local.y = std::clamp(local.y, c.y - s.y, c.y + s.y);
    *p = boat_->LocalToWorldPoint(local);
    p->z = SurfaceAt(*p);
  }
}

void TPWCParticles::Emit(float Dt) {
  const float submerged = boat_->GetSubmergedVolume();
  // Contact means partly submerged, neither dry nor beyond the hull volume.
  const bool contact = submerged > 0.0001f && submerged < boat_->HullVolume + 0.0001f;
  const float radius = model_ ? model_->Radius() : 0.0f;
  Motion = Vec3Length(boat_->AngularVelocity) * radius + boat_->Speed;
  // Intensity is (Motion / 13) squared, capped at 1; with the 0.2 cut, spray needs Motion above
  // about 5.8 (5.8 / 13 = 0.446, squared 0.199).
  Intensity = std::min(1.0f, Motion / 13.0f);
  Intensity *= Intensity;
  if (!contact || Intensity <= 0.2f) return;
  ComputeEmissionPoints();
  Timer += Dt;
  // The interval shrinks from 0.1 s at rest to 0 at Motion 20: Motion 10 gives (1 - 0.5) * 0.1 =
  // 0.05 s.
  if (Timer >= (1.0f - std::min(1.0f, Motion / 20.0f)) * 0.1f) EmitRound();
}

void TPWCParticles::EmitRound() {
  ++Rounds;
  const float d = Intensity;
  // The camera factor fades with distance and is floored at 0.1: 50 units gives 0.5, and 90 or
  // more gives 0.1.
  const float camera = std::max(0.1f, 1.0f - std::min(1.0f, (CameraDistance ? CameraDistance() : 0.0f) / 100.0f));
  // Maps the emitting range 0.2..1 of d onto 0..1; d = 0.6 gives 0.5.
  const float scale = (d - 0.2f) / 0.8f;
  const float m = 7.0f * d;
  const float lift = 0.375f * std::min(std::fabs(boat_->Velocity.z), 2.0f) * camera;
  auto send = [&](const TPWCBurst& b) {
    if (Sink) Sink(b);
  };
  // Two rounds per call, each with two side bursts and one rear burst, so each EmitRound sends six
  // bursts while Rounds grows by one.
  for (int round = 0; round < 2; ++round) {
    // Side bursts: A around L thrown along -N, B around R thrown along +N.
    for (int side = 0; side < 2; ++side) {
      const TVec3 centre = side == 0 ? L : R;
      const TVec3 out = side == 0 ? -N : N;
      TPWCBurst b;
      b.Emitter = side == 0 ? EmitterA : EmitterB;
      b.Scale = scale;
      b.Size = 1.6f + Rand(100) / 200.0f;
      auto& v = b.Corners;
      v[0].Position = centre - F * (1.0f + Rand(99) / 200.0f);
      v[1].Position = centre + F * (1.0f + Rand(99) / 200.0f);
      v[2].Position = v[1].Position;
      v[3].Position = v[0].Position;
      for (int i = 2; i < 4; ++i) {
        // Only the top corners 2 and 3 fly off, outward and lifted, at m times 0.6..1.59, and they
        // start 0.05 s of that flight ahead.
        v[size_t(i)].Vstart = (TVec3{0, 0, lift} + out) * (m * (0.6f + Rand(99) / 100.0f));
        v[size_t(i)].Position += v[size_t(i)].Vstart * 0.05f;
      }
      const float z2 = side == 0 ? -5.0f : -(4.0f + Rand(3));
      const float z3 = side == 0 ? -5.0f : -(4.0f + Rand(3));
      v[0].HalfAcc = -F;
      v[1].HalfAcc = F;
      v[2].HalfAcc = TVec3{0, 0, z2} + F * 2.0f;
      v[3].HalfAcc = TVec3{0, 0, z3} - F * 2.0f;
      send(b);
    }
    Timer = 0.0f;
    TPWCBurst b;
    b.Emitter = EmitterC;
    b.Scale = scale;
    b.Size = 1.0f;
    // The rear burst spans 0.7 of the L-R width plus up to 0.495 on each side, and reaches
    // 1..1.495 behind C.
    const float w = 0.35f * Vec3Distance(L, R);
    auto& v = b.Corners;
    v[0].Position = C - N * (Rand(99) / 200.0f + w);
    v[1].Position = C + N * (w + Rand(99) / 200.0f);
    v[2].Position = v[1].Position - F * (1.0f + Rand(99) / 200.0f);
    v[3].Position = v[0].Position - F * (1.0f + Rand(99) / 200.0f);
    v[0].Vstart = v[1].Vstart = F * d;
    v[2].Vstart = v[3].Vstart = -F * d;
    send(b);
  }
  for (TSprayParticles* e : emitters_)
    if (e) e->UpdateWorld(true);
}
