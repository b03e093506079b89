#pragma once
// What the tools' file picker shows and does, without drawing: the entries of one folder
// (sub-folders first, each group sorted by name, ".." above them unless at the root), and
// opening an entry, which enters a folder or chooses a file.
#include <string>
#include <vector>

class TFileBrowser {
public:
  struct TEntry {
    std::string name;
    bool folder = false;
  };
  // Starts in the folder of startFile when it names one that exists (a bare name is looked up
  // through the file services), else in the program's base folder, else the current one.
  explicit TFileBrowser(const std::string& startFile);

  const std::string& Folder() const { return folder_; }
  const std::vector<TEntry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  void Select(int index) { selected_ = index >= 0 && index < int(entries_.size()) ? index : -1; }
  // A folder is entered (false); a file is chosen (true, Chosen() holds its full path).
  bool Open(int index);
  // Lists another folder; an unreadable one lists nothing.
  void Enter(const std::string& folder);
  const std::string& Chosen() const { return chosen_; }

private:
  std::string folder_, chosen_;
  std::vector<TEntry> entries_;
  int selected_ = -1;
};
