/*
 * Converts between UTF-8 and Latin-1 by hand. Decoding takes each lead byte's sequence length,
 * builds the code point from its continuation bytes and keeps it only if it fits one byte.
 * Encoding writes bytes 0x80 to 0xFF as two-byte sequences.
 */
#include "platform/Latin1.h"

TLatin1Text DecodeUtf8ToLatin1(std::string_view utf8) {
  TLatin1Text out;
  auto drop = [&out](uint32_t code) {
    // Every drop is counted, but only the first code is recorded.
    if (out.dropped++ == 0) out.firstDropped = code;
  };
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra;
    uint32_t code;
    if (b < 0x80) {
      extra = 0;
      code = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      code = b & 0x07;
    } else {
      ++i;  // a stray continuation byte or an invalid lead byte
      drop(kMalformedUtf8);
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      code = (code << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    // On a bad continuation byte, i resumes at that byte, so it starts a new sequence rather than
    // being skipped.
    i = j;
    // Overlong forms of ASCII are not characters.
    if (!ok || (extra > 0 && code < 0x80)) {
      drop(kMalformedUtf8);
      continue;
    }
    if (code > 0xFF) {
      drop(code);
      continue;
    }
    out.text.push_back(static_cast<char>(code));
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      // E.g. 0xE9 gives 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
