/*
 * Picks a free autosave name next to a file, trying numbered variants until one neither exists nor
 * equals the file itself.
 */
#include "devel/Autosave.h"

#include <filesystem>
#include <system_error>

std::string AutosaveName(const std::string& file) {
  if (file.empty()) return {};
  const std::filesystem::path path(file);
  const std::string stem = (path.parent_path() / path.stem()).string() + ".autosave";
  for (int n = 0;; ++n) {
    const std::string name = stem + (n ? std::to_string(n) : std::string()) + path.extension().string();
    // With an error code, exists does not throw; a path it cannot check counts as free.
    std::error_code ignored;
    if (name != file && !std::filesystem::exists(name, ignored)) return name;
  }
}
