// Errors about damaged data: bytes from a file shown escaped, and the file named once in front of
// a message, the exception's class kept.
#include "platform/DataError.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Exception.h"

namespace {

TEST(EscapedText, TextStaysAndEveryOtherByteIsShownAsHex) {
  const struct {
    std::string raw, shown;
  } cases[] = {
      {"T2N3V3 x=1,\\path\\", "T2N3V3 x=1,\\path\\"},
      {"Météo \xE2\x82\xAC \xF0\x9F\x8C\x8A", "Météo \xE2\x82\xAC \xF0\x9F\x8C\x8A"},  // well-formed UTF-8
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\r\n\x7F", "\\x09\\x0D\\x0A\\x7F"},
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"\xC3", "\\xC3"},                      // a sequence cut short at the end
      {"\xC3(", "\\xC3("},                    // a lead byte without its follower
      {"\xC0\xAF", "\\xC0\\xAF"},             // an overlong form
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},    // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedText(c.raw), c.shown);
}

template <class E>
std::string Named(const std::string& file, const E& error, const char*& className) {
  try {
    NamingFile(file, [&] { throw error; });
  } catch (const Exception& e) {
    className = e.ClassName();
    return e.Message();
  }
  className = "";
  return {};
}

TEST(NamingFile, PutsTheFileInFrontOnceAndKeepsTheClass) {
  const char* cls = nullptr;
  EXPECT_EQ(Named("a/b.kvb", EEngineError("KVB file: unknown file header"), cls), "a/b.kvb: KVB file: unknown file header");
  EXPECT_STREQ(cls, "EEngineError");
  EXPECT_EQ(Named("b.metadata", EConvertError("'x' is not a valid integer value"), cls),
            "b.metadata: 'x' is not a valid integer value");
  EXPECT_STREQ(cls, "EConvertError");
  EXPECT_EQ(Named("c.sob", Exception("File not found: d.kvb"), cls), "c.sob: File not found: d.kvb");
  EXPECT_STREQ(cls, "Exception");
  // A message that names the file already, and a read without a file name, stay as they are.
  EXPECT_EQ(Named("a/b.kvb", EEngineError("KVB file a/b.kvb: file ends inside the flags"), cls),
            "KVB file a/b.kvb: file ends inside the flags");
  EXPECT_EQ(Named("", EEngineError("bad"), cls), "bad");
  // A failed assertion is the program's fault: it passes unchanged.
  EXPECT_EQ(Named("a/b.kvb", EAssertionFailed("index out of range"), cls), "index out of range");
  EXPECT_STREQ(cls, "EAssertionFailed");
  // Other exceptions pass through untouched, and a value comes back as the read returned it.
  EXPECT_THROW(NamingFile("f", [] { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ(NamingFile("f", [] { return 7; }), 7);
}

}  // namespace
