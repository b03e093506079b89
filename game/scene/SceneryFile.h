#pragma once
// The "Scenery" file: one venue. Which scene-path set of "FS.ini" it uses, which "Scene" file
// holds its static scene, its day times (each a "Nature" file and extra search folders) and its
// named game scenes (each a "GameScene" file).
//
//   <Scenery>
//     <ScenePath>island</ScenePath>              may be empty
//     <ObjectsScene>island_scene.xml</ObjectsScene>
//     <Day><Dummy/>
//       <DayTime Name="Time1"><NatureFile>nature.xml</NatureFile><Path>data\time1\</Path></DayTime>
//     </Day>
//     <GameScenes><Dummy/>
//       <GameScene Name="Ride" Filename="Ride.xml"/>
//     </GameScenes>
//   </Scenery>
//
// Day-time and game-scene names compare exactly. "Dummy" elements are not read.
#include <string>
#include <vector>

struct TSceneryDayTime {
  std::string Name;
  std::string NatureFile;
  std::vector<std::string> Paths;  // relative to the program folder, in file order
};

struct TSceneryGameScene {
  std::string Name;
  std::string FileName;
};

struct TSceneryDocument {
  std::string FileName;
  std::string ScenePath;
  std::string ObjectsScene;
  std::vector<TSceneryDayTime> DayTimes;  // file order
  std::vector<TSceneryGameScene> GameScenes;

  bool HasDayTime(const std::string& name) const;
  // The first game scene of that name, or null.
  const TSceneryGameScene* FindGameScene(const std::string& name) const;
};

// Reads a "Scenery" file (fileName as given). A missing file raises "File not found: ...",
// a malformed one or a missing required value the XML layer's EEngineError.
TSceneryDocument LoadSceneryDocument(const std::string& fileName);
