/*
 * Tests TVariant: which kind each constructor makes, equality by kind and value, and conversions
 * between text, numbers and booleans that use a fixed format.
 */
#include "engine/scene/Variant.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Variant, KindsAndEquality) {
  EXPECT_TRUE(TVariant().IsUnassigned());
  EXPECT_TRUE(TVariant::Null().IsNull());
  EXPECT_TRUE(TVariant(0).IsInteger());  // 0 is an integer, never a null text pointer
  EXPECT_TRUE(TVariant(1.5f).IsDouble());
  EXPECT_TRUE(TVariant(true).IsBoolean());
  EXPECT_TRUE(TVariant("x").IsString());
  // Equality compares the kind as well as the value, so integer 1 differs from double 1.0 and
  // unassigned differs from null.
  EXPECT_NE(TVariant(1), TVariant(1.0));
  EXPECT_NE(TVariant(), TVariant::Null());
  EXPECT_EQ(TVariant::Null(), TVariant::Null());
}

// The decimal point is always '.', so "1,5" throws. Surrounding spaces are accepted, a numeric
// string such as "2" or a nonzero number is true, unassigned converts to "" and 0, and null
// refuses conversion.
TEST(Variant, ConversionsIgnoreTheLocale) {
  EXPECT_EQ(TVariant(2.5).AsString(), "2.5");
  EXPECT_EQ(TVariant(true).AsString(), "true");
  EXPECT_EQ(TVariant(-7).AsString(), "-7");
  EXPECT_EQ(TVariant().AsString(), "");
  EXPECT_EQ(TVariant("0.25").AsDouble(), 0.25);
  EXPECT_EQ(TVariant(" 12 ").AsInteger(), 12);
  EXPECT_TRUE(TVariant("TRUE").AsBoolean());
  EXPECT_FALSE(TVariant("false").AsBoolean());
  EXPECT_TRUE(TVariant("2").AsBoolean());
  EXPECT_TRUE(TVariant(0.5).AsBoolean());
  EXPECT_EQ(TVariant().AsInteger(), 0);
  EXPECT_THROW(TVariant("1,5").AsDouble(), EConvertError);
  EXPECT_THROW(TVariant::Null().AsString(), EConvertError);
  EXPECT_THROW(TVariant::Null().AsInteger(), EConvertError);
}

TEST(Variant, DoublesBecomeIntegersHalfToEvenAndNeverFromNonFiniteValues) {
  EXPECT_EQ(TVariant(2.5).AsInteger(), 2);
  EXPECT_EQ(TVariant(3.5).AsInteger(), 4);
  EXPECT_EQ(TVariant(-2.5).AsInteger(), -2);
  EXPECT_EQ(TVariant("7.5").AsInteger(), 8);
  EXPECT_THROW(TVariant(std::numeric_limits<double>::quiet_NaN()).AsInteger(), EConvertError);
  EXPECT_THROW(TVariant(std::numeric_limits<double>::infinity()).AsInteger(), EConvertError);
  EXPECT_THROW(TVariant(3e9).AsInteger(), EConvertError);
  EXPECT_EQ(TVariant(2147483647.0).AsInteger(), 2147483647);
}

}  // namespace
