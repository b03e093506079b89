#pragma once
// The "Nature" file: one environment per time of day (sun, fog, sky cube map and dome, lens
// flare, water values, ground collision). One small binding class per element type, each a
// cheap handle on its element (it must not outlive its document), with a getter and a setter
// per value; the setters serve the tuning windows that rewrite the file.
//
// Reading supplies no defaults: a missing element or attribute raises the XML layer's
// EEngineError naming file, element and attribute, and so does a value that does not convert.
// Colour channels must lie in 0..255 and flare frame sizes must be at least 1: anything else
// raises EEngineError naming the element and attribute. Numbers use "." whatever the locale.
//
// Saving goes through TNatureDocument::Save, which keeps the file's comments and layout and
// replaces the file only once the new one is written. A number set to the value it was read
// as keeps its text; a new one is written in the shortest text of the float.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "platform/Xml.h"

// The "Scene" file has a TXMLVector3Type of its own: this file's binding keeps its names in a
// namespace of their own.
namespace NatureXml {

// Base: one element of the file.
class TXMLNatureElement {
public:
  explicit TXMLNatureElement(TXmlNode node) : Node(node) {}
  const TXmlNode& GetNode() const { return Node; }

protected:
  // A child element holding a value as text.
  float ChildFloat(std::string_view child) const { return Node.RequiredChildFloat(child); }
  int32_t ChildInteger(std::string_view child) const { return Node.RequiredChildInteger(child); }
  void SetChildFloat(std::string_view child, float value);
  void SetChildInteger(std::string_view child, int32_t value);

  TXmlNode Node;
};

// "FogColor", "Ambient", "Diffuse", "Specular", "DeepColor": attributes R, G, B in 0..255.
class TXMLRGBType : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
  uint8_t GetR() const { return Channel("R"); }
  uint8_t GetG() const { return Channel("G"); }
  uint8_t GetB() const { return Channel("B"); }
  void SetR(uint8_t value) { Node.WriteInteger("R", value); }
  void SetG(uint8_t value) { Node.WriteInteger("G", value); }
  void SetB(uint8_t value) { Node.WriteInteger("B", value); }
  // (R, G, B) / 255 with alpha 1.
  TColorRGBA GetColor() const;
  // Each channel rounded to the nearest byte (clamped).
  void SetColor(const TColorRGBA& color);

private:
  uint8_t Channel(std::string_view name) const;
};

// "Direction": attributes X, Y, Z.
class TXMLVector3Type : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
  float GetX() const { return Node.RequiredFloat("X"); }
  float GetY() const { return Node.RequiredFloat("Y"); }
  float GetZ() const { return Node.RequiredFloat("Z"); }
  void SetX(float value) { Node.WriteSingle("X", value); }
  void SetY(float value) { Node.WriteSingle("Y", value); }
  void SetZ(float value) { Node.WriteSingle("Z", value); }
  TVec3 GetVector() const { return {GetX(), GetY(), GetZ()}; }
  void SetVector(const TVec3& v);
};

// "EnvCubeMap": the six face files.
class TXMLCubeMapType : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
  std::string GetFront() const { return Node.RequiredChildString("Front"); }
  std::string GetBack() const { return Node.RequiredChildString("Back"); }
  std::string GetLeft() const { return Node.RequiredChildString("Left"); }
  std::string GetRight() const { return Node.RequiredChildString("Right"); }
  std::string GetTop() const { return Node.RequiredChildString("Top"); }
  std::string GetBottom() const { return Node.RequiredChildString("Bottom"); }
  void SetFront(const std::string& v) { Node.WriteChildString("Front", v); }
  void SetBack(const std::string& v) { Node.WriteChildString("Back", v); }
  void SetLeft(const std::string& v) { Node.WriteChildString("Left", v); }
  void SetRight(const std::string& v) { Node.WriteChildString("Right", v); }
  void SetTop(const std::string& v) { Node.WriteChildString("Top", v); }
  void SetBottom(const std::string& v) { Node.WriteChildString("Bottom", v); }
};

