#include "engine/physics/CollisionFunctions.h"

#include <cmath>

namespace {

// The routines' single exit for a hit: a non-finite result is no contact at all, so nothing
// downstream (impulses, penetration correction) ever sees one.
bool Report(const TVec3& p, const TVec3& n, float d, TVec3& Point, TVec3& Normal, float& Depth) {
  if (!Vec3IsFinite(p) || !Vec3IsFinite(n) || !std::isfinite(d)) return false;
  Point = p;
  Normal = n;
  Depth = d;
  return true;
}

float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// v in the axes of box matrix M, relative to its centre: components are the dot products with
// the axis rows (v - centre multiplied by the transpose of the rotation).
TVec3 ToBoxAxes(const TVec3& v, const TMat4& M) {
  const TVec3 d = v - M.Translation();
  return {Vec3Dot(d, M.Row(0)), Vec3Dot(d, M.Row(1)), Vec3Dot(d, M.Row(2))};
}

TVec3 FromBoxAxes(const TVec3& v, const TMat4& M) { return Vec3TransformPoint(v, M); }

}  // namespace

bool CollideSphereSphere(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal, float& Depth) {
  auto& sa = static_cast<TCollisionSphere&>(A);
  auto& sb = static_cast<TCollisionSphere&>(B);
  const TVec3 ca = sa.WorldCentre();
  const TVec3 cb = sb.WorldCentre();
  const TVec3 delta = ca - cb;
  const float dist = Vec3Length(delta);
  const float depth = (sa.Radius + sb.Radius) - dist;
  if (!(depth >= 0.0f)) return false;  // touching counts; NaN does not
  const float sum = sa.Radius + sb.Radius;
  TVec3 p;
  Vec3Lerp(ca, cb, p, sum > 0.0f ? sa.Radius / sum : 0.5f);
  // Coincident centres (or a separation too small to normalise) have no direction: push up.
  TVec3 n = Vec3ZAxis;
  if (dist > 0.0f) {
    const TVec3 unit = Vec3Normalized(delta);
    if (Vec3IsFinite(unit)) n = unit;
  }
  return Report(p, n, depth, Point, Normal, Depth);
}

bool CollideSphereBox(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal, float& Depth) {
  auto& sphere = static_cast<TCollisionSphere&>(A);
  auto& box = static_cast<TCollisionBox&>(B);
  const TMat4& W = box.GetWorldMatrix();
  const TVec3 L = ToBoxAxes(sphere.WorldCentre(), W);
  const TVec3& h = box.HalfExtents;
  const float r = sphere.Radius;

  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(L[i]) <= h[i] + r)) return false;

  TVec3 d{std::fabs(L.x) - h.x, std::fabs(L.y) - h.y, std::fabs(L.z) - h.z};
  TVec3 w = d;
  int outside = 0;
  for (int i = 0; i < 3; ++i)
    if (d[i] > 0.0f) ++outside;

  bool inside = false;
  bool corner = false;
  int nearestFace = -1;
  switch (outside) {
    case 3:
      if (Vec3LengthSq(d) > r * r) return false;
      corner = true;
      break;
    case 2: {
      float sq = 0.0f;
      for (int i = 0; i < 3; ++i)
        if (d[i] > 0.0f) { sq += d[i] * d[i]; w[i] = 0.0f; }
      if (sq > r * r) return false;
      break;
    }
    case 1:
      for (int i = 0; i < 3; ++i)
        if (d[i] > 0.0f) {
          if (d[i] > r) return false;
          w[i] = 0.0f;
        }
      break;
    default: {
      // Centre inside: the nearest face (largest d; ties go to the earlier axis).
      nearestFace = 0;
      for (int i = 1; i < 3; ++i)
        if (d[i] > d[nearestFace]) nearestFace = i;
      w[nearestFace] = 0.0f;
      inside = true;
      break;
    }
  }

  TVec3 C = corner ? h : w + h;
  for (int i = 0; i < 3; ++i) C[i] = std::fabs(C[i]) * Sign(L[i]);

  const TVec3 toCentre = L - C;
  const float len = Vec3Length(toCentre);
  TVec3 localNormal;
  float depth;
  if (inside) {
    if (len > 0.0f) {
      localNormal = Vec3Scale(toCentre, -1.0f / len);
    } else {
      // Centre exactly on the nearest face: that face's outward normal.
      localNormal = Vec3Zero;
      localNormal[nearestFace] = Sign(L[nearestFace]);
    }
    depth = len + r;
  } else {
    // Outside the box the centre is at a positive distance from C (some d is positive).
    localNormal = Vec3Scale(toCentre, 1.0f / len);
    depth = r - len;
  }
  const TVec3 n = Vec3TransformNormal(localNormal, W);
  const TVec3 p = FromBoxAxes(C, W);
  return Report(p, n, depth, Point, Normal, Depth);
}

