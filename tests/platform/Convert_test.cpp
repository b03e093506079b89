/*
 * Tests the text conversions. Numbers are read and written with a dot whatever the locale,
 * booleans are parsed from words or numbers, floats are written with 15 significant digits or the
 * shortest text that reads back, integers are read in decimal or hexadecimal, and dates and
 * currency are read and written. The CommaLocale fixture switches the global C++ locale, and a C
 * locale if one is installed, to a comma decimal point so the tests show the conversions ignore
 * it. The Try forms return false and leave their output untouched; the Str forms throw
 * EConvertError.
 */
#include "platform/Convert.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// A numpunct with a comma decimal point and a dot thousands separator, the way German and
// many other locales spell numbers. The machine has no such C locale installed, so the
// process-wide C++ locale is switched to this facet instead; when a comma C locale exists it
// is set too.
struct CommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // "\3" groups the digits in threes, as in 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

class CommaLocale : public ::testing::Test {
protected:
  void SetUp() override {
    // locale::global returns the previous global locale, which TearDown restores; the locale owns
    // the facet created with new.
    oldGlobal_ = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"})
      if (std::setlocale(LC_ALL, name)) {
        cLocale_ = name;
        break;
      }
    std::ostringstream check;
    check << 1.5;
    // The test stops if streams do not yet print a comma, because then it would not check
    // anything.
    ASSERT_EQ(check.str(), "1,5") << "the comma locale did not take effect";
  }
  void TearDown() override {
    std::locale::global(oldGlobal_);
    // Resets to "C" rather than to whatever C locale was set before.
    std::setlocale(LC_ALL, "C");
  }
  std::locale oldGlobal_;
  std::string cLocale_;
};

TEST_F(CommaLocale, DotIsTheDecimalSeparatorAndCommaIsAnError) {
  EXPECT_EQ(StrToDouble("1.5"), 1.5);
  EXPECT_EQ(StrToFloat("1.5"), 1.5f);
  EXPECT_EQ(StrToDouble(" -2.25e2 "), -225.0);
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(-1234.5), "-1234.5");
  EXPECT_THROW(StrToDouble("1,5"), EConvertError);
  EXPECT_THROW(StrToFloat("1,5"), EConvertError);
  // Thousands grouping is not accepted in integers, even under this locale.
  EXPECT_THROW(StrToInt("1.000"), EConvertError);
  EXPECT_THROW(StrToBool("1,5"), EConvertError);
  double d = 7;
  EXPECT_FALSE(TryStrToDouble("1,5", d));
  EXPECT_EQ(d, 7);  // untouched on failure
}

TEST_F(CommaLocale, BooleanTable) {
  struct Case {
    const char* text;
    bool ok;
    bool value;
  } cases[] = {
      {"True", true, true},   {"true", true, true},    {"TRUE", true, true},  {"tRuE", true, true},
      {"False", true, false}, {"false", true, false},  {"FALSE", true, false}, {"1", true, true},
      {"-1", true, true},     {"2", true, true},       {"0.5", true, true},   {"0", true, false},
      {"0.0", true, false},   {" true ", true, true},  {"", false, false},    {"yes", false, false},
      {"T", false, false},    {"on", false, false},    {"truex", false, false}, {"1,5", false, false},
  };
  for (const Case& c : cases) {
    // v starts as the opposite of the expected value, so a matching v proves TryStrToBool wrote
    // it.
    bool v = !c.value;
    EXPECT_EQ(TryStrToBool(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
      EXPECT_EQ(StrToBool(c.text), c.value);
    } else {
      EXPECT_THROW(StrToBool(c.text), EConvertError) << '"' << c.text << '"';
    }
  }
  EXPECT_EQ(BoolToStr(true), "true");
  EXPECT_EQ(BoolToStr(false), "false");
}

TEST_F(CommaLocale, FloatsWriteFifteenSignificantDigitsOfTheWidenedValue) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1f, "0.100000001490116"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0f / 3.0f, "0.666666686534882"},
      {100.0, "100"},
      {-0.5, "-0.5"},
      {0.0, "0"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e20, "1E20"},
      {0.00001, "0.00001"},
      {0.000001234, "1.234E-6"},
      {9.9999999999999999, "10"},
      {3.14159265358979, "3.14159265358979"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  // What is written reads back as the same float.
  for (float f : {0.1f, 1.0f / 3.0f, 123.456f, -7.77e-8f, std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                  std::numeric_limits<float>::denorm_min()})
    EXPECT_EQ(StrToFloat(FloatToStr(f)), f) << f;
  // The largest double rounds above the range at 15 digits; it still reads back.
  EXPECT_EQ(StrToDouble(FloatToStr(std::numeric_limits<double>::max())), std::numeric_limits<double>::max());
  EXPECT_EQ(StrToDouble(FloatToStr(-std::numeric_limits<double>::max())), -std::numeric_limits<double>::max());
}

