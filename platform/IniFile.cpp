/*
 * Keeps an INI file as sections of raw lines, with the parsed key and value beside each line's own
 * text, so a save writes every untouched line back exactly. Every lookup and change first calls
 * RefreshIfChanged, which compares a stat stamp (device, inode, size, nanosecond mtime) and
 * re-parses on any difference. Every change edits the line lists and calls Save, which rebuilds
 * the whole text and hands it to WriteFileAtomically. Section 0 always exists and holds the lines
 * before the first header; lookups skip it.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <string>

#include "platform/Convert.h"
#include "platform/FileIO.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

bool IsIniBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimIni(std::string_view s) {
  while (!s.empty() && IsIniBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsIniBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Both names are trimmed and compared without letter case, so a header "[ Video ]" matches a
// lookup of "video".
bool SameName(std::string_view a, std::string_view b) {
  return SameText(TrimIni(a), TrimIni(b));
}

// One pair is removed only when the same quote opens and closes a value of at least two
// characters; a lone quote, or "x' with unlike quotes, stays as written.
std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) { Reload(); }

// A missing or unreadable file gives the default stamp (exists false), so a file that appears
// later differs from it and is read.
TIniFile::FileStamp TIniFile::StampOf(const std::string& fileName) {
  FileStamp stamp;
  struct stat st{};
  if (::stat(fileName.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.mtimeSec = st.st_mtim.tv_sec;
  stamp.mtimeNsec = st.st_mtim.tv_nsec;
  return stamp;
}

// Const, because reads call it; it rebuilds all mutable state. An unreadable file leaves one empty
// pre-header section and LF line ends, so it reads as empty and a first write creates it with LF.
void TIniFile::Reload() const {
  sections_.clear();
  sections_.push_back(Section{});  // lines before the first header
  crlf_ = false;
  bom_ = false;
  finalNewline_ = true;
  stamp_ = StampOf(fileName_);
  std::string content;
  if (!ReadWholeFile(fileName_, content)) return;
  // A UTF-8 byte-order mark (editors add one) is not part of the first line; it is written back.
  bom_ = content.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (bom_) content.erase(0, 3);
  // One CRLF anywhere makes Save write CRLF after every line, so a mixed file becomes uniform.
  crlf_ = content.find("\r\n") != std::string::npos;
  // Remembered so Save cuts the last line end again; an empty file counts as ending with one.
  finalNewline_ = content.empty() || content.back() == '\n';

  size_t pos = 0;
  while (pos < content.size()) {
    size_t eol = content.find('\n', pos);
    // No empty line is made after a final newline: "a\nb\n" gives two lines, since pos then equals
    // the size and the loop ends.
    std::string_view raw(content.data() + pos, (eol == std::string::npos ? content.size() : eol) - pos);
    pos = eol == std::string::npos ? content.size() : eol + 1;
    // A CR is stripped from each line whatever the file's style.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    Line line;
    line.text = std::string(raw);
    std::string_view t = TrimIni(raw);
    if (!t.empty() && t.front() == '[') {
      size_t close = t.find(']');
      Section section;
      // A header without "]" takes the rest of the line as its name; text after "]" is ignored.
      // The header line itself stays the section's first line.
      section.name = std::string(TrimIni(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      section.hasHeader = true;
      section.lines.push_back(std::move(line));
      sections_.push_back(std::move(section));
      continue;
    }
    // Every other non-blank line not starting with ";" is a key, so a "#" line or stray text is
    // read as a key with the value "".
    if (!t.empty() && t.front() != ';') {
      line.isKey = true;
      size_t eq = t.find('=');
      if (eq == std::string_view::npos) {
        line.key = std::string(t);
      } else {
        line.key = std::string(TrimIni(t.substr(0, eq)));
        line.value = Unquote(TrimIni(t.substr(eq + 1)));
      }
    }
    // Lines go to the latest section: the pre-header one until a header appears.
    sections_.back().lines.push_back(std::move(line));
  }
}

void TIniFile::RefreshIfChanged() const {
  // A changed stamp discards the parsed state and re-reads; nothing is merged.
  if (!(StampOf(fileName_) == stamp_)) Reload();
}

// Starts at 1, so the lines before the first header are never found; of duplicate sections the
// first is found.
const TIniFile::Section* TIniFile::FindSection(std::string_view name) const {
  for (size_t i = 1; i < sections_.size(); ++i)
    if (SameName(sections_[i].name, name)) return &sections_[i];
  return nullptr;
}

TIniFile::Section* TIniFile::FindSection(std::string_view name) {
  // Casts away const on a pointer into sections_, which this non-const caller may change.
  return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

// The first matching key of the first matching section wins; a key line without "=" gives "".
std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
  RefreshIfChanged();
  if (const Section* s = FindSection(section))
    for (const Line& line : s->lines)
      if (line.isKey && SameName(line.key, ident)) return line.value;
  return std::string(def);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const {
  return StrToIntDef(ReadString(section, ident, ""), def);
}

double TIniFile::ReadFloat(std::string_view section, std::string_view ident, double def) const {
  return StrToDoubleDef(ReadString(section, ident, ""), def);
}

// def becomes 1 or 0 so a missing key still gives def; "2" or "0x10" read as true, while "yes"
// does not convert and gives def.
bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  // All checks come before any change, so a rejected write leaves memory and file untouched. A
  // line break, or "]" in a section name, would make the saved file parse into something else.
  std::string_view key = TrimIni(ident);
  if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
      HasLineBreak(key) || HasLineBreak(value) || HasLineBreak(section) ||
      section.find(']') != std::string_view::npos)
    throw EEngineError(Format("TIniFile.WriteString: invalid key or value for [%.*s] %.*s in %s",
                              static_cast<int>(section.size()), section.data(), static_cast<int>(ident.size()),
                              ident.data(), fileName_.c_str()));
  RefreshIfChanged();
  Line line;
  line.isKey = true;
  line.key = std::string(key);
  line.value = std::string(TrimIni(value));
  // The line is rebuilt as key=value with no blanks around "=", so a replaced line loses its old
  // layout.
  line.text = line.key + "=" + std::string(value);
  // A section not found is added at the end of the file.
  Section* s = FindSection(section);
  if (!s) {
    Section added;
    added.name = std::string(TrimIni(section));
    added.hasHeader = true;
    Line header;
    header.text = "[" + added.name + "]";
    added.lines.push_back(std::move(header));
    // A blank line between sections, as written by hand.
    Section& last = sections_.back();
    // An empty line is added only when the last section ends in non-blank text, so added sections
    // never stack blank lines.
    if (!last.lines.empty() && !TrimIni(last.lines.back().text).empty()) last.lines.push_back(Line{});
    sections_.push_back(std::move(added));
    s = &sections_.back();
  }
  // Only the first duplicate key is replaced; later ones stay unchanged.
  bool replaced = false;
  for (Line& existing : s->lines)
    if (existing.isKey && SameName(existing.key, key)) {
      existing = line;
      replaced = true;
      break;
    }
  if (!replaced) {
    // After the section's last key, so trailing blank lines and comments stay between sections.
    size_t at = s->lines.size();
    while (at > 1 && !s->lines[at - 1].isKey) --at;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  }
  // A failing save reloads and rethrows, so the change is gone from memory too.
  Save();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteFloat(std::string_view section, std::string_view ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  RefreshIfChanged();
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Line& line : s->lines)
      if (line.isKey) keys.push_back(line.key);
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  RefreshIfChanged();
  std::vector<std::string> names;
  for (size_t i = 1; i < sections_.size(); ++i) names.push_back(sections_[i].name);
  return names;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
  RefreshIfChanged();
  std::vector<std::string> values;
  if (const Section* s = FindSection(section))
    for (const Line& line : s->lines)
      if (line.isKey) values.push_back(line.key + "=" + line.value);
  return values;
}

bool TIniFile::SectionExists(std::string_view section) const {
  RefreshIfChanged();
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
  RefreshIfChanged();
  if (const Section* s = FindSection(section))
    for (const Line& line : s->lines)
      if (line.isKey && SameName(line.key, ident)) return true;
  return false;
}

// Removes every section of that name, duplicates included, and saves only when one was found.
void TIniFile::EraseSection(std::string_view section) {
  RefreshIfChanged();
  bool erased = false;
  for (size_t i = 1; i < sections_.size();) {
    if (SameName(sections_[i].name, section)) {
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      erased = true;
    } else {
      ++i;
    }
  }
  if (erased) Save();
}

// Only the first matching key is removed; a missing section or key writes nothing.
void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  RefreshIfChanged();
  Section* s = FindSection(section);
  if (!s) return;
  for (size_t i = 0; i < s->lines.size(); ++i)
    if (s->lines[i].isKey && SameName(s->lines[i].key, ident)) {
      s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
      Save();
      return;
    }
}

void TIniFile::UpdateFile() {
  RefreshIfChanged();
  Save();
}

void TIniFile::Save() {
  // Every line of every section, the pre-header lines first, ends with the file's one line end.
  const char* eol = crlf_ ? "\r\n" : "\n";
  std::string content;
  if (bom_) content = "\xEF\xBB\xBF";
  for (const Section& s : sections_)
    for (const Line& line : s.lines) {
      content += line.text;
      content += eol;
    }
  // Cuts the last line end when the file had none, e.g. "a=1\n" back to "a=1"; the size test
  // leaves empty or BOM-only content uncut.
  if (!finalNewline_ && content.size() > (bom_ ? 3u : 0u)) content.resize(content.size() - std::char_traits<char>::length(eol));

  try {
    WriteFileAtomically(fileName_, content);
  } catch (...) {
    // The file on disk is what holds: forget the change that could not be written.
    Reload();
    throw;
  }
  // Stamped after the rename, so this object's own save does not look like an outside change on
  // the next read.
  stamp_ = StampOf(fileName_);
}

std::string IniValueError(const TIniFile& ini, std::string_view section, std::string_view key,
                          const std::string& problem) {
  // "%.*s" prints each view by its length, since a view need not end in a NUL.
  return Format("%s, [%.*s] %.*s: %s", ini.FileName().c_str(), int(section.size()), section.data(), int(key.size()),
                key.data(), problem.c_str());
}
