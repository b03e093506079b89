#pragma once
// Objects the time manager animates, and the record it hands them while they are registered.
#include <cstdint>
#include <vector>

// Kept by the time manager for each registered object; the object only stores the pointer it is
// given (SetAnimReserved) and answers it (GetAnimReserved). Non-null means "registered".
struct TAnimableReserved {
  uint8_t ListIndex = 0;         // 0 frame list, 1 logic list, 2 physics list
  std::vector<float> Timers;     // room for countdown timers; nothing creates them yet
};

class IAnimable {
public:
  // timerId is -1 for the regular list update; deltaTime in seconds.
  virtual void Animate(int timerId, float deltaTime) = 0;
  virtual TAnimableReserved* GetAnimReserved() = 0;
  virtual void SetAnimReserved(TAnimableReserved* reserved) = 0;

protected:
  ~IAnimable() = default;
};

// The usual storage of the record, for classes that have nothing better to do with it.
class TAnimableBase : public IAnimable {
public:
  TAnimableReserved* GetAnimReserved() override { return animReserved_; }
  void SetAnimReserved(TAnimableReserved* reserved) override { animReserved_ = reserved; }

protected:
  ~TAnimableBase() = default;

private:
  TAnimableReserved* animReserved_ = nullptr;
};
