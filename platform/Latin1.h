#pragma once
// Latin-1, the one byte per character text of the GUI's fonts and typed text, against UTF-8,
// the text of XML files and of the window system's text input. Latin-1 is the first 256 code
// points, so a byte is its own code point.
#include <cstdint>
#include <string>
#include <string_view>

// Stands for a malformed sequence where a code point is reported: beyond every code point.
inline constexpr uint32_t kMalformedUtf8 = 0x110000;

struct TLatin1Text {
  std::string text;           // the characters Latin-1 holds
  size_t dropped = 0;         // characters it does not hold, and malformed sequences
  uint32_t firstDropped = 0;  // the first of those (kMalformedUtf8 for a malformed sequence)
};

// Decodes UTF-8; code points above 255 and malformed sequences (stray continuation bytes,
// cut or overlong sequences) are left out and counted.
TLatin1Text DecodeUtf8ToLatin1(std::string_view utf8);
// The Latin-1 bytes of a UTF-8 text, leaving out what Latin-1 cannot hold.
inline std::string Utf8ToLatin1(std::string_view utf8) { return DecodeUtf8ToLatin1(utf8).text; }
// The UTF-8 form of a Latin-1 text.
std::string Latin1ToUtf8(std::string_view latin1);
