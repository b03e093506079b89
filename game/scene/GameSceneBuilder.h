#pragma once
// Reads a "GameScene" file into game objects, each created by its registered class name.
//
//   <?xml version="1.0" encoding="windows-1250"?>
//   <GameScene>
//     <GameObject Name="Gate1" ClassName="CheckpointLeft" Layer="Race" Prop="...">
//       <Translation X="10" Y="0" Z="0"/>
//       <Direction X="0" Y="1" Z="0"/>     the node's Y axis
//       <Up X="0" Y="0" Z="1"/>            the node's Z axis; X = Direction x Up
//       <CustomAttributes><Order>0</Order><Turbo>true</Turbo></CustomAttributes>
//     </GameObject>
//   </GameScene>
//
// Value text: numbers with "." ; the editor writes single-precision values in their shortest
// text (SingleToStr); Booleans "true"/"false" written, and read as "True" or "False" in any
// letter case or a number (non-zero is true). Prop is used only by classes with a prop group.
// Objects are made in file order; an error stops the reading and the objects made so far stay
// in the scene. Each object keeps a record of how the file gave it (TGameObjectSource), and the
// scene the file's layout, for the editor's save.
#include <memory>
#include <string>

#include "engine/math/Math.h"

class TGameObject;
class TGameScene;
struct TGameObjectSource;
class TXmlNode;

class TGameSceneBuilder {
public:
  // Loads fileName (already resolved), checks its root "GameScene" and reads every object.
  // Afterwards, checkpoint and nav-point orders that are not 0..n-1 are logged as a warning
  // naming the file.
  void LoadGameScene(TGameScene& scene, const std::string& fileName);
  void ParseGameScene(TGameScene& scene, const TXmlNode& root);
  // One object: class by name (an unknown one raises "TGameSceneBuilder.ParseGameScene: unknown
  // class name \"<name>\"."), layer, translation, custom attributes, then the orientation from
  // the normalised Direction and Up (a zero one is logged and replaced by (0, 1, 0) or
  // (0, 0, 1)), then the world update.
  TGameObject* ParseGameObject(TGameScene& scene, const TXmlNode& element);

private:
  static std::unique_ptr<TGameObjectSource> ReadSource(const TGameObject& object, const TXmlNode& element,
                                                       const TXmlNode& attributes);
};

// A vector element's X, Y and Z (all required), and its writing.
TVec3 ReadXmlVector3(const TXmlNode& element);
void WriteXmlVector3(TXmlNode& element, const TVec3& v);
