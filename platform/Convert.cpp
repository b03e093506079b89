/*
 * Converts between text and 32-bit integers, floats, doubles, Booleans, day-count date-times and
 * four-decimal currency, using from_chars and to_chars so the locale never matters. Every reader
 * first trims blanks and checks the text with LooksDecimal or its own scanner, so from_chars only
 * ever sees plain decimal forms. Each Try* function writes its output only on success, and its
 * Str* wrapper turns a false into EConvertError carrying the escaped text. The float, Boolean and
 * currency readers fall back on TryStrToDouble for out-of-range, numeric or exponent forms.
 * FloatToStr and SingleToStr share GeneralFormatLayout. Date-times pass through the civil-day
 * algorithms, shifted to the 1899-12-30 epoch.
 */
#include "platform/Convert.h"
#include "platform/DataError.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Only space, tab, CR and LF count as blanks, so any other control byte leaves the text invalid.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// what finishes the phrase "is not a valid ...", for example "integer value"; the text is escaped
// because it may come from a damaged file.
[[noreturn]] void RaiseConvert(const char* what, std::string_view text) {
  throw EConvertError("'" + EscapedText(text) + "' is not a valid " + what);
}

// A decimal number as from_chars reads it, restricted to digits, one ".", and an exponent:
// from_chars would also take "inf", "nan" and hexadecimal floats, which data never holds.
bool LooksDecimal(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; digits = true; }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; digits = true; }
  }
  // A lone sign, ".", or "-." has no digits and fails, while "5." and ".5" pass because either
  // side of the point may carry them.
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool expDigits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; expDigits = true; }
    // An "e" needs at least one digit after it, so "1e" and "1e+" fail.
    if (!expDigits) return false;
  }
  // Anything left over fails, such as "inf", "0x1p3" or a thousands comma.
  return i == s.size();
}

template <typename T>
std::from_chars_result ParseFloat(std::string_view s, T& out) {
  // from_chars does not take a leading "+".
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // The general format accepts both "1.5" and "1.5e3"; callers compare end with the text's end to
  // reject trailing characters.
  return std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
}

// The power of ten of the first significant digit of a text that LooksDecimal accepts:
// 2 for "123.4", -3 for "0.0015", 5 for "1e5"; 0 for a zero. Absurd exponents saturate.
long long LeadingPowerOfTen(std::string_view s) {
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  long long integerDigits = 0, lead = 0;
  bool found = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++integerDigits)
    if (!found && s[i] != '0') {
      found = true;
      lead = integerDigits;  // index of the digit for now
    }
  if (found) {
    // This turns the index into a power: in "0123" the "1" is index 1 of 4 integer digits, so lead
    // = 4 - 1 - 1 = 2.
    lead = integerDigits - 1 - lead;
  } else if (i < s.size() && s[i] == '.') {
    ++i;
    for (long long j = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++j)
      if (s[i] != '0') {
        found = true;
        // For "0.0015" the first non-zero decimal is at j = 2, which gives -3.
        lead = -(j + 1);
        break;
      }
  }
  if (!found) return 0;
  while (i < s.size() && s[i] != 'e' && s[i] != 'E') ++i;
  if (i == s.size()) return lead;
  ++i;
  // LooksDecimal guarantees at least one digit after "e", so s[i] is inside the text here.
  bool negative = s[i] == '-';
  if (s[i] == '+' || s[i] == '-') ++i;
  long long exponent = 0;
  // Clamping at 1e9 keeps an exponent with many digits from overflowing, while its sign still
  // decides the outcome.
  for (; i < s.size(); ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000000LL);
  return lead + (negative ? -exponent : exponent);
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so February and its leap day fall at the end of the computed
  // year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // This is the day of the year counted from March 1, so March 1 is 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 Gregorian years, which hold 146097 days.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// This is the inverse of DaysFromCivil: it splits a day count since 1970-01-01 into a year, a
// month from 1 to 12 and a day.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted at the end of the March-based year, so they move to the
  // following calendar year.
  y += m <= 2;
}

