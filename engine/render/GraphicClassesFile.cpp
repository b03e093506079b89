/*
 * Loads a GraphicClasses XML document from a file or from text and binds its root element. The
 * owning document and the root binding are returned together, so nodes taken from the root stay
 * valid while that result is held. The file also holds the out-of-line helpers the element
 * bindings call: collecting child texts and checking texture channels.
 */
#include "engine/render/GraphicClassesFile.h"

#include <algorithm>

#include "core/FileServices.h"
#include "platform/Format.h"

namespace {
TXMLString_List TextsOf(const TXmlNode& node, std::string_view name) {
  TXMLString_List out;
  for (const TXmlNode& child : node.Children(name)) out.push_back(child.Text());
  return out;
}

TGraphicClassesDocument Bind(std::unique_ptr<TXmlDocument> doc) {
  TGraphicClassesDocument result;
  // The root is bound before the pointer moves into the result. Moving a unique_ptr keeps the heap
  // document's address, so the bound node stays valid.
  result.root = TXMLGraphicClassesType(doc->RequiredDocumentElement("GraphicClasses"));
  result.document = std::move(doc);
  return result;
}
}  // namespace

int32_t TextureChannel(const TXmlNode& node) {
  // Both ends are accepted: Channel="0" and Channel="31" pass, while "32" or "-1" raises.
  const int32_t channel = node.RequiredInteger("Channel");
  if (channel < 0 || channel > kMaxTextureChannel)
    node.RaiseError("Channel", Format("texture unit %d is outside 0..%d", channel, kMaxTextureChannel));
  return channel;
}

TXMLString_List TXMLCaseType::Texts(std::string_view name) const { return TextsOf(node_, name); }
TXMLString_List TXMLAltType::Case() const { return TextsOf(node_, "Case"); }

TGraphicClassesDocument LoadGraphicClassesDocument(const std::string& fileName) {
  std::string path = fileName;
  // A resolved path is used only when it is non-empty; otherwise the name stays as given. Without
  // file services, "maps\\a.xml" becomes "maps/a.xml".
  if (FileServices()) {
    std::string resolved = FileServices()->ResolvePath(fileName);
    if (!resolved.empty()) path = resolved;
  } else {
    std::replace(path.begin(), path.end(), '\\', '/');
  }
  auto doc = std::make_unique<TXmlDocument>();
  doc->LoadFromFile(path);
  return Bind(std::move(doc));
}

TGraphicClassesDocument LoadGraphicClassesFromString(const std::string& text, const std::string& fileName) {
  auto doc = std::make_unique<TXmlDocument>();
  doc->LoadFromString(text, fileName);
  return Bind(std::move(doc));
}
