// The sound tests open the null output device unless the caller chose another driver, so they
// run the same on machines with and without sound hardware.
#include <cstdlib>

namespace {
const bool kNullDriver = [] { return ::setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();
}  // namespace
