#pragma once
// Writes the game objects of a game scene as a "GameScene" file, the format the game reads
// (GameSceneBuilder.h). Only the editor saves; the game never writes these files.
//
// Layout: an XML declaration with version "1.0" and encoding "windows-1250"; the root
// "GameScene"; one "GameObject" per object in the scene's creation order, each element on a
// line of its own, indented and ended as the loaded file was (one tab per level by default).
// A "GameObject" carries the attributes Name, ClassName, Layer and Prop (Prop only for a class
// with a prop group, and where the file had one) and the children Translation, Direction (the
// local Y axis), Up (the local Z axis), each X, Y, Z as they stand, and CustomAttributes,
// present even when the class writes none.
//
// Numbers are single-precision values in their shortest text. What the object still holds as
// the file gave it is written as the file wrote it (TGameObjectSource): an untouched object
// saves byte for byte, an unturned axis keeps its unnormalised vector, so an edit of one object
// changes the lines of that object only.
//
// The file is written to a temporary file renamed over the old one: a failed save raises and
// leaves the old file and the scene as they were.
#include <string>

class TGameObject;
class TGameScene;
class TXmlDocument;
class TXmlNode;

// Starts document as an empty "GameScene" file and returns its root.
TXmlNode NewGameScene(TXmlDocument& document);

class TGameSceneWriter {
public:
  void WriteScene(const TGameScene& scene, const std::string& fileName);
  // Appends one "GameObject" to root.
  void WriteGameObject(TXmlNode& root, const TGameObject& object);
};
