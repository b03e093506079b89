/*
 * Case is folded by AsciiLower only; bytes beyond ASCII compare unchanged.
 */
#include "platform/TextCase.h"

#include <algorithm>

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When the shorter text is a prefix of the longer, the shorter comes first: "ab" precedes "abc".
  return a.size() < b.size() ? -1 : 1;
}
