#pragma once
// Narrow phase: one routine per pair of primitive kinds. Each decides whether primitives A and B
// touch and, when they do, gives a world contact point, a penetration depth (positive when they
// overlap) and a unit normal pointing from B towards A, so moving A along the normal by the depth
// separates them. Outputs are written only when the routine returns true, and are then always
// finite: degenerate input never yields a NaN or infinite contact.
//
// Every routine works in world space through the primitives' OwnerMatrix (which must be set).
// Box world matrices are cached in the primitive, so the routines take non-const references.
// Physics thread only.
#include "engine/math/Math.h"
#include "engine/physics/CollisionPrimitive.h"

using TCollisionFunction = bool (*)(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point,
                                    TVec3& Normal, float& Depth);

bool CollideSphereSphere(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal, float& Depth);
bool CollideSphereBox(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal, float& Depth);
bool CollideBoxSphere(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal, float& Depth);
// Separating-axis test over the 15 candidate axes; the point is estimated from the corners and
// edge crossings of each box inside the other, or is (0, 0, 0) when none is found (which the
// solver treats as a central impulse).
bool CollideBoxBox(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal, float& Depth);

// Dispatch table indexed [A kind][B kind] (kSpherePrimitive = 0, kBoxPrimitive = 1).
extern const TCollisionFunction CollisionFunctions[2][2];

// Runs the routine for the two primitives' kinds.
inline bool CollidePrimitives(TCollisionPrimitive& A, TCollisionPrimitive& B, TVec3& Point, TVec3& Normal,
                              float& Depth) {
  return CollisionFunctions[A.Kind][B.Kind](A, B, Point, Normal, Depth);
}
