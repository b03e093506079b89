/*
 * Reads and grows the skin list of a Boat element, and loads a Boat file into a document the
 * caller keeps alive.
 */
#include "game/craft/BoatFile.h"

std::vector<TBoatFileSkin> TBoatFileElement::GetSkins() const {
  std::vector<TBoatFileSkin> skins;
  const TXmlNode list = Node.Child("Skins");
  if (list.IsNull()) return skins;
  for (const TXmlNode& s : list.Children("Skin")) skins.emplace_back(s);
  return skins;
}

TBoatFileSkin TBoatFileElement::AddSkin(const std::string& Id) {
  TXmlNode list = Node.Child("Skins");
  // Skins is made only when missing, so repeated AddSkin calls append to the same list.
  if (list.IsNull()) list = Node.AddChild("Skins");
  TBoatFileSkin skin(list.AddChild("Skin"));
  skin.SetId(Id);
  return skin;
}

TBoatFileElement LoadBoatFile(TXmlDocument& Document, const std::string& FileName) {
  Document.LoadFromFile(FileName);
  return TBoatFileElement(Document.RequiredDocumentElement("Boat"));
}
