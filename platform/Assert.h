#pragma once
// Assertions for programming errors. They stay on in every build: a failed one raises
// EAssertionFailed with "Assertion failed (file, line N)", so whoever catches it (at worst the
// unhandled-exception report) names the place in the source.
#include "platform/Exception.h"

[[noreturn]] void RaiseAssertionFailed(const char* expression, const char* file, int line);

#define ENGINE_ASSERT(cond) \
  do { if (!(cond)) ::RaiseAssertionFailed(#cond, __FILE__, __LINE__); } while (0)
