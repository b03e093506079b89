#pragma once
// Text <-> value conversions that never look at the process locale. Every data file (XML
// attributes, INI values) reads and writes numbers through these, so a file written on one
// machine reads the same on any other:
//  - "." is the only decimal separator; no thousands separators ("1,5" is an error);
//  - leading and trailing blanks are ignored; an empty text is an error;
//  - integers take an optional sign and decimal digits, or hexadecimal after "$" or "0x";
//  - "NAN" and "INF" are not numbers (a file never legitimately holds them);
//  - Booleans read "True"/"False" in any letter case or a number (non-zero is true);
//  - floating-point values write in the general format with up to 15 significant digits of
//    the value widened to double ("0.100000001490116" for 0.1f), scientific ("1.5E20",
//    "1E-7") only when the exponent is below -5 or at least 15; Booleans write "true"/"false".
// The Str* functions raise EConvertError naming the text; the Try* variants return false and
// leave the output untouched.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

// 32-bit integers.
bool TryStrToInt(std::string_view text, int32_t& value);
int32_t StrToInt(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t def);
std::string IntToStr(int64_t value);

// Single precision. Values beyond the float range are errors; tiny values round to zero.
bool TryStrToFloat(std::string_view text, float& value);
float StrToFloat(std::string_view text);

// Double precision. Values beyond the double range are errors; tiny values, however they are
// written, read as the nearest subnormal or zero.
bool TryStrToDouble(std::string_view text, double& value);
double StrToDouble(std::string_view text);
double StrToDoubleDef(std::string_view text, double def);

// Floating-point to text (a float argument widens to double, which is what gets written).
std::string FloatToStr(double value);
// A single-precision value in the same layout with the fewest significant digits that read
// back as the same float: 0.1f writes "0.1", not the widened "0.100000001490116". Data the
// tools save goes through this, so an untouched value keeps the text it was read from.
std::string SingleToStr(float value);

// Booleans.
bool TryStrToBool(std::string_view text, bool& value);
bool StrToBool(std::string_view text);
std::string BoolToStr(bool value);

// Date-time as a day count: days since 1899-12-30, the fraction is the time of day.
// Text form "yyyy-mm-dd hh:nn:ss" (time part optional on reading, "hh:nn" allowed);
// a value with no time of day writes the date alone.
bool TryStrToDateTime(std::string_view text, double& value);
double StrToDateTime(std::string_view text);
std::string DateTimeToStr(double value);
// Builds the day count of a calendar date and time; false when a field is out of range.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, double& value);

// Currency: a fixed-point amount with four decimals, held as the amount * 10000.
using Currency = int64_t;
bool TryStrToCurr(std::string_view text, Currency& value);
Currency StrToCurr(std::string_view text);
std::string CurrToStr(Currency value);
