/*
 * Writes each generated asset into the "data" folder below the program folder, and runs every
 * generator module in one fixed order; a name joins Written() only once its file is complete and
 * renamed into place.
 */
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
    // A stream that failed to open is already in a failed state, so this check also reports a temp
    // file that could not be created.
    if (!stream.flush()) throw std::runtime_error("cannot write " + temp.string());
  }
  std::filesystem::rename(temp, file);
  written_.push_back(relative);
}

void GenerateAll(const TAssetOutput& out) {
  GenerateSounds(out);
  GenerateTextures(out);
  GenerateModels(out);
  GeneratePhysics(out);
  GenerateScene(out);
  GenerateFlare(out);
  GenerateFonts(out);
  GenerateWater(out);
  GenerateWakeTextures(out);
  GenerateUiAssets(out);
  GenerateProps(out);
}
