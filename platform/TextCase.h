#pragma once
// Letter case of names from data and settings files: ASCII only, so the result never depends
// on the process locale. Every "without regard to letter case" comparison goes through here.
#include <string>
#include <string_view>

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with ASCII capitals made small.
std::string LowerCase(std::string_view text);

// Negative, zero or positive like strcmp, comparing ASCII letters without case; sorting and
// lookup of case-insensitive name lists must both use this order.
int CompareText(std::string_view a, std::string_view b);

inline bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}
