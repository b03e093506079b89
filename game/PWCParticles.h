#pragma once
// The jet ski's spray: three emitters (two sides and the rear) fed with bursts of four
// vertices whose size and speed grow with the craft's motion.
//
// The emission math (contact, intensity, emission points, burst vertices) is plain code here;
// the bursts go to the spray emitters through Sink, one call per burst. Sink answers false
// when the emitter's pool is exhausted (the burst is then skipped). Without a sink the
// bursts are computed and dropped.
#include <array>
#include <functional>
#include <random>

#include "engine/math/Math.h"

class TPersonalWaterCraft;
class TPowerBoat;
class TSolidObjectAbstract;

struct TSprayVertex {
  TVec3 Position, Velocity, Acceleration;
};

// One burst: emitter 0 (side A, around L), 1 (side B, around R) or 2 (rear C).
struct TSprayBurst {
  int Emitter = 0;
  float Scale = 0.0f;  // (d - 0.2) / 0.8
  float Size = 0.0f;   // the second NewBurst argument
  std::array<TSprayVertex, 4> Vertices;
};

class TPWCParticles {
public:
  enum { EmitterA, EmitterB, EmitterC, EmitterCount };
  // The texture the three emitters draw with.
  static constexpr const char* kTexture = "WaterParticle.tga";

  TPWCParticles(TPowerBoat* Boat, TSolidObjectAbstract* Model);

  // Emission points of the power boat's motion: F the flow direction, N = F x (0, 0, 1), side
  // points R and L and the rear point C, each inside the first buoy's box and on the water.
  void ComputeEmissionPoints();
  // One frame: contact and intensity, the timer, and a round of bursts when it is due.
  void Emit(float Dt);

  // Distance from the viewer to the craft (the camera factor); 0 when no camera is known.
  std::function<float()> CameraDistance;
  std::function<bool(const TSprayBurst&)> Sink;

  TVec3 F, N, L, R, C;
  float Timer = 0.0f;
  float Intensity = 0.0f;  // d of the last Emit
  float Motion = 0.0f;     // g of the last Emit
  int Rounds = 0;          // rounds emitted so far

private:
  // A fresh integer 0..Top.
  float Rand(int Top);
  void EmitRound();
  float SurfaceAt(const TVec3& P) const;

  TPowerBoat* boat_;
  TSolidObjectAbstract* model_;
  std::minstd_rand random_{20261212u};
};
