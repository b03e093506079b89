#include "engine/math/XmlNodeHelpers.h"

bool XmlNodeHasAttribute(const TXmlNode& node, std::string_view name) {
  return !node.IsNull() && !name.empty() && node.HasAttribute(name);
}

bool XmlNodeHasChild(const TXmlNode& node, std::string_view name) {
  // An empty name would make Child() match any element.
  return !node.IsNull() && !name.empty() && !node.Child(name).IsNull();
}
