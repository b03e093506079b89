/*
 * Checks attribute and child lookups on a parsed document: names must match exactly, an empty
 * value still counts, the comment node is not a child, and an empty name or a null node gives
 * false.
 */
#include <gtest/gtest.h>

#include "engine/math/XmlNodeHelpers.h"

namespace {

TEST(XmlNodeHelpers, PresenceOfAttributesAndChildren) {
  TXmlDocument doc;
  doc.LoadFromString(R"(<Root Size="3" Empty=""><Item/><!-- Note --><Other>text</Other></Root>)", "test.xml");
  const TXmlNode root = doc.DocumentElement();
  EXPECT_TRUE(XmlNodeHasAttribute(root, "Size"));
  EXPECT_TRUE(XmlNodeHasAttribute(root, "Empty"));
  EXPECT_FALSE(XmlNodeHasAttribute(root, "size"));  // names compare exactly
  EXPECT_FALSE(XmlNodeHasAttribute(root, ""));
  EXPECT_TRUE(XmlNodeHasChild(root, "Item"));
  EXPECT_TRUE(XmlNodeHasChild(root, "Other"));
  EXPECT_FALSE(XmlNodeHasChild(root, "Missing"));
  EXPECT_FALSE(XmlNodeHasChild(root, ""));
  // The search creates nothing.
  EXPECT_EQ(root.ChildCount(), 2u);
  // A default-constructed node answers false instead of failing.
  EXPECT_FALSE(XmlNodeHasChild(TXmlNode(), "Item"));
  EXPECT_FALSE(XmlNodeHasAttribute(TXmlNode(), "Size"));
}

}  // namespace
