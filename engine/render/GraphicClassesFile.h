#pragma once
// The "GraphicClasses" file: one typed binding per element over TXmlNode (a binding must not
// outlive its document). Names of elements and attributes are case-sensitive. Required values
// that are absent, values that do not convert and texture channels outside 0..31 raise the XML
// layer's EEngineError naming file, element and attribute.
//
//   GraphicClasses > GraphicClass(Name) > ObjectType(Name) > Case(Name) | Alt
//   Case: VertexShaderFilename, FragmentShaderFilename, Uniformf*, Uniformi*, EngineUniform*,
//         ObjectUniform*, Map*, EngineMap*, GLStates
//   Alt:  Case* (render-case names), AsmVertexShaderFilename, AsmFragmentShaderFilename,
//         Parameter*, VertexAttrib*
#include <memory>
#include <string>
#include <vector>

#include "platform/Xml.h"

class TXMLElement {
public:
  explicit TXMLElement(TXmlNode node) : node_(node) {}
  const TXmlNode& Node() const { return node_; }
  bool IsNull() const { return node_.IsNull(); }

protected:
  template <class T>
  std::vector<T> List(std::string_view name) const {
    std::vector<T> out;
    for (const TXmlNode& child : node_.Children(name)) out.emplace_back(child);
    return out;
  }
  bool Has(std::string_view child) const { return !node_.Child(child).IsNull(); }

  TXmlNode node_;
};

// Repeated text elements.
using TXMLString_List = std::vector<std::string>;

// Texture units a map's "Channel" may name: GL has enumerants for units 0..31 only.
inline constexpr int kMaxTextureChannel = 31;
// The "Channel" attribute of a Map or EngineMap; outside 0..kMaxTextureChannel it is an
// EEngineError naming file, element and attribute.
int32_t TextureChannel(const TXmlNode& node);

class TXMLUniformfType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
};
using TXMLUniformfTypeList = std::vector<TXMLUniformfType>;

class TXMLUniformiType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
};
using TXMLUniformiTypeList = std::vector<TXMLUniformiType>;

class TXMLMapType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
  std::string MapType() const { return node_.RequiredString("MapType"); }
  int32_t Channel() const { return TextureChannel(node_); }
  bool UsedByAlternative() const { return node_.ReadBool("UsedByAlternative", false); }
  std::string EditorMapName() const { return node_.ReadString("EditorMapName"); }
};
using TXMLMapTypeList = std::vector<TXMLMapType>;

class TXMLEngineMapType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
  int32_t Channel() const { return TextureChannel(node_); }
  bool ShaderOnly() const { return node_.ReadBool("ShaderOnly", false); }
};
using TXMLEngineMapTypeList = std::vector<TXMLEngineMapType>;

class TXMLGLStatesType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  bool HasBlending() const { return Has("Blending"); }
  std::string Blending() const { return node_.ChildString("Blending"); }
  bool HasAlphaFunc() const { return Has("AlphaFunc"); }
  std::string AlphaFunc() const { return node_.ChildString("AlphaFunc"); }
  float AlphaRef() const { return node_.ChildFloat("AlphaRef", 0.0f); }
  bool HasPolygonMode() const { return Has("PolygonMode"); }
  std::string PolygonMode() const { return node_.ChildString("PolygonMode"); }
  bool HasDepthFunc() const { return Has("DepthFunc"); }
  std::string DepthFunc() const { return node_.ChildString("DepthFunc"); }
  bool DepthMask() const { return node_.ChildBool("DepthMask", true); }
  bool ColorMaskR() const { return node_.ChildBool("ColorMaskR", true); }
  bool ColorMaskG() const { return node_.ChildBool("ColorMaskG", true); }
  bool ColorMaskB() const { return node_.ChildBool("ColorMaskB", true); }
  bool ColorMaskA() const { return node_.ChildBool("ColorMaskA", true); }
};

