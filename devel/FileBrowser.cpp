/*
 * Lists one folder for the tools' file picker and moves between folders. The constructor picks a
 * starting folder and hands it to Enter. Enter rebuilds the entry list and clears the selection.
 * Open either enters a folder entry, which lists it anew, or records a file entry's full path as
 * chosen.
 */
#include "devel/FileBrowser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/FileServices.h"

namespace fs = std::filesystem;

TFileBrowser::TFileBrowser(const std::string& startFile) {
  std::error_code error;
  fs::path start;
  if (!startFile.empty()) {
    start = fs::path(startFile);
    // A start path that does not exist as given is looked up through the file services; a lookup
    // that throws leaves no start, so the fallback folder is used.
    if (!fs::exists(start, error) && FileServices()) {
      try {
        start = FileServices()->FindFile(startFile);
      } catch (const std::exception&) {
        start.clear();
      }
    }
  }
  fs::path folder = start.empty() ? fs::path() : fs::absolute(start, error).parent_path();
  if (folder.empty() || !fs::is_directory(folder, error))
    folder = FileServices() ? fs::path(FileServices()->BaseFolder()) : fs::current_path(error);
  Enter(folder.lexically_normal().string());
}

void TFileBrowser::Enter(const std::string& folder) {
  std::error_code error;
  fs::path path = fs::path(folder).lexically_normal();
  // Normalising "/data/" keeps the trailing separator with an empty filename; parent_path gives
  // "/data", so a later ".." goes up one real level. The root "/" has no relative path and stays
  // as it is.
  if (path.has_relative_path() && !path.has_filename()) path = path.parent_path();  // no trailing separator
  folder_ = path.string();
  entries_.clear();
  selected_ = -1;
  std::vector<TEntry> folders, files;
  // Errors end the listing instead of throwing; entries read before an error are kept.
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    // An entry whose kind cannot be read counts as a file.
    const bool isFolder = it->is_directory(kindError);
    (isFolder ? folders : files).push_back({it->path().filename().string(), isFolder});
  }
  auto byName = [](const TEntry& a, const TEntry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // Only the root lacks a relative path, so it alone gets no "..".
  if (path.has_relative_path()) entries_.push_back({"..", true});
  entries_.insert(entries_.end(), folders.begin(), folders.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
}

bool TFileBrowser::Open(int index) {
  if (index < 0 || index >= int(entries_.size())) return false;
  // Copied, not referenced: Enter clears entries_ below.
  const TEntry entry = entries_[size_t(index)];
  const fs::path folder(folder_);
  if (entry.folder) {
    Enter(entry.name == ".." ? folder.parent_path().string() : (folder / entry.name).string());
    return false;
  }
  chosen_ = (folder / entry.name).string();
  return true;
}
