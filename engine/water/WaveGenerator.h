#pragma once
// Toroidal cellular (Worley-type) noise for the animated wave frames.
//
// K feature points lie on an N x N torus; a texel's raw value is sqrt(F1) * sqrt(F2), the
// distances to its nearest and second-nearest point. Moving the points N / F per frame along
// one axis makes a loop of F frames whose last frame joins the first without a seam.
// Used only while the wave-frame cache is regenerated; the positions come from the platform's
// seeded random generator, so a fixed RandSeed gives a fixed map.
#include <vector>

struct TWavePoint {
  float x = 0.0f, y = 0.0f;
  float r = 0.0f;  // subtracted from d^2; never set, stays 0
};

class TWaveGenerator {
public:
  // Allocates the N x N map. Size must be at least 1 (EEngineError otherwise).
  explicit TWaveGenerator(int Size);

  // Replaces the points by Count points at uniform integer positions: x = Random(N), then y.
  void PlacePoints(int Count);
  // Fills Map for the current positions and normalises it by MaxValue (values above 1 clip to
  // 1). With TrackMax the largest raw value raises MaxValue first; later frames reuse the first
  // frame's maximum, so they can clip. A MaxValue of 0 leaves the raw values as they are.
  void ComputeMap(bool TrackMax);
  // One animation step of a loop of FrameCount frames: odd-indexed points move +N/FrameCount
  // along x, even-indexed ones along y, wrapping at N. FrameIndex is not used.
  void AnimatePoints(int FrameIndex, int FrameCount);

  std::vector<float> Map;  // index x + y * N
  float MaxValue = 0.0f;
  int Size = 0;
  int PointCount = 0;
  int MapLength = 0;
  std::vector<TWavePoint> Points;
};
