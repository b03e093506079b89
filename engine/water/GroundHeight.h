#pragma once
// The water's view of the island ground: only the height at a point. The ground-collision
// height field implements it and registers itself; without a registered source the water
// has no beach waves.
class IGroundHeight {
public:
  virtual ~IGroundHeight() = default;
  // Ground height (metres, world z) at world x, y.
  virtual float GetGroundHeight(float x, float y) const = 0;
};

// The registered ground source, or nullptr. Not owned: the source unregisters itself
// (SetGroundHeightSource(nullptr)) before it dies.
IGroundHeight* GroundHeightSource();
void SetGroundHeightSource(IGroundHeight* source);
