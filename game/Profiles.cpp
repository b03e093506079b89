/*
 * Manages the player profiles document: range-checked XML accessors, loading, creating and
 * checking the document, and TProfiles, which owns the document, the file name it saves to and the
 * selected player. Load finds the file name in the settings and resolves it in the user folder.
 * LoadFile then handles four cases. A missing file starts a new document that is saved later. An
 * unreadable file starts a new document that is never saved. A damaged file is moved aside before
 * a new document starts. If the move fails, there is no document at all. The set-aside record
 * tells SetAsideMessage which text the player sees.
 */
#include "game/Profiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Console.h"
#include "core/FileServices.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

// An index outside 0..Count()-1 fails the range check before the children are indexed.
TXMLRaceType TXMLCupType::GetRace(int index) const {
  RangeCheck(index >= 0 && index < Count());
  return TXMLRaceType(node_.Children("Race")[size_t(index)]);
}

TXMLPlayerType TXMLProfilesType::GetPlayer(int index) const {
  RangeCheck(index >= 0 && index < Count());
  return TXMLPlayerType(node_.Children("Player")[size_t(index)]);
}

std::unique_ptr<TProfilesDocument> LoadProfiles(const std::string& fileName) {
  auto profiles = std::make_unique<TProfilesDocument>();
  profiles->document.LoadFromFile(fileName);
  profiles->Root();  // checks the root element
  return profiles;
}

std::unique_ptr<TProfilesDocument> NewProfiles() {
  auto profiles = std::make_unique<TProfilesDocument>();
  profiles->document.Create("Profiles");
  return profiles;
}

// Every field is read and its value discarded, so a bad value raises its error during loading,
// where LoadFile catches it, rather than later during play.
void CheckProfiles(const TProfilesDocument& profiles) {
  const TXMLProfilesType root = profiles.Root();
  root.GetChecksum();
  for (int p = 0; p < root.Count(); ++p) {
    const TXMLPlayerType player = root.GetPlayer(p);
    player.GetId();
    player.GetSponsor();
    const TXMLCupType cup = player.GetCup();
    for (int r = 0; r < cup.Count(); ++r) {
      const TXMLRaceType race = cup.GetRace(r);
      race.GetId();
      race.GetBestPlace();
      race.GetBestTime();
    }
  }
}

namespace {
// Why a file that is there cannot be read, or "" when it can.
std::string UnreadableReason(const std::string& fileName, const struct stat* info) {
  // info is null only when stat failed for a reason other than ENOENT, and errno still holds that
  // reason.
  if (!info) return std::strerror(errno);
  if (S_ISDIR(info->st_mode)) return "it is a folder";
  // A pipe or a device would block the start in the open, or never end reading.
  if (!S_ISREG(info->st_mode)) return "it is not a regular file";
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}
}  // namespace

// ---- TProfiles ----------------------------------------------------------------------------------

void TProfiles::Forget() {
  player_.reset();
  document_.reset();
  setAside_.reset();
  // new_ is set again only by StartNewDocument.
  new_ = false;
}

void TProfiles::StartNewDocument() {
  document_ = NewProfiles();
  // A new document starts with checksum 0, and new_ marks it as not yet read from disk.
  document_->Root().SetChecksum(0);
  new_ = true;
}

void TProfiles::Load(TIniFile& settings) {
  Forget();
  fileName_.clear();
  const std::string name = settings.ReadString("General", "Profiles", "");
  // With no name in the settings, fileName_ is empty and there is no document, so AddPlayer and
  // Save do nothing and SelectPlayer answers false.
  if (name.empty()) return;
  TFileServices* files = FileServices();
  if (!files) throw Exception(Format("File not found: %s", name.c_str()));
  // The name as the folder holds it in any letter case; a new file gets the name as written.
  std::string path = files->UserFolder() + name;
  try {
    // If UserFile throws, the path built from UserFolder is kept, and LoadFile treats it as
    // missing or unreadable.
    path = files->UserFile(name);
  } catch (const Exception&) {
  }
  LoadFile(path);
}

