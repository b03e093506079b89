/*
 * Holds the registered ground in a file-local pointer, null until set.
 */
#include "engine/physics/GroundCollision.h"

namespace {
IGroundCollision* gGround = nullptr;
}

IGroundCollision* GroundCollisionSource() { return gGround; }
void SetGroundCollisionSource(IGroundCollision* Ground) { gGround = Ground; }
