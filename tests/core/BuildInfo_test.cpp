// The build label of the log's first line: the compiler's date as a plain ISO date.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/BuildInfo.h"

namespace {

TEST(BuildInfo, CompilerDatesBecomeIsoDates) {
  struct Case {
    const char* compiler;
    const char* iso;
  } cases[] = {
      {"Jun 13 2025", "2025-06-13"},
      {"Jan  3 2026", "2026-01-03"},  // the compiler pads single-digit days with a blank
      {"Dec 31 1999", "1999-12-31"},
      {"Foo 13 2025", "Foo 13 2025"},  // not a date: left as it is
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoBuildDate(c.compiler), c.iso) << c.compiler;
  EXPECT_THAT(BuildLabel(), testing::MatchesRegex("Build [0-9]{4}-[0-9]{2}-[0-9]{2}, version [0-9]+\\.[0-9]+\\.[0-9]+"));
}

}  // namespace