void TProfiles::LoadFile(const std::string& fileName) {
  Forget();
  fileName_ = fileName;
  struct stat info {};
  const bool found = ::stat(fileName.c_str(), &info) == 0;
  // Only ENOENT counts as missing. Any other stat failure reaches UnreadableReason with null info
  // before any call that could change errno.
  if (!found && errno == ENOENT) {
    ConsoleLog("Game", "No profiles file " + fileName + " yet: a new player, written at the first save");
    StartNewDocument();
    return;
  }
  // There but not readable (no permission, a folder of that name): not damaged, so it is not
  // moved, and the new profile played meanwhile is never written over it.
  if (std::string why = UnreadableReason(fileName, found ? &info : nullptr); !why.empty()) {
    ConsoleLog("Warning", "Profiles file " + fileName + " cannot be read: " + why +
                              "; a new profile is played and not saved");
    StartNewDocument();
    // With the file name cleared, Save never writes the new profile over the unreadable file.
    fileName_.clear();
    setAside_ = TSetAside{fileName, {}, std::move(why), true};
    return;
  }
  std::string problem;
  try {
    // The loaded document is kept local until CheckProfiles passes, so a damaged file never
    // becomes document_.
    auto loaded = LoadProfiles(fileName);
    CheckProfiles(*loaded);
    document_ = std::move(loaded);
    return;
  } catch (const EEngineError& e) {
    problem = e.Message();
  } catch (const EConvertError& e) {
    problem = e.Message();
  }
  // Damaged: kept beside the file for the player (or whoever helps them), never overwritten.
  TSetAside setAside{fileName, {}, problem};
  try {
    // A new document is started only after the damaged file has been moved.
    setAside.movedTo = MoveToFreeName(fileName, fileName + ".damaged");
    StartNewDocument();
  } catch (const Exception& e) {
    setAside.problem += "\n" + e.Message();
    // When the move fails, document_ stays null after Forget and the file name is cleared, so
    // nothing is played into or saved over the damaged file.
    fileName_.clear();
  }
  ConsoleLog("Warning", "Damaged profiles file " + fileName + ": " + problem +
                            (setAside.movedTo.empty() ? std::string("; it could not be set aside and is left as it is")
                                                      : "; set aside as " + setAside.movedTo));
  setAside_ = std::move(setAside);
}

std::string TProfiles::SetAsideMessage(const TSetAside& setAside) {
  // The unreadable flag is checked first; otherwise an empty movedTo means the move failed.
  if (setAside.unreadable)
    return "Your profile " + setAside.fileName + " cannot be opened: " + setAside.problem +
           ".\n\nIt is left as it is. The game starts with a new profile, which is not saved.";
  if (setAside.movedTo.empty())
    return "Your profile " + setAside.fileName + " could not be read:\n" + setAside.problem +
           "\n\nIt is left as it is, and the results of this game are not kept.";
  return "Your profile " + setAside.fileName + " could not be read:\n" + setAside.problem +
         "\n\nIt is kept as " + setAside.movedTo + ", and the game starts with a new profile.";
}

void TProfiles::AddPlayer(const std::string& id) {
  // Without a document nothing is added, and the selected player stays as it was.
  if (!document_) return;
  TXMLPlayerType player = document_->Root().AddPlayer();
  player.SetId(id);
  player.SetSponsor(false);
  // The new player becomes the selected one.
  player_ = std::make_unique<TXMLPlayerType>(player);
}

void TProfiles::Save() {
  // Saving needs both a document and a file name; an unreadable file, a failed move or an empty
  // settings name leaves the name empty.
  if (document_ && !fileName_.empty()) document_->document.SaveToFile(fileName_);
}

bool TProfiles::SelectPlayer(int index) {
  // The old selection is dropped first, so a failed selection leaves no player selected.
  player_.reset();
  if (!document_) return false;
  TXMLProfilesType root = document_->Root();
  if (index < 0 || index >= root.Count()) return false;
  player_ = std::make_unique<TXMLPlayerType>(root.GetPlayer(index));
  return true;
}
