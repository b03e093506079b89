/*
 * Builds the build label from the version and build date; the version comes from ENGINE_VERSION,
 * falling back to 0.0.0, and the compiler's date is turned into year-month-day form.
 */
#include "core/BuildInfo.h"

#include <cstdio>
#include <cstring>

#ifndef ENGINE_VERSION
#define ENGINE_VERSION "0.0.0"
#endif

const char* BuildVersion() { return ENGINE_VERSION; }

std::string IsoBuildDate(const std::string& compilerDate) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char month[4] = {};
  int day = 0, year = 0;
  // %3s caps the month at three characters, which fits month[4]; a failed parse returns the text
  // unchanged.
  if (std::sscanf(compilerDate.c_str(), "%3s %d %d", month, &day, &year) != 3) return compilerDate;
  for (int m = 0; m < 12; ++m)
    if (std::strcmp(month, kMonths[m]) == 0 && day >= 1 && day <= 31 && year > 0 && year < 10000) {
      char iso[16];
      std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, m + 1, day);
      return iso;
    }
  return compilerDate;
}

std::string BuildLabel() { return "Build " + IsoBuildDate(__DATE__) + ", version " + BuildVersion(); }
