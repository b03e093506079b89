/*
 * Formats printf-style arguments into a std::string in two passes: measure the length, then write.
 * An encoding error or empty output gives an empty string.
 */
#include "platform/Format.h"

#include <cstdarg>
#include <cstdio>

std::string Format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list copy;
  va_copy(copy, args);
  // The measuring pass consumes a copy, so args is still unread for the writing pass.
  int n = std::vsnprintf(nullptr, 0, pattern, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), pattern, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}
