#pragma once
// The "Profiles" file: the players' names, a sponsor flag and their cup results. The game reads
// it at start-up (TProfiles) and writes the player's results back (TGameManager::SaveProfile).
//
//   <Profiles><Checksum>0</Checksum>
//     <Player Id="name"><Sponsor>false</Sponsor>
//       <Cup><Race Id="1" BestPlace="0" BestTime="75.3"/>...</Cup></Player>...
//   </Profiles>
#include <memory>
#include <optional>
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
// Reads every value of the document that the game reads (each player's Id and Sponsor, each
// race's Id, BestPlace and BestTime): a value that does not read raises the XML layer's error
// naming the file and element.
void CheckProfiles(const TProfilesDocument& profiles);

class TIniFile;

// The profiles document of the game and the selected player.
//
// The file is the player's own: the game writes it, so a missing or damaged one must not lock
// the player out. A missing file is a new player: the document starts empty and the file is
// written at the first save. A damaged file (not well formed, another root, a value that does
// not read) is moved aside beside it as "<file>.damaged" (or "<file>.damaged1", 2, ...; never
// over a file), the game starts with a new profile for the same file name, and SetAside()
// tells what happened, so the player can be told once. When the file cannot be moved aside,
// nothing is written over it: there is no document, and the game's results are not kept.
class TProfiles {
public:
  // What the last load found and did about a damaged file.
  struct TSetAside {
    std::string fileName;  // the profiles file
    std::string movedTo;   // where it is now; empty when it could not be moved
    std::string problem;   // why it could not be read (and, unmoved, why it stayed)
    bool unreadable = false;  // there but not readable: left alone, the new profile not saved
  };

  // Reads [General] Profiles of the settings; a non-empty value names a file in the user
  // folder (any letter case), loaded as LoadFile does. Clears the selected player.
  void Load(TIniFile& settings);
  // Reads a "Profiles" file, or starts a new document for it (see above). Clears the selected
  // player. A file that is there but cannot be opened (no permission, a folder of that name)
  // is left alone: the game plays a new profile that is not saved, and SetAside() says why.
  void LoadFile(const std::string& fileName);
  // The Player element at index; false (nothing selected) when there is no document or no
  // such player.
  bool SelectPlayer(int index);
  // A new Player element named id, selected (a document without players gets its first).
  void AddPlayer(const std::string& id);
  // Writes the document to its file, through a temporary file renamed over it; nothing without
  // a document. A failure raises Exception and leaves the old file.
  void Save();
  TProfilesDocument* Document() const { return document_.get(); }
  const TXMLPlayerType* Player() const { return player_.get(); }
  // True when the document was started by the last load (no file yet, or it could not be used)
  // rather than read from the file.
  bool IsNew() const { return new_; }
  // The file the document is written to ("" without one).
  const std::string& FileName() const { return fileName_; }
  // Set when the last load met a damaged file.
  const TSetAside* SetAside() const { return setAside_ ? &*setAside_ : nullptr; }
  // What to tell the player about a damaged file: both names and what to expect.
  static std::string SetAsideMessage(const TSetAside& setAside);

private:
  // No document, player or set-aside file from an earlier load.
  void Forget();
  // A new document without players (IsNew()).
  void StartNewDocument();

  std::unique_ptr<TProfilesDocument> document_;
  std::unique_ptr<TXMLPlayerType> player_;
  std::string fileName_;
  std::optional<TSetAside> setAside_;
  bool new_ = false;
};
