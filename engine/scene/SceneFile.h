#pragma once
// The "Scene" file: the static part of a venue as a tree of named nodes with transforms, the
// model, collision and physics files attached to them, and the venue's camera lifters.
//
//   Scene            Path?, Environment?, Sound?, Root?
//   Path             ScenePath*, Item* (text elements)
//   Root             Node*, CameraLifter*
//   Node             @Name?, @Classification; Translation?, Rotation?, Scale?, Object*, Node*
//   Object           @Filename, @Param, @Skin, @Layer? (integer kept as a signed byte)
//   CameraLifter     @MinHeight, @MaxHeight, @StartDistance, @SmoothFunc?; Size, and the
//                    three transform children
//   Translation, Scale, Size     @X, @Y, @Z
//   Rotation         @AxisX, @AxisY, @AxisZ, @Angle (degrees)
//
// One binding class per element type, each a cheap handle on its element (it must not outlive
// its document), with getters for attributes and children. A missing element reads as empty:
// its lists have no entries. A number or Boolean that is missing or does not convert raises
// EConvertError naming file, element and attribute; a missing text attribute reads as "".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "platform/Xml.h"

class TXMLElementType {
public:
  TXMLElementType() = default;
  explicit TXMLElementType(TXmlNode node) : node_(node) {}
  const TXmlNode& GetNode() const { return node_; }
  bool IsNull() const { return node_.IsNull(); }

protected:
  std::string TextAttribute(std::string_view name) const { return node_.ReadString(name); }
  float FloatAttribute(std::string_view name) const;
  int32_t IntegerAttribute(std::string_view name) const;
  bool BoolAttribute(std::string_view name) const;
  bool HasChildElement(std::string_view name) const { return !node_.IsNull() && !node_.Child(name).IsNull(); }
  TXmlNode ChildElement(std::string_view name) const { return node_.IsNull() ? TXmlNode() : node_.Child(name); }
  [[noreturn]] void RaiseConvertError(std::string_view attribute, const std::string& problem) const;

  TXmlNode node_;
};