// Day 0 of the day count is 1899-12-30.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12; TryEncodeDateTime checks the month before it calls this.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads a run of 1..maxDigits digits at pos.
bool ReadNumber(std::string_view s, size_t& pos, int maxDigits, int& out) {
  size_t start = pos;
  int v = 0;
  // Reading stops after maxDigits, so "20245" with maxDigits 4 yields 2024 and leaves the "5" for
  // the caller to reject.
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && static_cast<int>(pos - start) < maxDigits) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  // With no digit at pos, out and pos stay unchanged.
  if (pos == start) return false;
  out = v;
  return true;
}

}  // namespace

// ---- integers ----

bool TryStrToInt(std::string_view text, int32_t& value) {
  std::string_view s = Trim(text);
  bool negative = false;
  // The sign comes before the radix prefix, so "-$10" reads -16.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // A bare sign, "$" or "-$" fails here.
  if (s.empty()) return false;
  uint64_t magnitude = 0;
  // from_chars rejects a second sign, and a magnitude beyond 64 bits reports out of range, so both
  // fail.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  int64_t v;
  // With "$80000000" the magnitude becomes int32 min, -2147483648.
  if (base == 16 && !negative) {
    // Hexadecimal text may spell a negative value in two's complement ("$FFFFFFFF" is -1).
    if (magnitude > 0xFFFFFFFFull) return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
  } else {
    // Up to 2^31 is allowed so that "-2147483648" reads; a negative hex text such as "-$FFFFFFFF"
    // fails here.
    if (magnitude > 0x80000000ull) return false;
    v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // "2147483648" passes the magnitude check but fails here.
    if (v > std::numeric_limits<int32_t>::max()) return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t v;
  if (!TryStrToInt(text, v)) RaiseConvert("integer value", text);
  return v;
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
  int32_t v;
  return TryStrToInt(text, v) ? v : def;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

// ---- floating point ----

bool TryStrToFloat(std::string_view text, float& value) {
  std::string_view s = Trim(text);
  // This rejects "inf", "nan" and hexadecimal floats before from_chars sees them.
  if (!LooksDecimal(s)) return false;
  float f;
  auto [end, ec] = ParseFloat(s, f);
  if (end != s.data() + s.size()) return false;
  // "1e-50" reads as 1e-50 through double and then rounds to 0 as a float, while "1e39" exceeds
  // FLT_MAX and fails.
  if (ec == std::errc::result_out_of_range) {
    // Underflow rounds to zero (or a denormal); overflow is an error.
    double d;
    if (!TryStrToDouble(s, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    f = static_cast<float>(d);
  } else if (ec != std::errc()) {
    return false;
  }
  value = f;
  return true;
}

float StrToFloat(std::string_view text) {
  float v;
  if (!TryStrToFloat(text, v)) RaiseConvert("floating point value", text);
  return v;
}

bool TryStrToDouble(std::string_view text, double& value) {
  std::string_view s = Trim(text);
  if (!LooksDecimal(s)) return false;
  double d;
  auto [end, ec] = ParseFloat(s, d);
  if (end != s.data() + s.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // libstdc++ reports underflow as out of range as well; only overflow is an error. A value
    // below one in magnitude can only have underflowed: it reads as the nearest double, a
    // subnormal or zero with the text's sign.
    if (LeadingPowerOfTen(s) < 0) {
      long double wide;
      d = ParseFloat(s, wide).ec == std::errc() ? static_cast<double>(wide) : 0.0;
      // The sign of the text survives: "-1e-400" reads -0.0.
      if (d == 0.0 && s.front() == '-') d = -0.0;
    } else {
      // The largest doubles write as "1.79769313486232E308", a hair above the range once
      // rounded to 15 digits; they read back as the largest double.
      long double wide;
      auto r = ParseFloat(s, wide);
      // With a leading power of zero or more, the failure was an overflow. "1.79769313486232E308"
      // lies about 2.6e-15 above DBL_MAX, inside the 1e-14 tolerance, while "1.8E308" is about
      // 1.3e-3 above it and fails.
      if (r.ec != std::errc() || std::fabs(wide) > static_cast<long double>(std::numeric_limits<double>::max()) * (1.0L + 1e-14L))
        return false;
      d = wide < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
  } else if (ec != std::errc()) {
    return false;
  }
  value = d;
  return true;
}

double StrToDouble(std::string_view text) {
  double v;
  if (!TryStrToDouble(text, v)) RaiseConvert("floating point value", text);
  return v;
}

double StrToDoubleDef(std::string_view text, double def) {
  double v;
  return TryStrToDouble(text, v) ? v : def;
}

namespace {

// The general format's layout of scientific digits from to_chars ("[-]d.ddde[+-]xx"):
// trailing zeros dropped, plain notation unless the exponent is below -5 or at least 15.
std::string GeneralFormatLayout(std::string_view sci) {
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digits += c;
  int exponent = 0;
  // from_chars for integers does not take "+", so a "+" after the "e" is skipped.
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // Exponent -7 with digits "1" writes "1E-7", and exponent 20 with digits "15" writes "1.5E20".
  if (exponent < -5 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    out += "0.";
    // With exponent -3 and digits "15", two zeros go after "0.", which gives "0.0015".
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    size_t intDigits = static_cast<size_t>(exponent) + 1;
    // When the digits are fewer than the integer places, zeros pad the result: 1.5e3 has digits
    // "15" and 4 places, which gives "1500".
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      // With digits "1234" and 3 integer places, this writes "123.4".
      out.append(digits, 0, intDigits);
      out += '.';
      out.append(digits, intDigits, std::string::npos);
    }
  }
  return out;
}

}  // namespace

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // -0.0 compares equal to 0.0, so it also writes "0".
  if (value == 0.0) return "0";
  // 15 significant digits, then the layout of the general format.
  char buf[64];
  // A precision of 14 after the point means 15 significant digits: 0.1f widened becomes
  // "1.00000000000000e-01"-style digits of the double, which gives "0.100000001490116".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  if (ec != std::errc()) return "0";
  return GeneralFormatLayout(std::string_view(buf, static_cast<size_t>(end - buf)));
}

std::string SingleToStr(float value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0.0f) return "0";
  // The fewest digits that read back as this very float.
  char buf[64];
  // With no precision, the float overload gives the shortest digits that round-trip: 0.1f gives
  // "1e-01", which is laid out as "0.1".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc()) return "0";
  return GeneralFormatLayout(std::string_view(buf, static_cast<size_t>(end - buf)));
}

// ---- Booleans ----

bool TryStrToBool(std::string_view text, bool& value) {
  std::string_view s = Trim(text);
  // Any letter case matches, so "TRUE" and "False" read.
  if (SameText(s, "true")) {
    value = true;
    return true;
  }
  if (SameText(s, "false")) {
    value = false;
    return true;
  }
  double d;
  // Other texts read as a number: "0.0" is false, "2" is true, and "yes" or "" fail.
  if (!TryStrToDouble(s, d)) return false;
  value = d != 0.0;
  return true;
}

bool StrToBool(std::string_view text) {
  bool v;
  if (!TryStrToBool(text, v)) RaiseConvert("boolean value", text);
  return v;
}

std::string BoolToStr(bool value) { return value ? "true" : "false"; }

// ---- date-time ----

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, double& value) {
  // The month is checked first, and || stops early, so DaysInMonth only ever sees 1..12.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  const double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                          kEpochOffset);
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before day 0 the fraction still counts forward from midnight of the day: -1.25 is
  // 1899-12-29 06:00.
  value = days < 0 ? days - time : days + time;
  return true;
}

bool TryStrToDateTime(std::string_view text, double& value) {
  std::string_view s = Trim(text);
  size_t pos = 0;
  int y, mo, d, h = 0, mi = 0, sec = 0;
  // The year takes 1 to 4 digits, so "24-1-5" reads as 0024-01-05.
  if (!ReadNumber(s, pos, 4, y) || pos >= s.size() || s[pos++] != '-') return false;
  if (!ReadNumber(s, pos, 2, mo) || pos >= s.size() || s[pos++] != '-') return false;
  if (!ReadNumber(s, pos, 2, d)) return false;
  if (pos < s.size()) {
    // The date and time may be separated by any run of spaces and "T"s, such as
    // "2024-01-05T10:00".
    if (s[pos] != ' ' && s[pos] != 'T') return false;
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) ++pos;
    if (!ReadNumber(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':') return false;
    if (!ReadNumber(s, pos, 2, mi)) return false;
    if (pos < s.size()) {
      // The seconds are optional, and a ":" must introduce them.
      if (s[pos++] != ':' || !ReadNumber(s, pos, 2, sec)) return false;
    }
    if (pos != s.size()) return false;
  }
  // Calendar ranges are checked there, so "2023-02-29" fails although it parses.
  return TryEncodeDateTime(y, mo, d, h, mi, sec, value);
}

double StrToDateTime(std::string_view text) {
  double v;
  if (!TryStrToDateTime(text, v)) RaiseConvert("date and time", text);
  return v;
}

std::string DateTimeToStr(double value) {
  // Beyond 3e6 days, roughly 8200 years either side of 1899, the value writes as a plain number
  // instead of a date.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return FloatToStr(value);
  double whole = std::trunc(value);
  // The fraction is taken as an absolute value to match the encoding: -1.25 has whole -1 and
  // fraction 0.25, which is 21600 seconds, giving 1899-12-29 06:00:00.
  double fraction = std::fabs(value - whole);
  // Round to the second; a time that rounds to midnight moves to the next day.
  int64_t seconds = static_cast<int64_t>(std::nearbyint(fraction * 86400.0));
  int64_t day = static_cast<int64_t>(whole);
  // 0.9999999 rounds to 86400 seconds and becomes day 1 at 00:00:00. For negative values the day
  // moves down: -1.9999999 becomes day -2, the encoding of 1899-12-28.
  if (seconds >= 86400) {
    seconds -= 86400;
    day += value < 0 ? -1 : 1;
  }
  int64_t y;
  unsigned m, d;
  CivilFromDays(day + kEpochOffset, y, m, d);
  char buf[64];
  // A time of exactly midnight writes the date alone.
  if (seconds == 0)
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  else
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(y), m, d,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buf;
}

// ---- currency ----

bool TryStrToCurr(std::string_view text, Currency& value) {
  std::string_view s = Trim(text);
  // Exponent forms and non-decimal text both go through TryStrToDouble; non-decimal text also
  // fails there.
  if (!LooksDecimal(s) || s.find_first_of("eE") != std::string_view::npos) {
    // An exponent form goes through double; four decimals are all currency keeps.
    double d;
    // The bound of 9.2e14 keeps d * 10000 below the int64 maximum of about 9.22e18.
    if (!TryStrToDouble(s, d) || std::fabs(d) >= 9.2e14) return false;
    // "1.5e-5" gives 0.15 units, which rounds to 0.
    value = static_cast<Currency>(std::nearbyint(d * 10000.0));
    return true;
  }
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Exact decimal: integer part, then up to four decimals, the rest rounds half to even.
  __int128 v = 0;
  size_t i = 0;
  for (; i < s.size() && s[i] != '.'; ++i) {
    v = v * 10 + (s[i] - '0');
    // Integer parts above 2^60 stop early; the final check still limits the integer part to about
    // 922337203685477.
    if (v > static_cast<__int128>(1) << 60) return false;
  }
  int decimals = 0;
  int roundDigit = -1;
  bool restNonZero = false;
  if (i < s.size()) ++i;
  for (; i < s.size(); ++i) {
    int digit = s[i] - '0';
    // The first four decimals go into v, the fifth becomes the rounding digit, and later digits
    // only break a tie.
    if (decimals < 4) {
      v = v * 10 + digit;
      ++decimals;
    } else if (roundDigit < 0) {
      roundDigit = digit;
    } else if (digit != 0) {
      restNonZero = true;
    }
  }
  // "1.5" gives 15, which scales to 15000.
  for (; decimals < 4; ++decimals) v *= 10;
  // Rounding works on the magnitude before the sign, so halves round the same way for both signs.
  // "0.00005" stays 0 because 0 is even, "0.00015" becomes 2, and "0.000051" becomes 1.
  if (roundDigit > 5 || (roundDigit == 5 && (restNonZero || (v & 1)))) ++v;
  if (negative) v = -v;
  if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min()) return false;
  value = static_cast<Currency>(v);
  return true;
}

Currency StrToCurr(std::string_view text) {
  Currency v;
  if (!TryStrToCurr(text, v)) RaiseConvert("currency value", text);
  return v;
}

std::string CurrToStr(Currency value) {
  bool negative = value < 0;
  // Subtracting in uint64 keeps the magnitude of the int64 minimum well-defined.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string out = negative ? "-" : "";
  // -12345 writes "-1" followed by ".2345", and 15000 writes "1" followed by ".5" once the
  // fraction "5000" loses its trailing zeros.
  out += std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(fraction));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += '.' + f;
  }
  return out;
}
