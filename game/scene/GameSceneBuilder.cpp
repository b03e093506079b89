/*
 * Turns a "GameScene" XML file into game objects of a scene. LoadGameScene reads the file, copies
 * its layout onto the scene and parses each GameObject element with errors naming the file.
 * ParseGameObject creates each object through its registered class, then places, orients and
 * world-updates it. ReadSource keeps the file's raw texts next to a copy of the local matrix as
 * loaded, which the writer compares against to reproduce untouched values. The order check runs
 * last and only logs.
 */
#include "game/scene/GameSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Console.h"
#include "game/scene/GameObject.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Xml.h"

namespace {

// How far a squared length may be from 1 for a vector read as unit length (a few float steps).
constexpr float kUnitTolerance = 4e-7f;

// Direction and Up normalised; a zero vector would give NaN axes, so it is replaced.
TVec3 ReadAxis(const TXmlNode& element, const char* name, const TVec3& fallback, const std::string& objectName) {
  const TVec3 v = ReadXmlVector3(element.RequiredChild(name));
  // Checked before normalising, since a zero length would divide by zero.
  if (Vec3IsNull(v)) {
    ConsoleLog("GameSceneBuilder", Format("Warning: %s of \"%s\" is zero; (%g, %g, %g) used", name, objectName.c_str(),
                                          double(fallback.x), double(fallback.y), double(fallback.z)));
    return fallback;
  }
  // A unit vector (as the editor writes them) is kept as it is: normalising it again may move
  // its last bit, and a scene saved unchanged would then never read back the same.
  if (std::fabs(Vec3LengthSq(v) - 1.0f) <= kUnitTolerance) return v;
  // A vector of another length is scaled to unit length, e.g. (0, 2, 0) becomes (0, 1, 0).
  return Vec3Normalized(v);
}

// True when the sorted orders are exactly 0, 1, ..., n-1: {2, 0, 1} passes, while {0, 0, 2} fails
// at index 1 (a duplicate) and {1, 2} at index 0 (a gap); an empty list passes.
template <class T>
bool OrdersArePermutation(const std::vector<T*>& list) {
  std::vector<int> orders;
  for (const T* item : list) orders.push_back(item->Order);
  std::sort(orders.begin(), orders.end());
  for (size_t i = 0; i < orders.size(); ++i)
    if (orders[i] != int(i)) return false;
  return true;
}

}  // namespace

TVec3 ReadXmlVector3(const TXmlNode& element) {
  return Vec3Make(element.RequiredFloat("X"), element.RequiredFloat("Y"), element.RequiredFloat("Z"));
}

void WriteXmlVector3(TXmlNode& element, const TVec3& v) {
  element.WriteSingle("X", v.x);
  element.WriteSingle("Y", v.y);
  element.WriteSingle("Z", v.z);
}

void TGameSceneBuilder::LoadGameScene(TGameScene& scene, const std::string& fileName) {
  TXmlDocument document;
  document.LoadFromFile(fileName);
  // Taken before parsing, so the scene holds the file's layout even when a later object throws.
  scene.SetGameSceneLayout(document.Layout());
  // Class names, props and values all come from this file: its errors name it.
  NamingFile(fileName, [&] { ParseGameScene(scene, document.RequiredDocumentElement("GameScene")); });
  // Reached only when every object parsed. An empty list passes, so the "0..-1" text is never
  // logged.
  if (!OrdersArePermutation(Checkpoints()))
    ConsoleLog("GameSceneBuilder", Format("Warning: %s: checkpoint orders are not 0..%d", fileName.c_str(),
                                          int(Checkpoints().size()) - 1));
  if (!OrdersArePermutation(NavPoints()))
    ConsoleLog("GameSceneBuilder", Format("Warning: %s: nav point orders are not 0..%d", fileName.c_str(),
                                          int(NavPoints().size()) - 1));
}

void TGameSceneBuilder::ParseGameScene(TGameScene& scene, const TXmlNode& root) {
  // Each element is parsed in file order; the first one that throws ends the loop.
  for (const TXmlNode& element : root.Children("GameObject")) ParseGameObject(scene, element);
}

TGameObject* TGameSceneBuilder::ParseGameObject(TGameScene& scene, const TXmlNode& element) {
  const std::string className = element.ReadString("ClassName");
  const TGameObjectClass* cls = FindGameObjectClass(className);
  if (!cls)
    throw EEngineError(
        Format("TGameSceneBuilder.ParseGameScene: unknown class name \"%s\".", EscapedText(className).c_str()));
  const std::string name = element.ReadString("Name");
  // A Prop attribute on a class without a prop group is ignored here, and the class gets an empty
  // string.
  const bool takesProp = !cls->PropGroup().empty() && element.HasAttribute("Prop");
  TGameObject* object = cls->Create(scene, takesProp ? element.ReadString("Prop") : std::string(), name);
  object->SetLayer(element.ReadString("Layer"));
  object->TranslateBy(ReadXmlVector3(element.RequiredChild("Translation")));
  const TVec3 direction = ReadAxis(element, "Direction", Vec3Make(0.0f, 1.0f, 0.0f), name);
  const TVec3 up = ReadAxis(element, "Up", Vec3Make(0.0f, 0.0f, 1.0f), name);
  const TXmlNode attributes = element.Child("CustomAttributes");
  if (attributes) object->LoadAttributes(attributes);
  object->SetOrientation(direction, up);
  object->UpdateWorld(true);
  // Read after UpdateWorld so the source holds the local matrix exactly as loaded; the writer
  // matches its rows bit for bit against the object's later matrix.
  object->SetSource(ReadSource(*object, element, attributes));
  return object;
}

std::unique_ptr<TGameObjectSource> TGameSceneBuilder::ReadSource(const TGameObject& object, const TXmlNode& element,
                                                                 const TXmlNode& attributes) {
  auto source = std::make_unique<TGameObjectSource>();
  source->local = object.GetLocalMatrixRef();
  const char* const vectors[] = {"Translation", "Direction", "Up"};
  const char* const axes[] = {"X", "Y", "Z"};
  for (int v = 0; v < 3; ++v)
    for (int a = 0; a < 3; ++a) source->vectors[size_t(v * 3 + a)] = element.Child(vectors[v]).ReadString(axes[a]);
  // Kept apart from the text so that an absent Prop and an empty one write back differently.
  source->hasProp = element.HasAttribute("Prop");
  source->prop = element.ReadString("Prop");
  if (attributes)
    for (const TXmlNode& child : attributes.Children()) source->attributes.emplace_back(child.Name(), child.Text());
  return source;
}
