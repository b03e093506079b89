// Message-box text wrapped to a width: at blanks, inside long paths after a separator, never
// inside a UTF-8 character, keeping the lines the text already has.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/MessageBox.h"

namespace {

TEST(MessageBoxWrap, LinesNeverExceedTheWidth) {
  struct Case {
    const char* text;
    size_t width;
    const char* wrapped;
  } cases[] = {
      {"short", 10, "short"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"one   two", 4, "one\ntwo"},  // blanks at a break go
      {"first line\nsecond", 6, "first\nline\nsecond"},
      {"File not found: /home/player/games/island/user/Engine.ini", 24,
       "File not found:\n/home/player/games/\nisland/user/Engine.ini"},
      {"abcdefghij", 4, "abcd\nefgh\nij"},            // no blank, no separator
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 3, "\xc3\xa9\n\xc3\xa9\n\xc3\xa9"},  // two-byte characters stay whole
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string wrapped = WrapMessageText(c.text, c.width);
    EXPECT_EQ(wrapped, c.wrapped);
    std::istringstream lines(wrapped);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), c.width) << line;
  }
}

}  // namespace
