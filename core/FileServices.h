#pragma once
// The program's folders and the search-path table that turns the bare file names of INI and
// XML files into paths.
//
// Folders: the base folder is the program's folder (see TFileServices::TFileServices), the user
// folder is its "user" subfolder. Both end with "/".
//
// "FS.ini" in the base folder has two sections whose lines are folder names (text before an
// "=", if any; values are ignored), used exactly as written:
//   [Path]       folders relative to the base folder: the default search folders;
//   [ScenePath]  folders relative to a scene folder, added under each scene by AddScenePaths.
//
// Search order: later additions win. FindFile tries the name as given first, then the search
// list from its last entry back to its first.
//
// Names from data files may use "\" as a separator and any letter case: a lookup turns "\"
// into "/" and, when the exact path does not exist, matches each path component without
// regard to (ASCII) letter case. Folder listings are cached per folder; the cache is dropped
// whenever the search list changes and by Refresh (call it after creating files whose names
// are then looked up in another letter case).
//
// One instance per process, reached through FileServices(); main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TIniFile;

class TFileServices {
public:
  // iniName: the search-path table in the base folder ("FS.ini"). basePath: the base folder;
  // when empty, the ENGINE_BASE_DIR environment variable when set and not empty, else the
  // executable's folder. Registers itself as FileServices(). A missing table reads as empty.
  TFileServices(const std::string& iniName, const std::string& basePath);
  ~TFileServices();
  TFileServices(const TFileServices&) = delete;
  TFileServices& operator=(const TFileServices&) = delete;

  const std::string& BaseFolder() const { return baseFolder_; }
  const std::string& UserFolder() const { return userFolder_; }
  const std::string& IniFileName() const { return iniFileName_; }
  // Folder texts in search order (first added first), each as base + text, separators as written.
  const std::vector<std::string>& SearchList() const { return searchList_; }

  // Clears the search list, appends base + each [Path] line, then the "generic" scene paths.
  void SetDefaultPaths();
  // Appends base + scene + "\" + each [ScenePath] line.
  void AddScenePaths(const std::string& scene);
  // Appends base + path when relative, else path as given.
  void AddPath(const std::string& path, bool relative);

  // The path of an existing file for name. Raises Exception("File not found: <name>") with the
  // name as asked for when none exists.
  std::string FindFile(const std::string& name);
  // User folder + name when that file exists; otherwise Exception("File not found: <user
  // folder + name>").
  std::string UserFile(const std::string& name);

  // The existing regular file that path names ("\" or "/" separators, any letter case), as a
  // usable path; empty when there is none. Relative paths are taken from the current folder.
  std::string ResolvePath(const std::string& path);
  // Drops the cached folder listings.
  void Refresh() {
    listings_.clear();
    folders_.clear();
  }

private:
  // Lower-cased entry name -> entry name as on disk, for one folder.
  using Listing = std::unordered_map<std::string, std::string>;
  const Listing& ListingOf(const std::string& folder);
  // The folder as on disk (ending with "/") for a folder path ending with "/"; empty when
  // there is none. Cached, misses too.
  std::string ResolveFolder(const std::string& folder);

  std::string baseFolder_;
  std::string userFolder_;
  std::string iniFileName_;
  std::unique_ptr<TIniFile> ini_;
  std::vector<std::string> searchList_;
  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<std::string, std::string> folders_;
};

// The file services of the process, or nullptr when none exists.
TFileServices* FileServices();

// The folder of the running executable, ending with "/" (empty when it cannot be read).
std::string ExecutableFolder();
// The base name of the running executable without its extension ("Brisalune").
std::string ExecutableTitle();
