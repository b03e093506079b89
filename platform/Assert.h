#pragma once
// Assertions for programming errors. They stay on in every build and raise
// EAssertionFailed with "Assertion failed (file, line N)", like the original class library.
#include "platform/Exception.h"

[[noreturn]] void RaiseAssertionFailed(const char* expression, const char* file, int line);

#define ENGINE_ASSERT(cond) \
  do { if (!(cond)) ::RaiseAssertionFailed(#cond, __FILE__, __LINE__); } while (0)
