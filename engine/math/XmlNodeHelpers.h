#pragma once
// Presence tests for optional attributes and child elements, used by the readers of every XML
// format. Kept out of Math.h so math users do not pull in the XML layer.
#include <string_view>

#include "platform/Xml.h"

// The node has an attribute of that name (a null node or an empty name has none).
bool XmlNodeHasAttribute(const TXmlNode& node, std::string_view name);
// A child element of that name exists; nothing is created by the search.
bool XmlNodeHasChild(const TXmlNode& node, std::string_view name);