// The elements of one name under a parent, in document order.
template <class T>
class TXMLTypeList {
public:
  TXMLTypeList(const TXmlNode& parent, std::string_view name) {
    if (!parent.IsNull())
      for (const TXmlNode& n : parent.Children(name)) items_.emplace_back(n);
  }
  int GetCount() const { return int(items_.size()); }
  const T& Get(int index) const { return items_.at(size_t(index)); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  std::vector<T> items_;
};

// The texts of repeated text elements.
class TXMLString_List {
public:
  TXMLString_List(const TXmlNode& parent, std::string_view name);
  int GetCount() const { return int(items_.size()); }
  const std::string& Get(int index) const { return items_.at(size_t(index)); }

private:
  std::vector<std::string> items_;
};

class TXMLVector3Type : public TXMLElementType {
public:
  using TXMLElementType::TXMLElementType;
  float GetX() const { return FloatAttribute("X"); }
  float GetY() const { return FloatAttribute("Y"); }
  float GetZ() const { return FloatAttribute("Z"); }
};

// V := (X, Y, Z).
void ReadXMLVector3(const TXMLVector3Type& element, TVec3& v);

class TXMLRotationType : public TXMLElementType {
public:
  using TXMLElementType::TXMLElementType;
  float GetAxisX() const { return FloatAttribute("AxisX"); }
  float GetAxisY() const { return FloatAttribute("AxisY"); }
  float GetAxisZ() const { return FloatAttribute("AxisZ"); }
  // Degrees.
  float GetAngle() const { return FloatAttribute("Angle"); }
};

// Anything with optional Translation, Rotation and Scale children.
class TXMLTransformableNodeType : public TXMLElementType {
public:
  using TXMLElementType::TXMLElementType;
  bool HasTranslation() const { return HasChildElement("Translation"); }
  TXMLVector3Type GetTranslation() const { return TXMLVector3Type(ChildElement("Translation")); }
  bool HasRotation() const { return HasChildElement("Rotation"); }
  TXMLRotationType GetRotation() const { return TXMLRotationType(ChildElement("Rotation")); }
  bool HasScale() const { return HasChildElement("Scale"); }
  TXMLVector3Type GetScale() const { return TXMLVector3Type(ChildElement("Scale")); }
};

class TXMLObjectType : public TXMLElementType {
public:
  using TXMLElementType::TXMLElementType;
  std::string GetFilename() const { return TextAttribute("Filename"); }
  std::string GetParam() const { return TextAttribute("Param"); }
  std::string GetSkin() const { return TextAttribute("Skin"); }
  bool HasLayer() const { return node_.HasAttribute("Layer"); }
  // The integer's low byte read as signed: 200 gives -56, -1 stays -1.
  int8_t GetLayer() const;
};
using TXMLObjectTypeList = TXMLTypeList<TXMLObjectType>;

class TXMLNodeType;
using TXMLNodeTypeList = TXMLTypeList<TXMLNodeType>;

class TXMLNodeType : public TXMLTransformableNodeType {
public:
  using TXMLTransformableNodeType::TXMLTransformableNodeType;
  bool HasName() const { return node_.HasAttribute("Name"); }
  std::string GetName() const { return TextAttribute("Name"); }
  std::string GetClassification() const { return TextAttribute("Classification"); }
  TXMLObjectTypeList GetObjects() const { return TXMLObjectTypeList(node_, "Object"); }
  TXMLNodeTypeList GetNodes() const;
};

class TXMLCameraLifterType : public TXMLTransformableNodeType {
public:
  using TXMLTransformableNodeType::TXMLTransformableNodeType;
  float GetMinHeight() const { return FloatAttribute("MinHeight"); }
  float GetMaxHeight() const { return FloatAttribute("MaxHeight"); }
  float GetStartDistance() const { return FloatAttribute("StartDistance"); }
  bool HasSmoothFunc() const { return node_.HasAttribute("SmoothFunc"); }
  bool GetSmoothFunc() const { return BoolAttribute("SmoothFunc"); }
  // Required: a lifter without one raises EConvertError.
  TXMLVector3Type GetSize() const;
};
using TXMLCameraLifterTypeList = TXMLTypeList<TXMLCameraLifterType>;

class TXMLRootType : public TXMLElementType {
public:
  using TXMLElementType::TXMLElementType;
  TXMLNodeTypeList GetNodes() const { return TXMLNodeTypeList(node_, "Node"); }
  TXMLCameraLifterTypeList GetCameraLifters() const { return TXMLCameraLifterTypeList(node_, "CameraLifter"); }
};

class TXMLPathType : public TXMLElementType {
public:
  using TXMLElementType::TXMLElementType;
  TXMLString_List GetScenePaths() const { return TXMLString_List(node_, "ScenePath"); }
  TXMLString_List GetItems() const { return TXMLString_List(node_, "Item"); }
};

class TXMLSceneType : public TXMLElementType {
public:
  using TXMLElementType::TXMLElementType;
  TXMLPathType GetPath() const { return TXMLPathType(ChildElement("Path")); }
  std::string GetEnvironment() const { return node_.ChildString("Environment"); }
  std::string GetSound() const { return node_.ChildString("Sound"); }
  TXMLRootType GetRoot() const { return TXMLRootType(ChildElement("Root")); }
};

// A loaded "Scene" file: the document and the binding of its root element.
class TXMLSceneDocument {
public:
  TXmlDocument Document;
  TXMLSceneType Scene() const { return TXMLSceneType(Document.DocumentElement()); }
};

// Loads FileName (used as given) and checks that its root is "Scene". A missing file raises
// Exception "File not found: ...", a file that is not well formed or has another root
// EEngineError naming the file.
std::unique_ptr<TXMLSceneDocument> LoadSceneDocument(const std::string& fileName);
