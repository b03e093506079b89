#include "game/scene/GameSceneWriter.h"

#include <cstring>

#include "game/scene/GameLibrary.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameScene.h"
#include "game/scene/GameSceneBuilder.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/Xml.h"

TXmlNode NewGameScene(TXmlDocument& document) { return document.Create("GameScene", "windows-1250"); }

namespace {

// Whether two texts give one value: the same text, the same float, or else the same Boolean
// ("1" and "true"); two numbers are never compared as Booleans.
bool SameAttributeValue(const std::string& a, const std::string& b) {
  if (a == b) return true;
  float x = 0.0f, y = 0.0f;
  const bool numberA = TryStrToFloat(a, x), numberB = TryStrToFloat(b, y);
  if (numberA && numberB) return x == y;
  bool p = false, q = false;
  return TryStrToBool(a, p) && TryStrToBool(b, q) && p == q;
}

bool SameVectorBits(const TVec3& a, const TVec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Translation: each coordinate the object still holds from the file keeps its text.
void WriteSourceTranslation(TXmlNode& element, const TVec3& value, const TGameObjectSource* source) {
  WriteXmlVector3(element, value);
  if (!source) return;
  const TVec3 read = source->local.Translation();
  const char* const axes[] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a)
    if ((&value.x)[a] == (&read.x)[a] && !source->vectors[size_t(a)].empty())
      element.WriteString(axes[a], source->vectors[size_t(a)]);
}

// An axis the object was not turned about stays as the file wrote it (the reader normalises it).
void WriteSourceAxis(TXmlNode& element, int row, const TMat4& local, const TGameObjectSource* source) {
  const TVec3 value = local.Row(row);
  if (source && SameVectorBits(value, source->local.Row(row))) {
    const char* const axes[] = {"X", "Y", "Z"};
    const size_t first = size_t(row) * 3;  // Direction is row 1, Up row 2
    bool complete = true;
    for (int a = 0; a < 3; ++a) complete = complete && !source->vectors[first + size_t(a)].empty();
    if (complete) {
      for (int a = 0; a < 3; ++a) element.WriteString(axes[a], source->vectors[first + size_t(a)]);
      return;
    }
  }
  WriteXmlVector3(element, value);
}

// Custom attributes with the same value as in the file keep their text; children the file had
// and the class does not write stay too.
void KeepAttributeTexts(TXmlNode& attributes, const TGameObjectSource& source) {
  for (TXmlNode child : attributes.Children()) {
    for (const auto& [name, text] : source.attributes)
      if (name == child.Name()) {
        if (SameAttributeValue(text, child.Text())) child.SetText(text);
        break;
      }
  }
  for (const auto& [name, text] : source.attributes)
    if (!attributes.Child(name)) attributes.WriteChildString(name, text);
}

}  // namespace

void TGameSceneWriter::WriteScene(const TGameScene& scene, const std::string& fileName) {
  TXmlDocument document;
  TXmlNode root = NewGameScene(document);
  // Written as the file it was read from is laid out, so an edit shows as that edit alone.
  document.SetLayout(scene.GameSceneLayout());
  for (int i = 0; i < scene.ObjectCount(); ++i) WriteGameObject(root, *scene.GetObject(i));
  document.SaveToFile(fileName);
}

void TGameSceneWriter::WriteGameObject(TXmlNode& root, const TGameObject& object) {
  const TGameObjectSource* source = object.Source();
  TXmlNode element = root.AddChild("GameObject");
  element.WriteString("Name", object.GetName());
  element.WriteString("ClassName", GameObjectClassName(object.GetClass()));
  element.WriteString("Layer", object.LayerName());
  // Only a class with a prop group reads Prop; the others choose their own, so the attribute
  // would say nothing (an object without a prop has no handle either). Where the file had one,
  // it stays.
  const TGameObjectClass& cls = object.GetClass();
  const bool groupProp = cls.PropGroup && !cls.PropGroup().empty() && object.GetProp();
  if (groupProp)
    element.WriteString("Prop", object.GetProp()->GetHandle());
  else if (source && source->hasProp)
    element.WriteString("Prop", source->prop);
  const TMat4& local = object.GetLocalMatrixRef();
  TXmlNode translation = element.AddChild("Translation");
  WriteSourceTranslation(translation, local.Translation(), source);
  TXmlNode direction = element.AddChild("Direction");
  WriteSourceAxis(direction, 1, local, source);
  TXmlNode up = element.AddChild("Up");
  WriteSourceAxis(up, 2, local, source);
  TXmlNode attributes = element.AddChild("CustomAttributes");
  object.SaveAttributes(attributes);
  if (source) KeepAttributeTexts(attributes, *source);
}

void TGameScene::Save(const std::string& fileName) const {
  const std::string target = fileName.empty() ? gameSceneFile_ : fileName;
  if (target.empty()) throw EEngineError("TGameScene.Save: no file name");
  TGameSceneWriter writer;
  writer.WriteScene(*this, target);
}
