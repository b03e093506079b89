/*
 * Collects frame durations and reports on them: Add drops bad samples, Percentile and Mean each
 * read the whole list, and Summary joins them into one log line.
 */
#include "engine/FrameTimes.h"

#include <algorithm>
#include <cmath>

#include "platform/Format.h"

void TFrameTimes::Add(double seconds) {
  if (std::isfinite(seconds) && seconds >= 0) samples_.push_back(seconds);
}

double TFrameTimes::Percentile(double p) const {
  if (samples_.empty()) return 0.0;
  std::vector<double> sorted = samples_;
  // Nearest rank: with 5 samples, p = 0.95 gives 3.8, which rounds to 4, the largest sample.
  // nth_element works on a copy, so the method stays const.
  const double rank = std::clamp(p, 0.0, 1.0) * double(sorted.size() - 1);
  const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(std::lround(rank));
  std::nth_element(sorted.begin(), at, sorted.end());
  return *at;
}

double TFrameTimes::Mean() const {
  if (samples_.empty()) return 0.0;
  double sum = 0.0;
  for (double s : samples_) sum += s;
  return sum / double(samples_.size());
}

std::string TFrameTimes::Summary() const {
  if (samples_.empty()) return "no frames";
  const double mean = Mean();
  return Format("%zu frames: median %.1f ms, 95th percentile %.1f ms, worst %.1f ms, %.1f frames a second",
                samples_.size(), Percentile(0.5) * 1000.0, Percentile(0.95) * 1000.0, Percentile(1.0) * 1000.0,
                mean > 0 ? 1.0 / mean : 0.0);
}
