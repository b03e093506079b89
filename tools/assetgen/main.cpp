// Writes the binary assets of the program folder: assetgen <program folder>.
#include <chrono>
#include <cstdio>
#include <exception>

#include "tools/assetgen/AssetGen.h"

// Needs exactly one argument, the program folder, or exits with 2; otherwise it builds the output
// target for that folder, passes it to GenerateAll, and prints how many files were written and the
// elapsed seconds, while any std::exception is reported on stderr and exits with 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen <program folder>\n");
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const TAssetOutput out(argv[1]);
    GenerateAll(out);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("assetgen: %zu files in %.3f s\n", out.Written().size(), took.count());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
