/*
 * Supplies the frame loop's clocks: SDL's counter and frequency as they are, or a fixed step in
 * nanoseconds, picked by CreateFrameClock.
 */
#include "engine/FrameClock.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "platform/Convert.h"

int64_t TPerformanceClock::Counter() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }

int64_t TPerformanceClock::Frequency() { return static_cast<int64_t>(SDL_GetPerformanceFrequency()); }

TFixedStepClock::TFixedStepClock(double step)
    : step_(static_cast<int64_t>(std::llround(step * static_cast<double>(kFrequency)))) {}

int64_t TFixedStepClock::Counter() {
  now_ += step_;
  return now_;
}

std::unique_ptr<IFrameClock> CreateFrameClock() {
  if (const char* text = std::getenv("ENGINE_FIXED_DT")) {
    double step = 0;
    // A value that does not parse, or is not between 0 and 10 seconds, falls back to the
    // performance clock without a message.
    if (TryStrToDouble(text, step) && std::isfinite(step) && step > 0 && step < 10)
      return std::make_unique<TFixedStepClock>(step);
  }
  return std::make_unique<TPerformanceClock>();
}