bool CollideBoxSphere(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal, float& Depth) {
  if (!CollideSphereBox(B, A, Point, Normal, Depth)) return false;
  Normal = -Normal;
  return true;
}

namespace {

struct TBoxFrame {
  TVec3 Centre;
  TVec3 Axis[3];  // unit axis rows of the world matrix
  TVec3 Half;
};

TBoxFrame FrameOf(TCollisionBox& box) {
  const TMat4& W = box.GetWorldMatrix();
  return {W.Translation(), {W.Row(0), W.Row(1), W.Row(2)}, box.HalfExtents};
}

void Project(const TBoxFrame& b, const TVec3& L, float& lo, float& hi) {
  const float c = Vec3Dot(b.Centre, L);
  const float rad = b.Half.x * std::fabs(Vec3Dot(b.Axis[0], L)) + b.Half.y * std::fabs(Vec3Dot(b.Axis[1], L)) +
                    b.Half.z * std::fabs(Vec3Dot(b.Axis[2], L));
  lo = c - rad;
  hi = c + rad;
}

TVec3 Corner(const TBoxFrame& b, int index) {
  TVec3 p = b.Centre;
  for (int k = 0; k < 3; ++k) {
    const float s = (index >> k) & 1 ? b.Half[k] : -b.Half[k];
    Vec3AddScaledTo(p, b.Axis[k], s);
  }
  return p;
}

TVec3 InAxes(const TBoxFrame& b, const TVec3& p) {
  const TVec3 d = p - b.Centre;
  return {Vec3Dot(d, b.Axis[0]), Vec3Dot(d, b.Axis[1]), Vec3Dot(d, b.Axis[2])};
}

bool InsideHalf(const TVec3& p, const TVec3& h) { return Vec3InsideExtents(p, h); }

// Mean of the points of Q that lie inside P (Q's centre, its corners, and for each edge the mean
// of its crossings with P's faces), with a depth estimate: the distance of that mean to P's
// nearest face plane. False when no point was collected.
bool EstimateInside(const TBoxFrame& P, const TBoxFrame& Q, TVec3& point, float& depth) {
  TVec3 sum;
  int count = 0;
  const TVec3& h = P.Half;

  const TVec3 centre = InAxes(P, Q.Centre);
  if (InsideHalf(centre, h)) { sum += centre; ++count; }

  TVec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    corners[i] = InAxes(P, Corner(Q, i));
    if (InsideHalf(corners[i], h)) { sum += corners[i]; ++count; }
  }

  for (int bit = 1; bit <= 4; bit <<= 1) {
    for (int i = 0; i < 8; ++i) {
      if (i & bit) continue;
      const TVec3& a = corners[i];
      const TVec3& b = corners[i | bit];
      TVec3 edgeSum;
      int crossings = 0;
      for (int k = 0; k < 3; ++k) {
        for (float s : {-1.0f, 1.0f}) {
          const float plane = s * h[k];
          const float da = a[k] - plane;
          const float db = b[k] - plane;
          if (!((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))) continue;
          const float t = da / (da - db);
          TVec3 x;
          Vec3Lerp(a, b, x, t);
          const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
          if (std::fabs(x[k1]) <= h[k1] && std::fabs(x[k2]) <= h[k2]) {
            edgeSum += x;
            ++crossings;
          }
        }
      }
      if (crossings > 0) {
        sum += Vec3Scale(edgeSum, 1.0f / float(crossings));
        ++count;
      }
    }
  }

