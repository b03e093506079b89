#pragma once
// What a player's driving needs of its craft: the node it rides on (position and axes), the
// power-boat body (speed, throttle, rudders), the steering, the turbo push and the collision
// shape the rules place and rescue it with. The game's jet
// ski comes through TPWCPlayerCraft (PWCPlayerCraft.h); a bare power boat on a node does for
// headless runs.
//
// Ownership: the player owns its craft through this interface, so freeing the player frees
// the craft with its node and body. Main thread only.
class TCollisionApprox;
class TPowerBoat;
class TSceneNode;

class IPlayerCraft {
public:
  virtual ~IPlayerCraft() = default;

  // The top-level node the body moves: its local matrix is the craft's placement.
  virtual TSceneNode& Node() = 0;
  virtual TPowerBoat& PowerBoat() = 0;
  // The rudder angle in radians.
  virtual float GetSteering() const = 0;
  // Radians; the rudders clamp it.
  virtual void SetSteering(float Value) = 0;
  // A push along the forward axis for Seconds. False (and nothing changes) when no push
  // started, e.g. while one still runs.
  virtual bool Boost(float Seconds) = 0;
  // The shape it touches the ground and the other craft with; null for a craft without one
  // (it is then placed without looking for free water).
  virtual TCollisionApprox* Collision() { return nullptr; }
};
