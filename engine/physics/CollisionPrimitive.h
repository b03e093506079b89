#pragma once
// The primitives a collision shape is made of: spheres and oriented boxes, in the axes of the
// shape's node. The narrow-phase routines (CollisionFunctions.h) work on them in world space,
// through OwnerMatrix, which the shape points at its node's world matrix before each test.
#include "engine/math/Math.h"

// Primitive kinds; they index the CollisionFunctions table.
inline constexpr int kSpherePrimitive = 0;
inline constexpr int kBoxPrimitive = 1;

struct TCollisionPrimitive {
  explicit TCollisionPrimitive(int kind) : Kind(kind) {}
  virtual ~TCollisionPrimitive() = default;
  TCollisionPrimitive(const TCollisionPrimitive&) = delete;
  TCollisionPrimitive& operator=(const TCollisionPrimitive&) = delete;

  const int Kind;
  // The owning node's world matrix; not owned. Must be set before a routine runs.
  const TMat4* OwnerMatrix = nullptr;
};

struct TCollisionSphere : TCollisionPrimitive {
  TCollisionSphere() : TCollisionPrimitive(kSpherePrimitive) {}
  TVec3 Centre;        // node axes
  float Radius = 0.0f;

  // Centre turned by the owner's world matrix.
  TVec3 WorldCentre() const { return Vec3TransformPoint(Centre, *OwnerMatrix); }
};

struct TCollisionBox : TCollisionPrimitive {
  TCollisionBox() : TCollisionPrimitive(kBoxPrimitive) {}
  TMat4 LocalMatrix = Mat4Identity;  // rotation rows and the box centre as translation, node axes
  bool WorldDirty = true;            // set when the owner node moved; cleared by GetWorldMatrix
  TMat4 WorldMatrix = Mat4Identity;  // cache of LocalMatrix * owner world matrix
  TVec3 HalfExtents;

  // The cached world matrix, recomputed first when the owner moved.
  const TMat4& GetWorldMatrix() {
    if (WorldDirty) {
      Mat4Multiply(LocalMatrix, *OwnerMatrix, WorldMatrix);
      WorldDirty = false;
    }
    return WorldMatrix;
  }
};