  if (count == 0) return false;
  const TVec3 M = Vec3Scale(sum, 1.0f / float(count));
  depth = std::fabs(std::fabs(M.x) - h.x);
  depth = std::fmin(depth, std::fabs(std::fabs(M.y) - h.y));
  depth = std::fmin(depth, std::fabs(std::fabs(M.z) - h.z));
  point = P.Centre;
  for (int k = 0; k < 3; ++k) Vec3AddScaledTo(point, P.Axis[k], M[k]);
  return true;
}

}  // namespace

bool CollideBoxBox(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal, float& Depth) {
  const TBoxFrame fa = FrameOf(static_cast<TCollisionBox&>(A));
  const TBoxFrame fb = FrameOf(static_cast<TCollisionBox&>(B));

  struct TAxisEntry {
    TVec3 Axis;
    float MinA, MaxA, MinB, MaxB;
  };
  TAxisEntry table[15];
  int count = 0;

  // A flat box (zero half extent) keeps its face direction as an axis: the unscaled axis gives the
  // same intervals relative to its length, where the scaled one would vanish.
  auto scaled = [](const TBoxFrame& f, int i) { return Vec3Scale(f.Axis[i], f.Half[i] > 0.0f ? f.Half[i] : 1.0f); };

  // False when L separates the boxes; stores L otherwise. Zero-length axes carry no direction
  // and are skipped.
  auto test = [&](const TVec3& L) {
    const float lenSq = Vec3LengthSq(L);
    if (!(lenSq > 0.0f) || !std::isfinite(lenSq)) return true;
    TAxisEntry e{L, 0, 0, 0, 0};
    Project(fa, L, e.MinA, e.MaxA);
    Project(fb, L, e.MinB, e.MaxB);
    if (e.MinA >= e.MaxB || e.MinB >= e.MaxA) return false;  // touching intervals count as apart
    table[count++] = e;
    return true;
  };

  for (int i = 0; i < 3; ++i) {
    const TVec3 ai = scaled(fa, i);
    const TVec3 bi = scaled(fb, i);
    if (!test(ai)) return false;
    if (!test(bi)) return false;
    for (int j = 0; j < 3; ++j) {
      const TVec3 c = Vec3Cross(scaled(fa, j), bi);
      if (std::fabs(c.x) < 1e-7f && std::fabs(c.y) < 1e-7f && std::fabs(c.z) < 1e-7f) continue;
      if (!test(c)) return false;
    }
  }
  if (count == 0) return false;

  float best = 0.0f;
  TVec3 bestNormal;
  bool have = false;
  for (int i = 0; i < count; ++i) {
    const TAxisEntry& e = table[i];
    const float len = Vec3Length(e.Axis);
    const TVec3 unit = Vec3Scale(e.Axis, 1.0f / len);
    const float d1 = e.MaxA - e.MinB;
    const float d2 = e.MaxB - e.MinA;
    float pen;
    TVec3 n;
    if (d1 < d2) {
      pen = d1 / len;
      n = -unit;
    } else {
      pen = d2 / len;
      n = unit;
    }
    if (!have || pen < best) {
      best = pen;
      bestNormal = n;
      have = true;
    }
  }

  TVec3 pointBinA, pointAinB;
  float depthBinA = 0.0f, depthAinB = 0.0f;
  const bool hasBinA = EstimateInside(fa, fb, pointBinA, depthBinA);
  const bool hasAinB = EstimateInside(fb, fa, pointAinB, depthAinB);
  TVec3 p = Vec3Zero;
  if (hasBinA && hasAinB)
    p = depthBinA > depthAinB ? pointBinA : pointAinB;
  else if (hasBinA)
    p = pointBinA;
  else if (hasAinB)
    p = pointAinB;
  return Report(p, bestNormal, best, Point, Normal, Depth);
}

const TCollisionFunction CollisionFunctions[2][2] = {
    {CollideSphereSphere, CollideSphereBox},
    {CollideBoxSphere, CollideBoxBox},
};
