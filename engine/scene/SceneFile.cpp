/*
 * Implements the typed attribute readers of the scene-file bindings, the text lists, the layer
 * byte, the required Size child and document loading. Each reader fetches the attribute as text
 * and converts it. A failed conversion goes to RaiseConvertError, which throws EConvertError
 * naming the file, element path, attribute and problem.
 */
#include "engine/scene/SceneFile.h"

#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/Format.h"

void TXMLElementType::RaiseConvertError(std::string_view attribute, const std::string& problem) const {
  const std::string& file = node_.FileName();
  std::string where = Format("%s: element \"%s\"", file.c_str(), node_.Path().c_str());
  // An empty attribute name means the problem is the element itself, as for a missing Size child,
  // and the attribute part is then left out.
  if (!attribute.empty()) where += Format(", attribute \"%.*s\"", int(attribute.size()), attribute.data());
  throw EConvertError(where + ": " + problem);
}

// A missing attribute is an empty text, which no number reads.
float TXMLElementType::FloatAttribute(std::string_view name) const {
  const std::string text = TextAttribute(name);
  float value = 0.0f;
  if (!TryStrToFloat(text, value)) RaiseConvertError(name, "'" + text + "' is not a valid floating point value");
  return value;
}

int32_t TXMLElementType::IntegerAttribute(std::string_view name) const {
  const std::string text = TextAttribute(name);
  int32_t value = 0;
  if (!TryStrToInt(text, value)) RaiseConvertError(name, "'" + text + "' is not a valid integer value");
  return value;
}

bool TXMLElementType::BoolAttribute(std::string_view name) const {
  const std::string text = TextAttribute(name);
  bool value = false;
  if (!TryStrToBool(text, value)) RaiseConvertError(name, "'" + text + "' is not a valid boolean value");
  return value;
}

TXMLString_List::TXMLString_List(const TXmlNode& parent, std::string_view name) {
  // A null parent gives an empty list rather than an error, as TXMLTypeList does.
  if (parent.IsNull()) return;
  for (const TXmlNode& n : parent.Children(name)) items_.push_back(n.Text());
}

void ReadXMLVector3(const TXMLVector3Type& element, TVec3& v) {
  v = Vec3Make(element.GetX(), element.GetY(), element.GetZ());
}

int8_t TXMLObjectType::GetLayer() const {
  // The value is kept in a signed byte: its low eight bits, two's complement.
  return static_cast<int8_t>(static_cast<uint8_t>(IntegerAttribute("Layer") & 0xFF));
}

TXMLNodeTypeList TXMLNodeType::GetNodes() const { return TXMLNodeTypeList(node_, "Node"); }

TXMLVector3Type TXMLCameraLifterType::GetSize() const {
  // The check comes first, so a missing Size raises an error naming the lifter instead of yielding
  // a null handle whose reads would fail later.
  if (!HasChildElement("Size")) RaiseConvertError({}, "child element \"Size\" missing");
  return TXMLVector3Type(ChildElement("Size"));
}

std::unique_ptr<TXMLSceneDocument> LoadSceneDocument(const std::string& fileName) {
  auto document = std::make_unique<TXMLSceneDocument>();
  document->Document.LoadFromFile(fileName);
  // The document is returned only once its root is known to be Scene.
  document->Document.RequiredDocumentElement("Scene");
  return document;
}
