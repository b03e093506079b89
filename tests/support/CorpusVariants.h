#pragma once
// Damaged copies of a valid file for the corpus tests of the binary and XML readers, and the
// check that each copy either reads or fails with a clean error (never a crash or a hang).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exception.h"

// Every prefix of bytes whose length is a multiple of step (the whole file excluded).
inline std::vector<std::string> TruncatedVariants(const std::string& bytes, size_t step = 1) {
  std::vector<std::string> out;
  for (size_t len = 0; len < bytes.size(); len += step) out.push_back(bytes.substr(0, len));
  return out;
}

// count copies with one byte changed each, at pseudo-random places from seed: even copies get
// a character of junk (when given), the others one flipped bit.
inline std::vector<std::string> CorruptedVariants(const std::string& bytes, int count, uint32_t seed,
                                                  const std::string& junk = {}) {
  std::vector<std::string> out;
  if (bytes.empty()) return out;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string v = bytes;
    const size_t at = (seed >> 8) % v.size();
    if (i % 2 == 0 && !junk.empty())
      v[at] = junk[(seed >> 4) % junk.size()];
    else
      v[at] = static_cast<char>(v[at] ^ (1 << ((seed >> 3) % 8)));
    out.push_back(std::move(v));
  }
  return out;
}

// Runs read on every variant: it either returns (having checked what it read) or raises an
// Exception; with a fileName, every error must name that file, so a player can tell which file
// is damaged. Both outcomes must occur, or the variants did not reach the reader's checks.
template <class Read>
void ExpectReadOrErrorNaming(const std::vector<std::string>& variants, const std::string& fileName, Read read) {
  int ok = 0, failed = 0, unnamed = 0;
  std::string firstUnnamed;
  for (const std::string& v : variants) {
    try {
      read(v);
      ++ok;
    } catch (const Exception& e) {
      ++failed;
      if (!fileName.empty() && e.Message().find(fileName) == std::string::npos && unnamed++ == 0)
        firstUnnamed = e.Message();
    }
  }
  EXPECT_GT(ok, 0);
  EXPECT_GT(failed, 0);
  EXPECT_EQ(unnamed, 0) << "errors without the file's name, the first: " << firstUnnamed;
}

template <class Read>
void ExpectReadOrCleanError(const std::vector<std::string>& variants, Read read) {
  ExpectReadOrErrorNaming(variants, std::string(), read);
}