// "Sun".
class TXMLSunType : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
  TXMLVector3Type GetDirection() const { return TXMLVector3Type(Node.RequiredChild("Direction")); }
  TXMLRGBType GetAmbient() const { return TXMLRGBType(Node.RequiredChild("Ambient")); }
  TXMLRGBType GetDiffuse() const { return TXMLRGBType(Node.RequiredChild("Diffuse")); }
  TXMLRGBType GetSpecular() const { return TXMLRGBType(Node.RequiredChild("Specular")); }
};

// "Sky". TextureFilename is kept in the file but never read by the engine.
class TXMLSkyType : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
  std::string GetMeshFilename() const { return Node.RequiredChildString("MeshFilename"); }
  std::string GetTextureFilename() const { return Node.ChildString("TextureFilename"); }
  bool GetKeepHorizont() const { return Node.RequiredChildBool("KeepHorizont"); }
  void SetMeshFilename(const std::string& v) { Node.WriteChildString("MeshFilename", v); }
  void SetTextureFilename(const std::string& v) { Node.WriteChildString("TextureFilename", v); }
  void SetKeepHorizont(bool v);
};

// "Flare": attributes LengthScale (0 on the sun, -1 on the screen centre) and SizeScale (half
// size in screen heights).
class TXMLLensFlareType : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
  float GetLengthScale() const { return Node.RequiredFloat("LengthScale"); }
  float GetSizeScale() const { return Node.RequiredFloat("SizeScale"); }
  void SetLengthScale(float v) { Node.WriteSingle("LengthScale", v); }
  void SetSizeScale(float v) { Node.WriteSingle("SizeScale", v); }
};

// The "Flare" children of "LensEffect", in file order.
class TXMLLensFlareTypeList {
public:
  explicit TXMLLensFlareTypeList(TXmlNode parent) : Parent(parent) {}
  int GetCount() const { return static_cast<int>(Parent.ChildCount("Flare")); }
  // Index 0..Count-1; anything else is an assertion failure.
  TXMLLensFlareType GetItem(int index) const;
  // Appends a new "Flare" element after the last one.
  TXMLLensFlareType Add(float lengthScale, float sizeScale);
  void Delete(int index);

private:
  TXmlNode Parent;
};

// "LensEffect": the atlas and its frame size, then the flare elements. Dummy is not read.
class TXMLLensEffectType : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
  std::string GetTextureFile() const { return Node.RequiredString("TextureFile"); }
  int32_t GetFrameSizeX() const { return FrameSize("FrameSizeX"); }
  int32_t GetFrameSizeY() const { return FrameSize("FrameSizeY"); }
  void SetTextureFile(const std::string& v) { Node.WriteString("TextureFile", v); }
  void SetFrameSizeX(int32_t v) { Node.WriteInteger("FrameSizeX", v); }
  void SetFrameSizeY(int32_t v) { Node.WriteInteger("FrameSizeY", v); }
  TXMLLensFlareTypeList GetFlare() const { return TXMLLensFlareTypeList(Node); }

private:
  int32_t FrameSize(std::string_view name) const;
};

// "Water": the values the two water kinds take.
class TXMLWaterType : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
#define NATURE_WATER_FLOAT(Name) \
  float Get##Name() const { return ChildFloat(#Name); } \
  void Set##Name(float v) { SetChildFloat(#Name, v); }