// Single-precision values as the tools save them: the text a data file gave reads back to the
// same float and is written the same way again, not as the widened double.
TEST(Convert, SingleToStrWritesTheShortestTextOfTheFloat) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.01f, "0.01"},      {126.37f, "126.37"}, {-0.55f, "-0.55"},      {0.1f, "0.1"},
      {10.0f, "10"},        {-1.0f, "-1"},       {0.0f, "0"},            {-0.0f, "0"},
      {1e20f, "1E20"},      {1.5e-6f, "1.5E-6"}, {0.00001f, "0.00001"},  {16777216.0f, "16777216"},
  };
  for (const Case& c : cases) EXPECT_EQ(SingleToStr(c.value), c.text) << c.value;
  for (float f : {1.0f / 3.0f, 123.456f, -7.77e-8f, std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min()})
    EXPECT_EQ(StrToFloat(SingleToStr(f)), f) << f;
}

TEST(Convert, NumbersAndTheirErrors) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt(" -42 "), -42);
  EXPECT_EQ(StrToInt("+7"), 7);
  // '$' or "0x" marks hexadecimal; "$FFFFFFFF" fills all 32 bits and reads as -1, while
  // "2147483648" in decimal is out of range.
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_EQ(StrToInt("0x10"), 16);
  EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
  EXPECT_EQ(StrToInt("-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(StrToInt("2147483647"), std::numeric_limits<int32_t>::max());
  for (const char* bad : {"", " ", "2147483648", "-2147483649", "12a", "1 2", "0x", "$", "1.0", "--1"})
    EXPECT_THROW(StrToInt(bad), EConvertError) << '"' << bad << '"';
  EXPECT_EQ(StrToIntDef("x", 9), 9);

  EXPECT_EQ(StrToDouble(".5"), 0.5);
  EXPECT_EQ(StrToDouble("5."), 5.0);
  // Underflow reads as zero instead of failing.
  EXPECT_EQ(StrToDouble("1e-400"), 0.0);
  EXPECT_EQ(StrToFloat("1e-50"), 0.0f);
  // NaN, infinities, hexadecimal floats and overflow are all rejected.
  for (const char* bad : {"", "nan", "NAN", "inf", "-INF", "1e400", "0x1p3", "1e", "e5", ".", "1.5.2"})
    EXPECT_THROW(StrToDouble(bad), EConvertError) << '"' << bad << '"';
  // 1e39 fits a double but is above the largest float, so the float reader fails.
  EXPECT_THROW(StrToFloat("1e39"), EConvertError);
  try {
    StrToDouble("abc");
    FAIL();
  } catch (const EConvertError& e) {
    // The error message quotes the text that failed.
    EXPECT_NE(e.Message().find("'abc'"), std::string::npos);
  }
  // FloatToStr can still write NaN and infinity, in upper case, although the readers reject them.
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

// Beyond the range only a true overflow is an error: a tiny value, however it is spelt, reads
// as zero or the nearest subnormal, in double and single precision alike.
TEST(Convert, UnderflowReadsAsZeroOrSubnormalAndOnlyOverflowFails) {
  // The digit 1 sits 331 places after the point, below the smallest subnormal of about 4.9e-324,
  // so it reads as 0.
  const std::string tinyPlain = "0." + std::string(330, '0') + "1";
  const std::string hugePlain = "1" + std::string(320, '0');
  const double minSub = std::numeric_limits<double>::denorm_min();
  struct Case {
    std::string text;
    bool ok;
    double value;  // the double read
  };
  const Case cases[] = {
      {tinyPlain, true, 0.0},
      {"-" + tinyPlain, true, -0.0},
      {"1e-400", true, 0.0},
      {"0.001e-400", true, 0.0},
      {"123e-320", true, 123e-320},  // a subnormal
      {"4.9406564584124654e-324", true, minSub},
      {"1e-99999999999999999999", true, 0.0},
      {"0.000001e-310", true, 0.000001e-310},
      {hugePlain, false, 0},
      {"-" + hugePlain, false, 0},
      {"1e400", false, 0},
      {"0.0001e313", false, 0},  // 1e309: the leading digit decides, not the exponent's sign
      {"1e99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    double d = 42;
    ASSERT_EQ(TryStrToDouble(c.text, d), c.ok);
    if (!c.ok) {
      EXPECT_EQ(d, 42);
      continue;
    }
    EXPECT_EQ(d, c.value);
    // signbit tells -0.0 from 0.0, which compare equal.
    EXPECT_EQ(std::signbit(d), std::signbit(c.value));
    float f = 42;
    ASSERT_TRUE(TryStrToFloat(c.text, f));
    // Every accepted case is below the smallest float subnormal, so the float read is always 0.
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(std::signbit(f), std::signbit(c.value));
    bool b = true;
    ASSERT_TRUE(TryStrToBool(c.text, b));
    // Tiny values read as false as booleans, and any nonzero value as true.
    EXPECT_EQ(b, c.value != 0.0);
  }
}

TEST(Convert, DateTimeAndCurrency) {
  // A date time is a day count, and the time of day is its fraction: 12:00:00 adds 0.5.
  EXPECT_EQ(StrToDateTime("1899-12-30"), 0.0);
  EXPECT_EQ(StrToDateTime("1900-01-01 12:00:00"), 2.5);
  EXPECT_EQ(StrToDateTime("2008-04-29"), 39567.0);
  EXPECT_EQ(DateTimeToStr(39567.0), "2008-04-29");
  EXPECT_EQ(DateTimeToStr(StrToDateTime("2008-04-29 13:45:07")), "2008-04-29 13:45:07");
  // A day before day zero, with a time, still reads back to the same text.
  EXPECT_EQ(DateTimeToStr(StrToDateTime("1899-12-29 06:00")), "1899-12-29 06:00:00");
  EXPECT_EQ(DateTimeToStr(StrToDateTime("2000-02-29 23:59:59")), "2000-02-29 23:59:59");
  // Days that do not exist, month 13, hour 24 and slashes as separators are rejected.
  for (const char* bad : {"", "2008-02-30", "1900-02-29", "2008-13-01", "2008-04-29 24:00", "2008/04/29", "x"})
    EXPECT_THROW(StrToDateTime(bad), EConvertError) << '"' << bad << '"';

  // Currency is an integer in units of 1/10000, so "12.3456" is 123456.
  EXPECT_EQ(StrToCurr("12.3456"), 123456);
  EXPECT_EQ(StrToCurr("-0.5"), -5000);
  // A fifth decimal of exactly 5 rounds to even: 10000.5 becomes 10000, and 10001.5 becomes 10002.
  EXPECT_EQ(StrToCurr("1.00005"), 10000);  // half to even
  EXPECT_EQ(StrToCurr("1.00015"), 10002);
  EXPECT_EQ(CurrToStr(123456), "12.3456");
  EXPECT_EQ(CurrToStr(-5000), "-0.5");
  EXPECT_EQ(CurrToStr(20000), "2");
  EXPECT_THROW(StrToCurr("1,5"), EConvertError);
  // A value beyond the integer range of the currency type fails.
  EXPECT_THROW(StrToCurr("99999999999999999999"), EConvertError);
}

}  // namespace
