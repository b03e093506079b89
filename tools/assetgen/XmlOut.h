#pragma once
// Small writers shared by the XML files the generator makes. Numbers are written as the
// shortest text that reads back as the same single-precision value.
#include <charconv>
#include <string>

#include "engine/math/Vector.h"
#include "platform/Xml.h"

inline std::string ShortFloat(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

inline void WriteFloatAttr(TXmlNode node, const char* name, float value) { node.WriteString(name, ShortFloat(value)); }

// An element with the float attributes X, Y and Z.
inline void WriteVectorElement(TXmlNode parent, const char* name, const TVec3& v) {
  TXmlNode e = parent.AddChild(name);
  WriteFloatAttr(e, "X", v.x);
  WriteFloatAttr(e, "Y", v.y);
  WriteFloatAttr(e, "Z", v.z);
}

// An element holding a number as its text.
inline void WriteNumberElement(TXmlNode parent, const char* name, float value) {
  parent.AddChild(name).SetText(ShortFloat(value));
}