class TXMLCaseType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
  std::string VertexShaderFilename() const { return node_.RequiredChildString("VertexShaderFilename"); }
  std::string FragmentShaderFilename() const { return node_.RequiredChildString("FragmentShaderFilename"); }
  TXMLUniformfTypeList Uniformf() const { return List<TXMLUniformfType>("Uniformf"); }
  TXMLUniformiTypeList Uniformi() const { return List<TXMLUniformiType>("Uniformi"); }
  TXMLString_List EngineUniform() const { return Texts("EngineUniform"); }
  TXMLString_List ObjectUniform() const { return Texts("ObjectUniform"); }
  TXMLMapTypeList Map() const { return List<TXMLMapType>("Map"); }
  TXMLEngineMapTypeList EngineMap() const { return List<TXMLEngineMapType>("EngineMap"); }
  // A null binding when the case has no "GLStates": every default applies.
  TXMLGLStatesType GLStates() const { return TXMLGLStatesType(node_.Child("GLStates")); }

private:
  TXMLString_List Texts(std::string_view name) const;
};
using TXMLCaseTypeList = std::vector<TXMLCaseType>;

class TXMLParameterType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
  int32_t IndexVS() const { return node_.ReadInteger("IndexVS", -1); }
  int32_t IndexFS() const { return node_.ReadInteger("IndexFS", -1); }
  float X() const { return node_.ReadFloat("X", 0.0f); }
  float Y() const { return node_.ReadFloat("Y", 0.0f); }
  float Z() const { return node_.ReadFloat("Z", 0.0f); }
  float W() const { return node_.ReadFloat("W", 0.0f); }
};
using TXMLParameterTypeList = std::vector<TXMLParameterType>;

class TXMLVeretxAttribType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
  int32_t Index() const { return node_.RequiredInteger("Index"); }
};
using TXMLVeretxAttribTypeList = std::vector<TXMLVeretxAttribType>;

class TXMLAltType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  TXMLString_List Case() const;
  std::string AsmVertexShaderFilename() const { return node_.RequiredChildString("AsmVertexShaderFilename"); }
  std::string AsmFragmentShaderFilename() const { return node_.RequiredChildString("AsmFragmentShaderFilename"); }
  TXMLParameterTypeList Parameter() const { return List<TXMLParameterType>("Parameter"); }
  TXMLVeretxAttribTypeList VertexAttrib() const { return List<TXMLVeretxAttribType>("VertexAttrib"); }
};
using TXMLAltTypeList = std::vector<TXMLAltType>;

class TXMLObjectTypeType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
  std::string GeomType() const { return node_.ReadString("GeomType"); }
  std::string ClassId() const { return node_.ReadString("ClassId"); }
  TXMLCaseTypeList Case() const { return List<TXMLCaseType>("Case"); }
  TXMLAltTypeList Alt() const { return List<TXMLAltType>("Alt"); }
};
using TXMLObjectTypeTypeList = std::vector<TXMLObjectTypeType>;

class TXMLGraphicClassType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  std::string Name() const { return node_.RequiredString("Name"); }
  TXMLObjectTypeTypeList ObjectType() const { return List<TXMLObjectTypeType>("ObjectType"); }
};
using TXMLGraphicClassTypeList = std::vector<TXMLGraphicClassType>;

class TXMLGraphicClassesType : public TXMLElement {
public:
  using TXMLElement::TXMLElement;
  TXMLGraphicClassTypeList GraphicClass() const { return List<TXMLGraphicClassType>("GraphicClass"); }
};

// A loaded file and its bound root "GraphicClasses".
struct TGraphicClassesDocument {
  std::unique_ptr<TXmlDocument> document;
  TXMLGraphicClassesType root{TXmlNode()};
};

// A missing file raises Exception("File not found: <name>"); a parse error or another root
// element raises EEngineError naming the file.
TGraphicClassesDocument LoadGraphicClassesDocument(const std::string& fileName);
// The same from text (tests, tools); fileName only names it in messages.
TGraphicClassesDocument LoadGraphicClassesFromString(const std::string& text, const std::string& fileName = {});
