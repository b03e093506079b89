#pragma once
// The physics subsystem: the solver and its step (PhysicsSolver.h), rigid bodies (RigidBody.h),
// other force sources (PhysicalParticipant.h, ForceList.h), the contact buffer entry
// (Contact.h), collision shapes and layers (CollisionApprox.h, CollisionLayer.h) and the
// narrow-phase routines on spheres and boxes (CollisionPrimitive.h, CollisionFunctions.h).
// Units: metres, kilograms, seconds, radians; Z up. Main thread only.
#include "engine/physics/Balloon.h"
#include "engine/physics/BuoyObject.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/CollisionCluster.h"
#include "engine/physics/CollisionFunctions.h"
#include "engine/physics/CollisionLayer.h"
#include "engine/physics/CollisionPrimitive.h"
#include "engine/physics/Contact.h"
#include "engine/physics/ForceList.h"
#include "engine/physics/GroundCollision.h"
#include "engine/physics/HullTriangle.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PhysicalParticipant.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Rocket.h"
#include "engine/physics/SeaplaneObject.h"
#include "engine/physics/TorpedoObject.h"
