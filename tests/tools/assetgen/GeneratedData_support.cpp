/*
 * Generates the whole asset set into a fresh temporary folder named by the infix, with an "FS.ini"
 * that points file lookups at its data folder; Get shares one such folder per program. File
 * services on it are made on first request.
 */
#include "GeneratedData_support.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "tools/assetgen/AssetGen.h"

TGeneratedData& TGeneratedData::Get() {
  static TGeneratedData data("shared");
  return data;
}

TGeneratedData::TGeneratedData(const std::string& infix) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("assetgen_" + infix + "_XXXXXX")).string();
  // mkdtemp fills in the XXXXXX in place, so each instance gets its own folder.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  root_ = pattern;
  std::ofstream(root_ + "/FS.ini") << "[Path]\ndata\\\n";
  std::filesystem::create_directories(root_ + "/user");
  const TAssetOutput out(root_);
  GenerateAll(out);
  files_ = out.Written();
}

TGeneratedData::~TGeneratedData() {
  // The services go before their folder; the error code keeps a failed removal from throwing out
  // of the destructor.
  services_.reset();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::vector<std::string> TGeneratedData::FilesEndingWith(const std::string& extension) const {
  std::vector<std::string> out;
  for (const std::string& f : files_)
    if (f.size() >= extension.size() && f.compare(f.size() - extension.size(), extension.size(), extension) == 0)
      out.push_back(f);
  return out;
}

TFileServices& TGeneratedData::FileServices() {
  if (!services_) {
    services_ = std::make_unique<TFileServices>("FS.ini", root_ + "/");
    services_->SetDefaultPaths();
  }
  return *services_;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
