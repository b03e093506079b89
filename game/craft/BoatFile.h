#pragma once
// The "Boat" file: what a craft is made of. One XML file per craft names its model (".sob"),
// its physics (".phys", a power boat), its collision shape (".coll") and its skins:
//
//   <Boat>
//     <ModelFilename>models\craft\craft.sob</ModelFilename>
//     <PhysicFilename>models\craft\craft.phys</PhysicFilename>
//     <CollisionFilename>models\craft\craft.coll</CollisionFilename>
//     <Skins>
//       <Skin Id="Coral"><BaseTexture>...</BaseTexture><NormalAndSpecular>...</NormalAndSpecular></Skin>
//     </Skins>
//   </Boat>
//
// The bindings are thin typed views on TXmlNode (they must not outlive their document). A
// missing required element raises the XML layer's EEngineError naming file and element.
#include <string>
#include <vector>

#include "platform/Xml.h"

class TBoatFileSkin {
public:
  explicit TBoatFileSkin(TXmlNode Node) : Node(Node) {}
  std::string GetId() const { return Node.RequiredString("Id"); }
  void SetId(const std::string& Value) { Node.WriteString("Id", Value); }
  std::string GetBaseTexture() const { return Node.RequiredChildString("BaseTexture"); }
  void SetBaseTexture(const std::string& Value) { Node.WriteChildString("BaseTexture", Value); }
  // May be empty (or absent): the skin then keeps the normal-and-specular map in force.
  std::string GetNormalAndSpecular() const { return Node.ChildString("NormalAndSpecular"); }
  void SetNormalAndSpecular(const std::string& Value) { Node.WriteChildString("NormalAndSpecular", Value); }

private:
  TXmlNode Node;
};

class TBoatFileElement {
public:
  explicit TBoatFileElement(TXmlNode Node) : Node(Node) {}
  const TXmlNode& GetNode() const { return Node; }
  std::string GetModelFilename() const { return Node.RequiredChildString("ModelFilename"); }
  void SetModelFilename(const std::string& Value) { Node.WriteChildString("ModelFilename", Value); }
  std::string GetPhysicFilename() const { return Node.RequiredChildString("PhysicFilename"); }
  void SetPhysicFilename(const std::string& Value) { Node.WriteChildString("PhysicFilename", Value); }
  std::string GetCollisionFilename() const { return Node.RequiredChildString("CollisionFilename"); }
  void SetCollisionFilename(const std::string& Value) { Node.WriteChildString("CollisionFilename", Value); }
  // The skins in file order; none without a "Skins" element.
  std::vector<TBoatFileSkin> GetSkins() const;
  // Appends a skin (making "Skins" when needed).
  TBoatFileSkin AddSkin(const std::string& Id);

private:
  TXmlNode Node;
};

// Loads FileName (as given; callers resolve search paths) into Document and binds its root,
// which must be "Boat" (else the XML layer's EEngineError). A missing file raises Exception
// "File not found: ..."; malformed XML the XML layer's error naming the file.
TBoatFileElement LoadBoatFile(TXmlDocument& Document, const std::string& FileName);
