#pragma once
// The random draws of the game rules (day times, computer racers' craft and skins) come from an
// injectable source, so tests and replays can fix them; the default is the platform's seeded
// global generator.
class IGameRandom {
public:
  // A uniform integer 0 .. n-1; 0 when n <= 0.
  virtual int Random(int n) = 0;

protected:
  ~IGameRandom() = default;
};

// The platform generator (RandSeed); seeded once at start-up.
IGameRandom& PlatformRandom();
