/*
 * Reads a "Scenery" file into a TSceneryDocument and finds its day times and game scenes by exact
 * name. Both lookups scan in file order, so on a duplicated name the first entry wins.
 */
#include "game/scene/SceneryFile.h"

#include "platform/Xml.h"

bool TSceneryDocument::HasDayTime(const std::string& name) const {
  for (const TSceneryDayTime& dayTime : DayTimes)
    if (dayTime.Name == name) return true;
  return false;
}

const TSceneryGameScene* TSceneryDocument::FindGameScene(const std::string& name) const {
  // Returns a pointer into GameScenes; it stays valid only while that vector is not changed.
  for (const TSceneryGameScene& scene : GameScenes)
    if (scene.Name == name) return &scene;
  return nullptr;
}

TSceneryDocument LoadSceneryDocument(const std::string& fileName) {
  TXmlDocument document;
  document.LoadFromFile(fileName);
  const TXmlNode root = document.RequiredDocumentElement("Scenery");
  TSceneryDocument scenery;
  scenery.FileName = fileName;
  scenery.ScenePath = root.ChildString("ScenePath");
  scenery.ObjectsScene = root.RequiredChildString("ObjectsScene");
  // Only "DayTime" children are read, so "Dummy" and any other element are skipped.
  for (const TXmlNode& element : root.Child("Day").Children("DayTime")) {
    TSceneryDayTime& dayTime = scenery.DayTimes.emplace_back();
    dayTime.Name = element.RequiredString("Name");
    dayTime.NatureFile = element.RequiredChildString("NatureFile");
    // Path texts are kept as written, in file order.
    for (const TXmlNode& path : element.Children("Path")) dayTime.Paths.push_back(path.Text());
  }
  for (const TXmlNode& element : root.Child("GameScenes").Children("GameScene"))
    scenery.GameScenes.push_back({element.RequiredString("Name"), element.RequiredString("Filename")});
  return scenery;
}
