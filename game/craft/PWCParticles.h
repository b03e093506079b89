#pragma once
// The jet ski's spray: three emitters (two sides and the rear) fed with bursts of four
// vertices whose size and speed grow with the craft's motion.
//
// The emission math (contact, intensity, emission points, burst corners) is plain code here;
// the bursts go through Sink, one call per burst. CreateEmitters makes the three spray nodes
// under the craft and points Sink at them; a burst is skipped when its emitter's pool is
// exhausted. Without a sink the bursts are computed and dropped (tests without GL).
#include <array>
#include <functional>
#include <random>

#include "engine/math/Math.h"
#include "engine/water/SprayParticles.h"

class TPowerBoat;
class TSceneNode;
class TSolidObjectAbstract;

// One burst: emitter 0 (side A, around L), 1 (side B, around R) or 2 (rear C); each corner's
// start position, start velocity and acceleration term.
struct TPWCBurst {
  int Emitter = 0;
  float Scale = 0.0f;  // (d - 0.2) / 0.8, the burst's alpha
  float Size = 0.0f;   // the burst's life
  std::array<TSprayCorner, 4> Corners{};
};

class TPWCParticles {
public:
  enum { EmitterA, EmitterB, EmitterC, EmitterCount };
  // The texture the three emitters draw with.
  static constexpr const char* kTexture = "WaterParticle.tga";

  TPWCParticles(TPowerBoat* Boat, TSolidObjectAbstract* Model);
  // Frees the emitters it made.
  ~TPWCParticles();
  TPWCParticles(const TPWCParticles&) = delete;
  TPWCParticles& operator=(const TPWCParticles&) = delete;

  // The three spray nodes under Craft, drawing kTexture, fed by Sink. Needs the graphic classes
  // and the texture manager (EEngineError from the spray without them).
  void CreateEmitters(TSceneNode* Craft);
  TSprayParticles* GetEmitter(int Index) const { return emitters_.at(size_t(Index)); }

  // Emission points of the power boat's motion: F the flow direction, N = F x (0, 0, 1), side
  // points R and L and the rear point C, each inside the first buoy's box and on the water.
  void ComputeEmissionPoints();
  // One frame: contact and intensity, the timer, and a round of bursts when it is due.
  void Emit(float Dt);

  // Distance from the viewer to the craft (the camera factor); 0 when no camera is known.
  std::function<float()> CameraDistance;
  std::function<bool(const TPWCBurst&)> Sink;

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
  std::array<TSprayParticles*, EmitterCount> emitters_{};  // children of the craft
};
