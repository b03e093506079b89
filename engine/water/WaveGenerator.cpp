#include "engine/water/WaveGenerator.h"

#include <cmath>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Random.h"

TWaveGenerator::TWaveGenerator(int Size) : Size(Size) {
  if (Size < 1) throw EEngineError(Format("TWaveGenerator.Create: invalid size %d", Size));
  MapLength = Size * Size;
  Map.assign(static_cast<size_t>(MapLength), 0.0f);
}

void TWaveGenerator::PlacePoints(int Count) {
  if (Count < 0) throw EEngineError(Format("TWaveGenerator.PlacePoints: invalid point count %d", Count));
  PointCount = Count;
  Points.assign(static_cast<size_t>(Count), TWavePoint{});
  for (TWavePoint& p : Points) {
    // Two statements keep the draw order fixed: x first, then y.
    p.x = static_cast<float>(Random(Size));
    p.y = static_cast<float>(Random(Size));
    p.r = 0.0f;
  }
}

void TWaveGenerator::ComputeMap(bool TrackMax) {
  const float n = static_cast<float>(Size);
  const float half = n / 2.0f;
  const float start = n * n * n;
  for (int j = 0; j < Size; ++j) {
    const float fj = static_cast<float>(j);
    for (int i = 0; i < Size; ++i) {
      const float fi = static_cast<float>(i);
      // One pass keeps the nearest and the nearest of the rest; strict comparisons make the
      // first of equal points the nearest, exactly as two separate passes would.
      float f1 = start, f2 = start;
      for (const TWavePoint& p : Points) {
        float dx = std::fabs(p.x - fi);
        if (dx > half) dx = n - dx;
        float dy = std::fabs(p.y - fj);
        if (dy > half) dy = n - dy;
        float d2 = dx * dx + dy * dy - p.r * p.r;
        if (d2 < 0.0f) d2 = 0.0f;
        if (d2 < f1) {
          f2 = f1;
          f1 = d2;
        } else if (d2 < f2) {
          f2 = d2;
        }
      }
      const float value = std::sqrt(f1) * std::sqrt(f2);
      if (TrackMax && value > MaxValue) MaxValue = value;
      Map[static_cast<size_t>(i + j * Size)] = value;
    }
  }
  // An all-zero first frame has no scale: keep the raw values rather than divide by zero.
  if (MaxValue > 0.0f) {
    for (float& v : Map) {
      v = v / MaxValue;
      if (v > 1.0f) v = 1.0f;
    }
  }
}

void TWaveGenerator::AnimatePoints(int FrameIndex, int FrameCount) {
  if (FrameCount < 1)
    throw EEngineError(Format("TWaveGenerator.AnimatePoints: invalid frame count %d", FrameCount));
  const float n = static_cast<float>(Size);
  const float step = n / static_cast<float>(FrameCount);
  for (size_t k = 0; k < Points.size(); ++k) {
    float& c = (k % 2 == 1) ? Points[k].x : Points[k].y;
    c += step;
    if (c >= n) c -= n;
  }
}
