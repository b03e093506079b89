/*
 * Gives each test a new folder under the system temporary directory and removes it with everything
 * inside when the object is destroyed. Write creates any missing parent folders, and ReadWholeFile
 * reads a file back byte for byte.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <filesystem>
#include <fstream>
#include <string>

#include <cstdlib>

class TTempFolder {
public:
  explicit TTempFolder(const std::string& infix = "") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("core_test" + infix + "_XXXXXX")).string();
    // If mkdtemp fails, path_ stays empty and Path() returns just "/".
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // The folder, ending with "/".
  std::string Path() const { return path_ + "/"; }

  void Write(const std::string& relative, const std::string& text) const {
    auto file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
