#pragma once
// The "Profiles" file: the players' names, a sponsor flag and their cup results. The game reads
// it at start-up and writes the player's results back (TGameManager::SaveProfile).
//
//   <Profiles><Checksum>0</Checksum>
//     <Player Id="name"><Sponsor>false</Sponsor>
//       <Cup><Race Id="1" BestPlace="0" BestTime="75.3"/>...</Cup></Player>...
//   </Profiles>
#include <memory>
#include <string>

#include "platform/Xml.h"

class TXMLRaceType {
public:
  explicit TXMLRaceType(TXmlNode node) : node_(node) {}
  int GetId() const { return node_.RequiredInteger("Id"); }
  void SetId(int value) { node_.WriteInteger("Id", value); }
  int GetBestPlace() const { return node_.RequiredInteger("BestPlace"); }
  void SetBestPlace(int value) { node_.WriteInteger("BestPlace", value); }
  float GetBestTime() const { return node_.RequiredFloat("BestTime"); }
  void SetBestTime(float value) { node_.WriteFloat("BestTime", value); }
  TXmlNode Node() const { return node_; }

private:
  TXmlNode node_;
};

class TXMLCupType {
public:
  explicit TXMLCupType(TXmlNode node) : node_(node) {}
  bool IsNull() const { return node_.IsNull(); }
  int Count() const { return node_.IsNull() ? 0 : int(node_.ChildCount("Race")); }
  TXMLRaceType GetRace(int index) const;
  TXMLRaceType AddRace() { return TXMLRaceType(node_.AddChild("Race")); }

private:
  TXmlNode node_;
};

class TXMLPlayerType {
public:
  explicit TXMLPlayerType(TXmlNode node) : node_(node) {}
  std::string GetId() const { return node_.RequiredString("Id"); }
  void SetId(const std::string& value) { node_.WriteString("Id", value); }
  bool GetSponsor() const { return node_.ChildBool("Sponsor", false); }
  void SetSponsor(bool value) { node_.WriteChildString("Sponsor", value ? "true" : "false"); }
  // The results; a null cup when the player has none yet.
  TXMLCupType GetCup() const { return TXMLCupType(node_.Child("Cup")); }
  TXMLCupType AddCup() { return TXMLCupType(node_.AddChild("Cup")); }

private:
  TXmlNode node_;
};

class TXMLProfilesType {
public:
  explicit TXMLProfilesType(TXmlNode node) : node_(node) {}
  int GetChecksum() const { return node_.ChildInteger("Checksum", 0); }
  void SetChecksum(int value) { node_.WriteChildString("Checksum", std::to_string(value)); }
  int Count() const { return int(node_.ChildCount("Player")); }
  TXMLPlayerType GetPlayer(int index) const;
  TXMLPlayerType AddPlayer() { return TXMLPlayerType(node_.AddChild("Player")); }

private:
  TXmlNode node_;
};

// A loaded (or new) profiles document; the bindings are handles into it.
class TProfilesDocument {
public:
  TXmlDocument document;
  TXMLProfilesType Root() const { return TXMLProfilesType(document.RequiredDocumentElement("Profiles")); }
};

// Reads a "Profiles" file; a missing file raises "File not found: ...", another root an
// EEngineError naming the file.
std::unique_ptr<TProfilesDocument> LoadProfiles(const std::string& fileName);
// An empty document with its root.
std::unique_ptr<TProfilesDocument> NewProfiles();
