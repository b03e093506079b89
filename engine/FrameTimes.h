#pragma once
// Frame times of a stretch of play (seconds each), summed up for the log so that a player's
// report can say what frame rate they saw. Samples are kept whole: an hour at 60 frames a
// second is a few megabytes, and percentiles need them all.
#include <cstddef>
#include <string>
#include <vector>

class TFrameTimes {
public:
  void Clear() { samples_.clear(); }
  // A frame's time in seconds; a non-finite or negative time (a frame loop that was reset) is
  // left out.
  void Add(double seconds);
  size_t Count() const { return samples_.size(); }
  // The sample at rank p (0..1, clamped) of the sorted samples, nearest rank; 0 without samples.
  double Percentile(double p) const;
  double Mean() const;
  // "<n> frames: median <m> ms, 95th percentile <p> ms, worst <w> ms, <f> frames a second",
  // or "no frames".
  std::string Summary() const;

private:
  std::vector<double> samples_;
};
