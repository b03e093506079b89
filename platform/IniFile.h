#pragma once
// INI files with these semantics, which all settings files of the programs rely on:
//  - section and key names compare without letter case; blanks around names and values are
//    trimmed, and one pair of matching quotes around a value is removed;
//  - a missing section or key gives the caller's default;
//  - ReadInteger takes decimal or "0x" hexadecimal text; ReadFloat reads "." decimals whatever
//    the process locale is; ReadBool reads the value as an integer (non-zero is true); text
//    that does not convert gives the default;
//  - lines without "=" are keys of their section (ReadSection lists them, their value is "");
//    lines starting with ";" are comments; both, like every line not written to, are kept;
//  - the first of duplicate keys is the one read and written;
//  - every Write*, DeleteKey and EraseSection goes to the file at once (write-through):
//    the whole file is written to a temporary file in the same folder and renamed over the
//    old one, so a failed write never loses the old file; CRLF files stay CRLF, and a UTF-8
//    byte-order mark is skipped on reading and kept on writing;
//  - the object re-reads the file when it changed on disk, so two objects on one file agree.
// A missing file reads as empty; the first write creates it. A failed write raises
// Exception("Unable to write to <file>").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
public:
  explicit TIniFile(std::string fileName);
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
  int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
  double ReadFloat(std::string_view section, std::string_view ident, double def) const;
  bool ReadBool(std::string_view section, std::string_view ident, bool def) const;

  // Key names and values may not hold line breaks, nor key names "=" or a leading "[" or ";";
  // such a write raises EEngineError rather than corrupt the file.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
  void WriteFloat(std::string_view section, std::string_view ident, double value);
  // Writes "1" or "0".
  void WriteBool(std::string_view section, std::string_view ident, bool value);

  // The key names of a section, in file order (empty for a missing section).
  std::vector<std::string> ReadSection(std::string_view section) const;
  // The section names, in file order.
  std::vector<std::string> ReadSections() const;
  // "key=value" for every key of a section, in file order.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view ident) const;

  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view ident);
  // Writes the file as held now (writes already happen on each call; kept for callers that
  // flush explicitly).
  void UpdateFile();

private:
  struct Line {
    std::string text;   // the line as read, without its line end
    bool isKey = false; // a key line (with or without "=")
    std::string key;    // trimmed key name
    std::string value;  // trimmed value, quotes removed
  };
  struct Section {
    std::string name;        // as written in the header; empty for lines before the first header
    bool hasHeader = false;
    std::vector<Line> lines;
  };
  struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t mtimeSec = 0, mtimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
  };

  void Reload() const;
  void RefreshIfChanged() const;
  void Save();
  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  static FileStamp StampOf(const std::string& fileName);

  std::string fileName_;
  mutable std::vector<Section> sections_;
  mutable bool crlf_ = false;
  mutable bool bom_ = false;
  mutable bool finalNewline_ = true;
  mutable FileStamp stamp_;
};

// The text of an error about one value: "<file>, [<section>] <key>: <problem>". The problem
// says what is allowed, so a player can mend the file by hand.
std::string IniValueError(const TIniFile& ini, std::string_view section, std::string_view key,
                          const std::string& problem);
