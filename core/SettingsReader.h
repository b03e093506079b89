#pragma once
// Values of a settings file a player may edit by hand ("Engine.ini"), read with their rules:
//  - a missing key, or one without a value, gives the default without a word;
//  - text that does not read as the key's kind ("GridSizeX=lots", "Disabled=maybe") gives the
//    default, as the INI layer always has (stored files rely on it), and a warning in the log
//    that names the file, section and key, the text and the value used;
//  - a number written outside the key's range (the default is the caller's and not checked),
//    a whole number too large for any of them ("99999999999") included, or a section name
//    that names no section of the file, is refused with EEngineError "<owner>: <file>, [<section>] <key>: <what is allowed>, not
//    "<text>"" (IniValueError), so a player can mend the file by hand.
// Booleans keep the INI layer's reading: an integer, non-zero is true.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class TIniFile;

class TSettingsReader {
public:
  // owner: "Class.Method" that reads the values, the first words of every error; may be empty.
  TSettingsReader(const TIniFile& ini, std::string owner) : ini_(ini), owner_(std::move(owner)) {}

  // allowed: what the error says is allowed, when not "<key> must be from <min> to <max>".
  int32_t Integer(std::string_view section, std::string_view key, int32_t def, int32_t min, int32_t max,
                  const std::string& allowed = {}) const;
  // A power of two from min to max (both powers of two).
  int32_t PowerOfTwo(std::string_view section, std::string_view key, int32_t def, int32_t min, int32_t max) const;
  // A finite number from min to max.
  double Float(std::string_view section, std::string_view key, double def, double min, double max) const;
  bool Bool(std::string_view section, std::string_view key, bool def) const;
  // The name of another section of the same file (a quality section). The default need not
  // exist: without the key, or with it empty when emptyAllowed, every key of the named
  // section then takes its own default. A name given that names no section is refused.
  std::string SectionName(std::string_view section, std::string_view key, std::string_view def,
                          bool emptyAllowed) const;

  // What is written for a key read as a whole number, without a word said: Missing (no key, or
  // no value), Unreadable (text that is no whole number) or Read, with value the number (one
  // beyond 32 bits as the 64-bit limit of its sign). For settings with their own way to tell
  // the player (a box) rather than the log.
  enum class TWritten { Missing, Unreadable, Read };
  TWritten WholeNumber(std::string_view section, std::string_view key, int64_t& value) const;
  // The key's text, trimmed; empty when the key is missing.
  std::string Text(std::string_view section, std::string_view key) const;

  const TIniFile& Ini() const { return ini_; }
  // A warning in the log about the value of section/key: "Warning: <file>, [<section>] <key>:
  // <problem>", for a value taken in another way than written.
  void Warn(std::string_view section, std::string_view key, const std::string& problem) const;
  // Raises the error for a value of section/key, with its text, saying what is allowed.
  [[noreturn]] void Refuse(std::string_view section, std::string_view key, const std::string& allowed) const;

private:
  // value := the whole number written for the key (true), else def (false; with a warning when
  // there is text that is no whole number). One beyond 32 bits reads as the 64-bit limit of its
  // sign, so that every range refuses it.
  bool ReadWritten(std::string_view section, std::string_view key, int32_t def, int64_t& value) const;
  void WarnUnreadable(std::string_view section, std::string_view key, const std::string& text,
                      const std::string& kind, const std::string& used) const;

  const TIniFile& ini_;
  std::string owner_;
};
