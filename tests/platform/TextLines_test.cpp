// A string list's text split into lines and joined again.
#include "platform/TextLines.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLines, EveryLineBreakEndsALineAndAFinalOneAddsNone) {
  struct TCase {
    const char* text;
    std::vector<std::string> lines;
  };
  const TCase cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
      {"\n\n", {"", ""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\r", {"a", ""}},  // "\n" then "\r": two breaks, not one
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
  EXPECT_EQ(JoinLines({"one", "", "two"}, "\r\n"), "one\r\n\r\ntwo\r\n");
  EXPECT_EQ(SplitLines(JoinLines({"one", "", "two"}, "\n")), (std::vector<std::string>{"one", "", "two"}));
}

}  // namespace
