/*
 * Throws EAssertionFailed naming the failed expression, its source file and line number.
 */
#include "platform/Assert.h"

#include <string>

void RaiseAssertionFailed(const char* expression, const char* file, int line) {
  throw EAssertionFailed(std::string("Assertion failed: ") + expression + " (" + file + ", line " +
                         std::to_string(line) + ")");
}
