#pragma once
// The clock the frame loop reads. The real one is the high-resolution counter; a fixed-step
// clock (ENGINE_FIXED_DT) advances by the same step on every read so a run is reproducible,
// and tests drive the loop with clocks of their own.
#include <cstdint>
#include <memory>

class IFrameClock {
public:
  virtual ~IFrameClock() = default;
  // Counter ticks; only differences matter.
  virtual int64_t Counter() = 0;
  // Ticks per second; 0 means the clock has no high-resolution counter.
  virtual int64_t Frequency() = 0;
};

// The process's high-resolution counter.
class TPerformanceClock : public IFrameClock {
public:
  int64_t Counter() override;
  int64_t Frequency() override;
};

// Advances by a fixed step (in seconds) on each read of the counter.
class TFixedStepClock : public IFrameClock {
public:
  explicit TFixedStepClock(double step);
  int64_t Counter() override;
  int64_t Frequency() override { return kFrequency; }

private:
  static constexpr int64_t kFrequency = 1000000000;  // nanoseconds
  int64_t step_;
  int64_t now_ = 0;
};

// The clock of a real run: fixed-step when ENGINE_FIXED_DT holds a positive number of seconds,
// the performance counter otherwise.
std::unique_ptr<IFrameClock> CreateFrameClock();