#define NATURE_WATER_INT(Name) \
  int32_t Get##Name() const { return ChildInteger(#Name); } \
  void Set##Name(int32_t v) { SetChildInteger(#Name, v); }
  NATURE_WATER_FLOAT(WaveBase)
  NATURE_WATER_FLOAT(WaveRange)
  NATURE_WATER_FLOAT(DeepVisibility)
  NATURE_WATER_FLOAT(Waves0AnimSpeed)
  NATURE_WATER_FLOAT(Waves1AnimSpeed)
  NATURE_WATER_FLOAT(WavesBaseAnimSpeed)
  NATURE_WATER_FLOAT(WavesInvSize1)
  NATURE_WATER_FLOAT(WavesInvSize2)
  NATURE_WATER_FLOAT(WavesBlend)
  NATURE_WATER_INT(WavesImageSize)
  NATURE_WATER_INT(WavesPointCount)
  NATURE_WATER_INT(WavesFrameCount)
  NATURE_WATER_FLOAT(DisortionX)
  NATURE_WATER_FLOAT(DisortionY)
  NATURE_WATER_FLOAT(BeachWavesInvSize)
  NATURE_WATER_FLOAT(BeachSurgeHeight)
  NATURE_WATER_FLOAT(BeachHeightWeight)
  NATURE_WATER_FLOAT(HeightMult)
#undef NATURE_WATER_FLOAT
#undef NATURE_WATER_INT
  TXMLRGBType GetDeepColor() const { return TXMLRGBType(Node.RequiredChild("DeepColor")); }
  std::string GetWavesFile() const { return Node.RequiredChildString("WavesFile"); }
  std::string GetBeachMeshFile() const { return Node.RequiredChildString("BeachMeshFile"); }
  void SetWavesFile(const std::string& v) { Node.WriteChildString("WavesFile", v); }
  void SetBeachMeshFile(const std::string& v) { Node.WriteChildString("BeachMeshFile", v); }
};

// The root "Nature".
class TXMLNatureType : public TXMLNatureElement {
public:
  using TXMLNatureElement::TXMLNatureElement;
  TXMLCubeMapType GetEnvCubeMap() const { return TXMLCubeMapType(Node.RequiredChild("EnvCubeMap")); }
  TXMLRGBType GetFogColor() const { return TXMLRGBType(Node.RequiredChild("FogColor")); }
  TXMLSunType GetSun() const { return TXMLSunType(Node.RequiredChild("Sun")); }
  TXMLSkyType GetSky() const { return TXMLSkyType(Node.RequiredChild("Sky")); }
  TXMLLensEffectType GetLensEffect() const { return TXMLLensEffectType(Node.RequiredChild("LensEffect")); }
  TXMLWaterType GetWater() const { return TXMLWaterType(Node.RequiredChild("Water")); }
  std::string GetGroundCollisionMeshFile() const { return Node.RequiredChildString("GroundCollisionMeshFile"); }
  std::string GetGroundCollisionStorageFile() const {
    return Node.RequiredChildString("GroundCollisionStorageFile");
  }
  int32_t GetGroundCollisionSize() const { return ChildInteger("GroundCollisionSize"); }
  void SetGroundCollisionMeshFile(const std::string& v) { Node.WriteChildString("GroundCollisionMeshFile", v); }
  void SetGroundCollisionStorageFile(const std::string& v) {
    Node.WriteChildString("GroundCollisionStorageFile", v);
  }
  void SetGroundCollisionSize(int32_t v) { SetChildInteger("GroundCollisionSize", v); }
};

}  // namespace NatureXml

// A loaded "Nature" file: the document and its bound root.
class TNatureDocument {
public:
  TNatureDocument() = default;
  NatureXml::TXMLNatureType Root() const { return NatureXml::TXMLNatureType(document_.RequiredDocumentElement("Nature")); }
  TXmlDocument& Document() { return document_; }
  const std::string& FileName() const { return document_.FileName(); }
  // Writes the document back to its file (comments and layout kept; the old file stays when
  // the write fails).
  void Save() { document_.SaveToFile(document_.FileName()); }
  void SaveAs(const std::string& fileName) { document_.SaveToFile(fileName); }

private:
  TXmlDocument document_;
};

// Loads the file (a path, or a name found through the search paths) and checks that its root
// is "Nature". A missing file raises "File not found: <name>"; a parse error or another root
// raises EEngineError naming the file.
std::unique_ptr<TNatureDocument> LoadNatureDocument(const std::string& FileName);
// The same from bytes (fileName only for messages).
std::unique_ptr<TNatureDocument> LoadNatureDocumentFromString(std::string_view bytes, const std::string& fileName);
