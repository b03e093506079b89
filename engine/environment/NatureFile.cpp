/*
 * Implements the out-of-line parts of the Nature file binding: range checks on colour channels and
 * flare frame sizes that raise through the node's RaiseError, conversion between 0..255 bytes and
 * 0..1 floats, indexed access to the "Flare" children, and loading a document from a file or from
 * bytes. Both loaders go through TNatureDocument and the XML layer, which report parse errors.
 */
#include "engine/environment/NatureFile.h"

#include <algorithm>
#include <cmath>

#include "engine/environment/NaturePaths.h"
#include "platform/Assert.h"
#include "platform/Convert.h"
#include "platform/Format.h"

namespace NatureXml {

void TXMLNatureElement::SetChildFloat(std::string_view child, float value) { Node.WriteChildSingle(child, value); }

void TXMLNatureElement::SetChildInteger(std::string_view child, int32_t value) {
  Node.WriteChildString(child, IntToStr(value));
}

uint8_t TXMLRGBType::Channel(std::string_view name) const {
  const int32_t value = Node.RequiredInteger(name);
  if (value < 0 || value > 255) Node.RaiseError(name, Format("%d is outside 0..255", value));
  return static_cast<uint8_t>(value);
}

TColorRGBA TXMLRGBType::GetColor() const {
  return {GetR() / 255.0f, GetG() / 255.0f, GetB() / 255.0f, 1.0f};
}

void TXMLRGBType::SetColor(const TColorRGBA& color) {
  auto byte = [](float v) {
    // Non-finite values become 0; others are clamped to 0..1 and then rounded, so 1.2 gives 255
    // and 0.5 gives 127.5, which the default rounding mode takes to 128.
    return std::isfinite(v) ? static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f)) : uint8_t(0);
  };
  SetR(byte(color.r));
  SetG(byte(color.g));
  SetB(byte(color.b));
}

void TXMLVector3Type::SetVector(const TVec3& v) {
  SetX(v.x);
  SetY(v.y);
  SetZ(v.z);
}

void TXMLSkyType::SetKeepHorizont(bool v) { Node.WriteChildString("KeepHorizont", BoolToStr(v)); }

TXMLLensFlareType TXMLLensFlareTypeList::GetItem(int index) const {
  // The children are collected again on every call, so Delete resolves its index against the
  // current file order.
  const std::vector<TXmlNode> items = Parent.Children("Flare");
  ENGINE_ASSERT(index >= 0 && index < static_cast<int>(items.size()));
  return TXMLLensFlareType(items[static_cast<size_t>(index)]);
}

TXMLLensFlareType TXMLLensFlareTypeList::Add(float lengthScale, float sizeScale) {
  TXMLLensFlareType item(Parent.AddChild("Flare"));
  item.SetLengthScale(lengthScale);
  item.SetSizeScale(sizeScale);
  return item;
}

void TXMLLensFlareTypeList::Delete(int index) { Parent.RemoveChild(GetItem(index).GetNode()); }

// A frame of 0 would divide the atlas by zero; no frame can be smaller than a texel.
int32_t TXMLLensEffectType::FrameSize(std::string_view name) const {
  const int32_t value = Node.RequiredInteger(name);
  if (value < 1) Node.RaiseError(name, Format("frame size %d must be at least 1", value));
  return value;
}

}  // namespace NatureXml

std::unique_ptr<TNatureDocument> LoadNatureDocument(const std::string& FileName) {
  auto doc = std::make_unique<TNatureDocument>();
  doc->Document().LoadFromFile(FindNatureDataFile(FileName));
  // The result is dropped: the call only checks that the root is "Nature", so a wrong root fails
  // at load.
  doc->Root();
  return doc;
}

std::unique_ptr<TNatureDocument> LoadNatureDocumentFromString(std::string_view bytes, const std::string& fileName) {
  auto doc = std::make_unique<TNatureDocument>();
  doc->Document().LoadFromString(bytes, fileName);
  doc->Root();
  return doc;
}
