#include <gtest/gtest.h>

#include "engine/GLContext.h"

TEST(GLVersion, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    int major, minor;
  };
  const Case cases[] = {
      {"1.5", true, 1, 5},
      {"2.1.2 NVIDIA", true, 2, 1},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
      {"1.1.0", true, 1, 1},
      {"garbage", false, 0, 0},
      {"x.y", false, 0, 0},
  };
  for (const Case& c : cases) {
    int major = 0, minor = 0;
    EXPECT_EQ(ParseGLVersion(c.text, major, minor), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(major, c.major) << c.text;
      EXPECT_EQ(minor, c.minor) << c.text;
    }
  }
}

TEST(GLVersion, OnlyOneZeroAndOneOneAreRefused) {
  struct Case {
    const char* text;
    bool supported;
  };
  const Case cases[] = {{"1.1.0", false}, {"1.0", false}, {"1.2.1", true}, {"1.5", true},
                        {"2.0 Mesa", true}, {"4.5 (Compatibility Profile) Mesa 22.3.6", true}, {"garbage", true}};
  for (const Case& c : cases) {
    int major = 0, minor = 0;
    if (!ParseGLVersion(c.text, major, minor)) minor = 2;  // what the engine does with an unreadable text
    EXPECT_EQ(GLVersionSupported(major, minor), c.supported) << c.text;
  }
}

TEST(Multisample, ChoiceTable) {
  struct Case {
    std::vector<int> supported;
    int wanted, chosen;
  };
  const Case cases[] = {
      {{0, 2, 4, 8}, 4, 4}, {{0, 2, 4, 8}, 3, 2}, {{2, 4}, 1, 2},
      {{0, 2, 4, 8}, 16, 8}, {{0, 2, 4, 8}, 1, 0}, {{0}, 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseMultisampleCount(c.supported, c.wanted), c.chosen) << c.wanted;
}
