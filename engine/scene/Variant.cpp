/*
 * Implements the four TVariant conversions, each as one switch over Kind(). A case returns for
 * every kind the target can take. Null breaks out of the switch and falls through to RaiseCast,
 * which throws EConvertError naming the source kind (through KindName) and the target. Texts go
 * through the platform conversion layer, and doubles reach integers only through DoubleToInt.
 */
#include "engine/scene/Variant.h"

#include "platform/Convert.h"
#include "platform/Exception.h"

#include <cmath>

namespace {

// Kind names for conversion error messages; Unassigned is shown as "Empty". The return after the
// switch covers a value outside the listed enumerators.
const char* KindName(TVariant::TKind kind) {
  switch (kind) {
    case TVariant::TKind::Unassigned: return "Empty";
    case TVariant::TKind::Null: return "Null";
    case TVariant::TKind::Integer: return "Integer";
    case TVariant::TKind::Double: return "Double";
    case TVariant::TKind::Boolean: return "Boolean";
    case TVariant::TKind::String: return "String";
  }
  return "Unknown";
}

[[noreturn]] void RaiseCast(TVariant::TKind from, const char* to) {
  throw EConvertError(std::string("Could not convert variant of type (") + KindName(from) +
                      ") into type (" + to + ")");
}

// Round half to even into the 32-bit range; the guard keeps NaN and overflow out of the cast.
int32_t DoubleToInt(double d) {
  // nearbyint follows the current rounding mode, which by default rounds half to even: 2.5 gives
  // 2, 3.5 gives 4 and -2.5 gives -2.
  const double r = std::nearbyint(d);
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // along with values outside the range.
  if (!(r >= -2147483648.0 && r <= 2147483647.0))
    throw EConvertError("Invalid floating point value for an integer: " + FloatToStr(d));
  return int32_t(r);
}

}  // namespace

int32_t TVariant::AsInteger() const {
  switch (Kind()) {
    case TKind::Unassigned: return 0;
    case TKind::Integer: return std::get<int32_t>(value_);
    case TKind::Double: return DoubleToInt(std::get<double>(value_));
    case TKind::Boolean: return std::get<bool>(value_) ? 1 : 0;
    case TKind::String: {
      const std::string& s = std::get<std::string>(value_);
      int32_t i;
      // An integer text such as "12" is taken as it is. Any other text, such as "2.5", is parsed
      // as a double and rounded (here to 2), and a text that is no number raises from the double
      // parse.
      if (TryStrToInt(s, i)) return i;
      return DoubleToInt(StrToDouble(s));
    }
    case TKind::Null: break;
  }
  RaiseCast(Kind(), "Integer");
}

double TVariant::AsDouble() const {
  switch (Kind()) {
    case TKind::Unassigned: return 0.0;
    // Every 32-bit integer is exact as a double, so this widening loses nothing.
    case TKind::Integer: return std::get<int32_t>(value_);
    case TKind::Double: return std::get<double>(value_);
    case TKind::Boolean: return std::get<bool>(value_) ? 1.0 : 0.0;
    case TKind::String: return StrToDouble(std::get<std::string>(value_));
    case TKind::Null: break;
  }
  RaiseCast(Kind(), "Double");
}

bool TVariant::AsBoolean() const {
  switch (Kind()) {
    case TKind::Unassigned: return false;
    case TKind::Integer: return std::get<int32_t>(value_) != 0;
    case TKind::Double: return std::get<double>(value_) != 0.0;
    case TKind::Boolean: return std::get<bool>(value_);
    case TKind::String: return StrToBool(std::get<std::string>(value_));
    case TKind::Null: break;
  }
  RaiseCast(Kind(), "Boolean");
}

std::string TVariant::AsString() const {
  switch (Kind()) {
    case TKind::Unassigned: return {};
    case TKind::Integer: return IntToStr(std::get<int32_t>(value_));
    case TKind::Double: return FloatToStr(std::get<double>(value_));
    case TKind::Boolean: return BoolToStr(std::get<bool>(value_));
    case TKind::String: return std::get<std::string>(value_);
    case TKind::Null: break;
  }
  RaiseCast(Kind(), "String");
}
