/*
 * Reads typed values from an INI file and applies each key's rules. Every reader starts from Text,
 * which is empty for a missing key, so a missing key returns the default before any parsing.
 * Integer and PowerOfTwo go through ReadWritten and WholeNumber, which read 32 bits and turn
 * longer digit strings into the 64-bit limit of their sign. Float and Bool parse the text
 * themselves. Unreadable text gets a warning and the default; text out of range goes to Refuse,
 * which throws with the owner as prefix.
 */
#include "core/SettingsReader.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "core/Console.h"
#include "platform/Convert.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

namespace {
// v > 0 shuts out zero and negatives; v & (v - 1) clears the lowest set bit, so only a single set
// bit leaves 0: 8 & 7 is 0, but 12 & 11 is 8.
bool IsPowerOfTwo(int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Text written as a whole number the 32-bit reading cannot hold: a sign, then decimal digits,
// or hexadecimal ones after "$" or "0x". negative: the sign was "-".
bool IsLongWholeNumber(std::string_view text, bool& negative) {
  negative = false;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  bool hex = false;
  if (!text.empty() && text.front() == '$') {
    hex = true;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex = true;
    text.remove_prefix(2);
  }
  // A sign or prefix with no digits after it, such as "-" or "$", is no number; a bare "0x" is too
  // short to count as a prefix and fails as decimal at the "x".
  if (text.empty()) return false;
  for (const char c : text)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  return true;
}
}  // namespace

std::string TSettingsReader::Text(std::string_view section, std::string_view key) const {
  return ini_.ReadString(section, key, "");
}

void TSettingsReader::Warn(std::string_view section, std::string_view key, const std::string& problem) const {
  ConsoleLog("Warning", IniValueError(ini_, section, key, problem));
}

void TSettingsReader::WarnUnreadable(std::string_view section, std::string_view key, const std::string& text,
                                     const std::string& kind, const std::string& used) const {
  Warn(section, key, Format("\"%s\" is not %s; %s is used", EscapedText(text).c_str(), kind.c_str(), used.c_str()));
}

void TSettingsReader::Refuse(std::string_view section, std::string_view key, const std::string& allowed) const {
  const std::string text = EscapedText(Text(section, key));
  const std::string problem = IniValueError(ini_, section, key, Format("%s, not \"%s\"", allowed.c_str(), text.c_str()));
  // The key's text is read again for the message; with an empty owner the message is the
  // IniValueError text alone.
  throw EEngineError(owner_.empty() ? problem : owner_ + ": " + problem);
}

TSettingsReader::TWritten TSettingsReader::WholeNumber(std::string_view section, std::string_view key,
                                                       int64_t& value) const {
  const std::string text = Text(section, key);
  if (text.empty()) return TWritten::Missing;
  int32_t number = 0;
  if (TryStrToInt(text, number)) {
    value = number;
    return TWritten::Read;
  }
  // A player who wrote too many digits gets the range, not a word about the spelling.
  bool negative = false;
  // Reached only after the 32-bit reading failed: " -99999999999" is trimmed, the sign is taken,
  // and all its digits are decimal, so value becomes the int64 minimum.
  if (IsLongWholeNumber(text, negative)) {
    value = negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return TWritten::Read;
  }
  return TWritten::Unreadable;
}

bool TSettingsReader::ReadWritten(std::string_view section, std::string_view key, int32_t def, int64_t& value) const {
  // WholeNumber leaves value alone unless it reads one.
  value = def;
  // On Missing or Unreadable, value still holds def and the false return makes callers skip their
  // range check, which is why a default is never refused.
  switch (WholeNumber(section, key, value)) {
  case TWritten::Read:
    return true;
  case TWritten::Unreadable:
    WarnUnreadable(section, key, Text(section, key), "a whole number", IntToStr(def));
    break;
  case TWritten::Missing:
    break;
  }
  return false;
}

int32_t TSettingsReader::Integer(std::string_view section, std::string_view key, int32_t def, int32_t min,
                                 int32_t max, const std::string& allowed) const {
  int64_t value = 0;
  // value is 64-bit so a limit from WholeNumber stays out of every int32 range: "99999999999" with
  // min 1 and max 100 gives INT64_MAX, which is above 100 and refused. Refuse never returns, so
  // the cast below narrows only def or a value within [min, max].
  if (ReadWritten(section, key, def, value) && (value < min || value > max))
    Refuse(section, key,
           allowed.empty() ? Format("%.*s must be from %d to %d", int(key.size()), key.data(), min, max) : allowed);
  return int32_t(value);
}

int32_t TSettingsReader::PowerOfTwo(std::string_view section, std::string_view key, int32_t def, int32_t min,
                                    int32_t max) const {
  int64_t value = 0;
  // A written "48" lies between 32 and 64, but 48 & 47 is 32, so it is refused.
  if (ReadWritten(section, key, def, value) && (!IsPowerOfTwo(value) || value < min || value > max))
    Refuse(section, key, Format("%.*s must be a power of 2 from %d to %d", int(key.size()), key.data(), min, max));
  return int32_t(value);
}

double TSettingsReader::Float(std::string_view section, std::string_view key, double def, double min,
                              double max) const {
  const std::string text = Text(section, key);
  if (text.empty()) return def;
  double value = 0;
  if (!TryStrToDouble(text, value)) {
    WarnUnreadable(section, key, text, "a number", FloatToStr(def));
    return def;
  }
  // NaN compares false with both bounds and would pass the range test alone, so isfinite comes
  // first; infinities are refused the same way.
  if (!std::isfinite(value) || value < min || value > max)
    Refuse(section, key,
           Format("%.*s must be from %s to %s", int(key.size()), key.data(), FloatToStr(min).c_str(),
                  FloatToStr(max).c_str()));
  return value;
}

bool TSettingsReader::Bool(std::string_view section, std::string_view key, bool def) const {
  const std::string text = Text(section, key);
  if (text.empty()) return def;
  int32_t value = 0;
  // Bool has no out-of-range case: any integer that reads is accepted, 2 or -1 being true, and
  // text that fails the 32-bit reading only warns and gives def.
  if (!TryStrToInt(text, value)) {
    WarnUnreadable(section, key, text, "0 or 1", def ? "1" : "0");
    return def;
  }
  return value != 0;
}

std::string TSettingsReader::SectionName(std::string_view section, std::string_view key, std::string_view def,
                                         bool emptyAllowed) const {
  // ValueExists tells a key written empty from a missing one, which Text cannot; only the missing
  // key falls back to def, which is not checked against the file's sections.
  if (!ini_.ValueExists(section, key)) return std::string(def);
  const std::string name = Text(section, key);
  if (name.empty() && emptyAllowed) return name;
  if (name.empty() || !ini_.SectionExists(name))
    Refuse(section, key,
           Format("%.*s must name a section of this file", int(key.size()), key.data()));
  return name;
}
