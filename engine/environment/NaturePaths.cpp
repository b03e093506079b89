/*
 * Resolves environment data names through the file services when they exist, otherwise by checking
 * the name itself.
 */
#include "engine/environment/NaturePaths.h"

#include <filesystem>

#include "core/FileServices.h"
#include "platform/Exception.h"
#include "platform/Format.h"

std::string FindNatureDataFile(const std::string& name) {
  if (TFileServices* fs = FileServices()) return fs->FindFile(name);
  std::error_code error;
  // The error_code form makes an unreadable path count as missing instead of throwing a filesystem
  // error.
  if (!std::filesystem::is_regular_file(name, error)) throw Exception(Format("File not found: %s", name.c_str()));
  return name;
}

std::string NatureFileFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
