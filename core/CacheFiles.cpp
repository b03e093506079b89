/*
 * Maps cache names to files under the user folder's cache folder, and writes and dates those
 * files. CachePathBeside strips the base folder from a data file's folder and passes the rest to
 * CachePath, which cleans it through SafeRelative; WriteCacheFile creates missing folders and
 * writes atomically, logging and returning false instead of throwing.
 */
#include "core/CacheFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/Console.h"
#include "core/FileServices.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"

namespace {

// The parts of a path that may be joined under the cache folder.
std::string SafeRelative(const std::string& name) {
  // Splits on either slash, drops empty, "." and ".." parts and joins the rest with "/":
  // "..\\a//b/./c" becomes "a/b/c", so the result holds no parent step.
  std::string out, part;
  auto flush = [&] {
    if (!part.empty() && part != "." && part != "..") out += (out.empty() ? "" : "/") + part;
    part.clear();
  };
  for (char c : name) {
    if (c == '/' || c == '\\') {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return out;
}

}  // namespace

std::string CachePath(const std::string& name) {
  TFileServices* fs = FileServices();
  if (!fs) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  return fs->UserFolder() + "cache/" + SafeRelative(name);
}

std::string CachePathBeside(const std::string& dataFile, const std::string& name) {
  const size_t slash = dataFile.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? std::string() : dataFile.substr(0, slash + 1);
  if (TFileServices* fs = FileServices()) {
    const std::string& base = fs->BaseFolder();
    // The prefix is removed only when the base is non-empty and the folder starts with it.
    if (!base.empty() && folder.compare(0, base.size(), base) == 0) folder.erase(0, base.size());
  }
  return CachePath(folder + name);
}

bool WriteCacheFile(const std::string& fileName, std::string_view content) {
  try {
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) throw Exception("Unable to create the folder " + folder.string() + " (" + error.message() + ")");
    WriteFileAtomically(fileName, content);
    return true;
  } catch (const std::exception& e) {
    ConsoleLog("Cache", fileName + " not written: " + e.what());
    return false;
  }
}

bool CacheOlderThan(const std::string& cacheFile, const std::string& sourceFile) {
  std::error_code a, b;
  const auto cacheTime = std::filesystem::last_write_time(cacheFile, a);
  const auto sourceTime = std::filesystem::last_write_time(sourceFile, b);
  // False when either time cannot be read, for example when a file is missing.
  return !a && !b && cacheTime < sourceTime;
}
