#pragma once
// A small tagged value for node parameters and other loosely typed settings: Unassigned (the
// default, "no value"), Null ("value unknown"), a 32-bit integer, a double, a Boolean or a text.
//
// Conversions go through the locale-independent layer (platform/Convert.h): "." is the decimal
// separator, a Boolean reads "True"/"False" in any letter case or a number, writes
// "true"/"false", doubles write with up to 15 significant digits. Unassigned converts to 0,
// false and ""; Null and unconvertible texts raise EConvertError. Doubles convert to integers
// rounding half to even; NaN, infinities and values out of the 32-bit range raise EConvertError.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

class TVariant {
public:
  enum class TKind { Unassigned, Null, Integer, Double, Boolean, String };

  TVariant() = default;
  TVariant(int32_t v) : value_(v) {}
  TVariant(double v) : value_(v) {}
  TVariant(float v) : value_(double(v)) {}
  // Only a real bool: pointers and other types must not turn into Booleans silently.
  template <class B>
    requires std::same_as<B, bool>
  TVariant(B v) : value_(v) {}
  TVariant(std::string v) : value_(std::move(v)) {}
  TVariant(std::string_view v) : value_(std::string(v)) {}
  TVariant(const char* v) : value_(std::string(v)) {}

  static TVariant Unassigned() { return TVariant(); }
  static TVariant Null() {
    TVariant v;
    v.value_ = TNull{};
    return v;
  }

  TKind Kind() const { return TKind(value_.index()); }
  bool IsUnassigned() const { return Kind() == TKind::Unassigned; }
  bool IsNull() const { return Kind() == TKind::Null; }
  bool IsInteger() const { return Kind() == TKind::Integer; }
  bool IsDouble() const { return Kind() == TKind::Double; }
  bool IsBoolean() const { return Kind() == TKind::Boolean; }
  bool IsString() const { return Kind() == TKind::String; }

  int32_t AsInteger() const;
  double AsDouble() const;
  bool AsBoolean() const;
  std::string AsString() const;

  // Same kind and same value (no conversion: 1 and 1.0 differ).
  friend bool operator==(const TVariant& a, const TVariant& b) { return a.value_ == b.value_; }

private:
  struct TNull {
    friend bool operator==(TNull, TNull) { return true; }
  };
  std::variant<std::monostate, TNull, int32_t, double, bool, std::string> value_;
};
