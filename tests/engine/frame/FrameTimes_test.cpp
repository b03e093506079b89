// The frame-time summary of the race log line: nearest-rank percentiles over the kept frames,
// reset frames (non-finite or negative times) left out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/FrameTimes.h"

TEST(FrameTimes, PercentilesAndSummary) {
  TFrameTimes times;
  EXPECT_EQ(times.Summary(), "no frames");
  EXPECT_EQ(times.Percentile(0.5), 0.0);
  // Out of order, with a slow frame and the times of a reset loop among them.
  for (double t : {0.030, 0.010, 0.020, std::numeric_limits<double>::quiet_NaN(), 0.200, -1.0, 0.040,
                   std::numeric_limits<double>::infinity()})
    times.Add(t);
  ASSERT_EQ(times.Count(), 5u);
  struct Case {
    double p, expected;
  };
  const Case cases[] = {{0.0, 0.010}, {0.5, 0.030}, {0.95, 0.200}, {1.0, 0.200}, {0.25, 0.020}, {-1, 0.010}, {2, 0.200}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(times.Percentile(c.p), c.expected) << c.p;
  EXPECT_NEAR(times.Mean(), 0.060, 1e-12);
  EXPECT_EQ(times.Summary(),
            "5 frames: median 30.0 ms, 95th percentile 200.0 ms, worst 200.0 ms, 16.7 frames a second");
  times.Clear();
  EXPECT_EQ(times.Count(), 0u);
}
