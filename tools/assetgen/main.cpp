// Writes the binary assets of the program folder: assetgen <program folder>.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/assetgen/AssetGen.h"

void TAssetOutput::Write(const std::string& relative, std::string_view bytes) const {
  const std::filesystem::path file = std::filesystem::path(root_) / "data" / relative;
  std::filesystem::create_directories(file.parent_path());
  // Through a temporary file, so an interrupted run leaves no half-written asset behind.
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream stream(temp, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), std::streamsize(bytes.size()));
    if (!stream.flush()) throw std::runtime_error("cannot write " + temp.string());
  }
  std::filesystem::rename(temp, file);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen <program folder>\n");
    return 2;
  }
  try {
    const TAssetOutput out(argv[1]);
    GenerateSounds(out);
    GenerateWater(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
