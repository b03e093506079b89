#pragma once
// Shared by the generator's modules: where the assets go and how they are written.
#include <string>
#include <string_view>
#include <utility>

class TAssetOutput {
public:
  // root: the program folder; assets go below its "data" folder.
  explicit TAssetOutput(std::string root) : root_(std::move(root)) {}
  // Writes data/<relative>, making folders as needed. Raises std::runtime_error on failure.
  void Write(const std::string& relative, std::string_view bytes) const;

private:
  std::string root_;
};

// The modules, one call each from main.
void GenerateSounds(const TAssetOutput& out);
void GenerateWater(const TAssetOutput& out);
