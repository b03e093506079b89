#include "game/scene/GameSceneWriter.h"

#include "game/scene/GameLibrary.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameScene.h"
#include "game/scene/GameSceneBuilder.h"
#include "platform/Exception.h"
#include "platform/Xml.h"

TXmlNode NewGameScene(TXmlDocument& document) { return document.Create("GameScene", "windows-1250"); }

void TGameSceneWriter::WriteScene(const TGameScene& scene, const std::string& fileName) {
  TXmlDocument document;
  TXmlNode root = NewGameScene(document);
  for (int i = 0; i < scene.ObjectCount(); ++i) WriteGameObject(root, *scene.GetObject(i));
  document.SaveToFile(fileName);
}

void TGameSceneWriter::WriteGameObject(TXmlNode& root, const TGameObject& object) {
  TXmlNode element = root.AddChild("GameObject");
  element.WriteString("Name", object.GetName());
  element.WriteString("ClassName", GameObjectClassName(object.GetClass()));
  element.WriteString("Layer", object.LayerName());
  // An object without a prop (a prop-group object read without one) has no handle; leaving
  // the attribute out reads back the same way.
  if (const TProp* prop = object.GetProp()) element.WriteString("Prop", prop->GetHandle());
  const TMat4& local = object.GetLocalMatrixRef();
  TXmlNode translation = element.AddChild("Translation");
  WriteXmlVector3(translation, local.Translation());
  TXmlNode direction = element.AddChild("Direction");
  WriteXmlVector3(direction, local.Row(1));
  TXmlNode up = element.AddChild("Up");
  WriteXmlVector3(up, local.Row(2));
  TXmlNode attributes = element.AddChild("CustomAttributes");
  object.SaveAttributes(attributes);
}

void TGameScene::Save(const std::string& fileName) const {
  const std::string target = fileName.empty() ? gameSceneFile_ : fileName;
  if (target.empty()) throw EEngineError("TGameScene.Save: no file name");
  TGameSceneWriter writer;
  writer.WriteScene(*this, target);
}
