/*
 * Holds the program's folders, the search list built from the INI's [Path] and [ScenePath]
 * sections, and the lookup of file names from data files that may use "\" and any letter case.
 * FindFile tries the name as given, then ResolvePath of it, then ResolvePath of each search folder
 * plus the name. ResolvePath turns "\" into "/", finds the folder part through ResolveFolder and
 * the file name through ListingOf. Both keep caches (folders_, listings_) that every search-list
 * change drops through Refresh. The constructor registers the instance globally, and the
 * destructor unregisters it only while it is still the registered one.
 */
#include "core/FileServices.h"

#include "core/Console.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/TextCase.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

TFileServices* g_fileServices = nullptr;

// A trailing "\" also counts as a separator, so "data\" is kept as it is; an empty folder stays
// empty and means the current folder.
std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

enum class Kind { None, File, Folder, Other };

// stat follows symbolic links, so a link to a regular file counts as File.
Kind KindOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return Kind::None;
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return Kind::Other;
}

std::string FileNotFound(const std::string& name) { return Format("File not found: %s", name.c_str()); }

} // namespace

TFileServices* FileServices() { return g_fileServices; }

std::string ExecutableFolder() {
  char buf[4096];
  // readlink does not terminate the text, so the length comes from n; a failure gives an empty
  // folder.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExecutableTitle() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "Program";
  std::string path(buf, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  // dot > 0 keeps a name that starts with its only dot whole: ".engine" stays, "game.bin" becomes
  // "game", "a.b.c" becomes "a.b".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

TFileServices::TFileServices(const std::string& iniName, const std::string& basePath) {
  std::string base = basePath;
  if (base.empty()) {
    const char* env = std::getenv("ENGINE_BASE_DIR");
    base = env && *env ? std::string(env) : ExecutableFolder();
  }
  baseFolder_ = WithTrailingSlash(base);
  userFolder_ = baseFolder_ + "user/";
  iniFileName_ = baseFolder_ + iniName;
  ini_ = std::make_unique<TIniFile>(iniFileName_);
  g_fileServices = this;
}

TFileServices::~TFileServices() {
  if (g_fileServices == this) g_fileServices = nullptr;
}

void TFileServices::SetDefaultPaths() {
  searchList_.clear();
  Refresh();
  for (const std::string& folder : ini_->ReadSection("Path")) searchList_.push_back(baseFolder_ + folder);
  AddScenePaths("generic");
  ConsoleLog("FileServices", "Default paths set");
}

void TFileServices::AddScenePaths(const std::string& scene) {
  Refresh();
  for (const std::string& folder : ini_->ReadSection("ScenePath"))
    searchList_.push_back(baseFolder_ + scene + "\\" + folder);
  ConsoleLog("FileServices", "Scene paths for " + scene + " added");
}

void TFileServices::AddPath(const std::string& path, bool relative) {
  Refresh();
  searchList_.push_back(relative ? baseFolder_ + path : path);
  ConsoleLog("FileServices", "Added path " + path);
}

std::string TFileServices::FindFile(const std::string& name) {
  if (!name.empty()) {
    if (KindOf(name) == Kind::File) return name;
    std::string found = ResolvePath(name);
    if (!found.empty()) return found;
    // Walking from the back makes later additions win over earlier ones.
    for (auto it = searchList_.rbegin(); it != searchList_.rend(); ++it) {
      found = ResolvePath(*it + name);
      if (!found.empty()) return found;
    }
  }
  // An empty name also ends here.
  throw Exception(FileNotFound(name));
}

std::string TFileServices::UserFile(const std::string& name) {
  std::string found = name.empty() ? std::string() : ResolvePath(userFolder_ + name);
  // The whole path: the player has to find the folder it was looked for in.
  if (found.empty()) throw Exception(FileNotFound(userFolder_ + name));
  return found;
}

const TFileServices::Listing& TFileServices::ListingOf(const std::string& folder) {
  auto it = listings_.find(folder);
  if (it != listings_.end()) return it->second;
  Listing listing;
  // A folder that cannot be opened gives an empty listing, which is cached like any other until
  // Refresh.
  if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Names that differ only in letter case: the first in byte order wins, whatever the
      // order the folder lists them in.
      auto [slot, inserted] = listing.emplace(LowerCase(name), name);
      // For "Tex.dds" and "tex.dds" both keys are "tex.dds"; "Tex.dds" sorts first in byte order
      // and is kept.
      if (!inserted && name < slot->second) slot->second = name;
    }
    ::closedir(dir);
  }
  // The returned reference stays valid after later insertions, because unordered_map keeps element
  // references across a rehash.
  return listings_.emplace(folder, std::move(listing)).first->second;
}

std::string TFileServices::ResolveFolder(const std::string& folder) {
  // folder ends with "/" (or is empty: the current folder, or "/": the root).
  if (folder.empty() || folder == "/") return folder;
  auto cached = folders_.find(folder);
  if (cached != folders_.end()) return cached->second;
  std::string resolved;
  if (KindOf(folder) == Kind::Folder) {
    resolved = folder;
  } else {
    // Searching from size - 2 skips the trailing "/": "a/B/" gives parent "a/" and name "B", while
    // "B/" gives an empty parent.
    size_t cut = folder.rfind('/', folder.size() - 2);
    std::string parent = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    std::string name = folder.substr(parent.size(), folder.size() - parent.size() - 1);
    std::string resolvedParent = ResolveFolder(parent);
    // An empty parent is the current folder, which is found although ResolveFolder returns empty
    // for it.
    bool parentFound = !resolvedParent.empty() || parent.empty();
    if (parentFound && !name.empty() && name != "." && name != "..") {
      const Listing& listing = ListingOf(resolvedParent);
      auto hit = listing.find(LowerCase(name));
      // Listings hold files as well, so the match must be checked to be a folder.
      if (hit != listing.end() && KindOf(resolvedParent + hit->second) == Kind::Folder)
        resolved = resolvedParent + hit->second + "/";
    }
  }
  folders_.emplace(folder, resolved);
  return resolved;
}

std::string TFileServices::ResolvePath(const std::string& path) {
  // "\" is a separator, and so is a run of them.
  std::string p;
  p.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // A run of separators collapses into one: "a\\/b" becomes "a/b".
    if (c != '/' || p.empty() || p.back() != '/') p += c;
  }
  if (p.empty() || p.back() == '/') return {};
  if (KindOf(p) == Kind::File) return p;

  // The folder through the cache, then the file name in the folder's cached listing.
  size_t cut = p.rfind('/');
  std::string folder = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  std::string name = p.substr(folder.size());
  std::string resolvedFolder = ResolveFolder(folder);
  // An empty result for a non-empty folder means the folder does not exist.
  if (resolvedFolder.empty() && !folder.empty()) return {};
  if (name == "." || name == "..") return {};
  std::string candidate = resolvedFolder + name;
  // The exact spelling is tried before the case-blind listing, so an exact match wins over another
  // file that differs only in case.
  if (KindOf(candidate) == Kind::File) return candidate;
  const Listing& listing = ListingOf(resolvedFolder);
  auto hit = listing.find(LowerCase(name));
  if (hit == listing.end()) return {};
  candidate = resolvedFolder + hit->second;
  return KindOf(candidate) == Kind::File ? candidate : std::string();
}
