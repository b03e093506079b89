/*
 * Reads the craft catalogue from an INI file into craft proxies with their skins, keeps the skin
 * unlocks in step with the cup's qualified races, copies cup results to and from a profile's XML
 * player, and builds the request of a race. The constructor builds the cup first and then reads
 * the catalogue. LoadProfile and RecordRaceResult both end with ApplySkinUnlocks, so the unlocks
 * follow every change of results. Each proxy reports its own unlocks to the event manager.
 */
#include "game/GameState.h"

#include "core/Console.h"
#include "core/FileServices.h"
#include "game/Profiles.h"
#include "game/race/RaceEvents.h"
#include "platform/Convert.h"
#include "platform/Format.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

#include <filesystem>

// Skins are held through unique_ptr so that returned references and the selected_ pointer stay
// valid when the vector grows.
TCraftSkin& TCraftProxy::AddSkin() {
  skins_.push_back(std::make_unique<TCraftSkin>());
  return *skins_.back();
}

TCraftSkin& TCraftProxy::GetSkin(int index) const {
  RangeCheck(index >= 0 && index < SkinCount());
  return *skins_[size_t(index)];
}

TCraftSkin& TCraftProxy::CurrentSkin() const {
  // With no skin selected this falls back to GetSkin(0), which would fail its range check on a
  // craft without skins; ReadCatalogue refuses such a craft.
  return selected_ ? *selected_ : GetSkin(0);
}

void TCraftProxy::UnlockSkin(int index) {
  // An index beyond the craft's skins is ignored without error, so ApplySkinUnlocks can ask for
  // skin k on a craft with fewer skins. The event is sent on every call, even for a skin that is
  // already unlocked.
  if (index < 0 || index >= SkinCount()) return;
  TCraftSkin& skin = *skins_[size_t(index)];
  skin.unlocked = true;
  if (events_) events_->SkinUnlocked(*this, skin);
}

TGameState::TGameState(TEventManager* events, IGameRandom* random, const std::string& gameIniPath)
    : events_(events), random_(random ? random : &PlatformRandom()), cup_(random_) {
  TCupBuilder(cup_).Build();
  if (!gameIniPath.empty()) {
    ReadCatalogue(gameIniPath);
  } else {
    TFileServices* fs = FileServices();
    // With no file services, the error is the same "File not found" as for a missing file.
    if (fs == nullptr) throw Exception(Format("File not found: %s", kGameIni));
    ReadCatalogue(fs->FindFile(kGameIni));
  }
}

namespace {
// A frame number of the catalogue; a value that is no integer names the file, section and key.
int CatalogueFrame(const TIniFile& ini, const std::string& section, const std::string& key) {
  try {
    return StrToInt(ini.ReadString(section, key, ""));
  } catch (const EConvertError& e) {
    // The conversion message is kept and extended with the file, section and key, so a bad
    // thumbnail entry can be located.
    throw EConvertError(IniValueError(ini, section, key, e.Message() + " (a frame number)"));
  }
}
}  // namespace

void TGameState::ReadCatalogue(const std::string& fileName) {
  // Every session needs the ride and the race craft, each with a skin: a catalogue without them
  // would fail later on an index, far from its cause.
  if (!std::filesystem::is_regular_file(fileName)) throw Exception(Format("File not found: %s", fileName.c_str()));
  TIniFile ini(fileName);
  // Sections are read as PWC1, PWC2, ... up to the first empty one. For example, with PWC1, PWC2
  // and PWC4 only two craft are read.
  for (int n = 1;; ++n) {
    const std::string section = "PWC" + std::to_string(n);
    if (ini.ReadSectionValues(section).empty()) break;
    auto craft = std::make_unique<TCraftProxy>(n, events_);
    craft->name = ini.ReadString(section, "Name", "");
    craft->file = ini.ReadString(section, "File", "");
    for (int k = 1;; ++k) {
      const std::string skinName = ini.ReadString(section, "Skin" + std::to_string(k), "");
      // Skins end at the first empty name: with Skin1 and Skin3 only Skin1 is read.
      if (skinName.empty()) break;
      TCraftSkin& skin = craft->AddSkin();
      skin.name = skinName;
      skin.thumbnailFrame = CatalogueFrame(ini, section, "SkinTh" + std::to_string(k));
      skin.focusedThumbnailFrame = CatalogueFrame(ini, section, "SkinThFoc" + std::to_string(k));
    }
    if (craft->SkinCount() == 0)
      throw EEngineError(Format("TGameState.ReadCatalogue: craft %s of \"%s\" has no skin", section.c_str(),
                                fileName.c_str()));
    // The craft of section PWCn is stored at catalogue position n-1, so PWC1 is the ride craft and
    // PWC2 the race craft.
    catalogue_.push_back(std::move(craft));
  }
  if (catalogue_.size() < 2)
    throw EEngineError(Format("TGameState.ReadCatalogue: \"%s\" lists %d craft; the ride and the race craft "
                              "(PWC1 and PWC2) are needed",
                              fileName.c_str(), int(catalogue_.size())));
}

TCraftProxy& TGameState::GetCraft(int index) const {
  RangeCheck(index >= 0 && index < CraftCount());
  return *catalogue_[size_t(index)];
}

void TGameState::LoadProfile(const TXMLPlayerType& player) {
  playerName_ = player.GetId();
  sponsor_ = player.GetSponsor();
  cup_.LoadResults(player.GetCup());
  ApplySkinUnlocks();
}

void TGameState::StoreProfile(TXMLPlayerType& player) const {
  TXMLCupType cup = player.GetCup();
  if (cup.IsNull()) cup = player.AddCup();
  for (int i = 0; i < cup_.RaceCount(); ++i) {
    const TRace& race = cup_.GetRace(i);
    // A race with no place and a negative time has no result and writes no element.
    if (race.bestPlace == TRace::kNoPlace && race.bestTime < 0.0f) continue;
    TXmlNode node;
    // The first Race element whose id matches is reused; without one, a new element is added.
    for (int k = 0; k < cup.Count() && node.IsNull(); ++k)
      if (cup.GetRace(k).GetId() == race.id) node = cup.GetRace(k).Node();
    TXMLRaceType element = node.IsNull() ? cup.AddRace() : TXMLRaceType(node);
    element.SetId(race.id);
    element.SetBestPlace(race.bestPlace);
    element.SetBestTime(race.bestTime);
  }
}

void TGameState::RecordRaceResult(TRace& race, TRaceResults& results) {
  cup_.RecordResult(race, results);
  ApplySkinUnlocks();
}

void TGameState::ApplySkinUnlocks() {
  for (const auto& craft : catalogue_) {
    craft->UnlockSkin(0);
    // Race k-1 of the cup unlocks skin k, for k from 1 to 6. With four races, for example, only
    // skins 1 to 4 can be unlocked.
    for (int k = 1; k <= 6 && k <= cup_.RaceCount(); ++k)
      if (cup_.GetRace(k - 1).Qualified()) craft->UnlockSkin(k);
  }
}

std::unique_ptr<TRaceSessionParams> TGameState::BuildRaceParams(TRace& race) {
  runState_.race = &race;
  auto params = std::make_unique<TRaceSessionParams>(&race);
  for (int i = 0; i < race.opponents; ++i) {
    // Any catalogue entry can be drawn, including the ride craft; the drawn index passes through
    // GetCraft's range check.
    const TCraftProxy& craft = GetCraft(random_->Random(CraftCount()));
    auto racer = std::make_unique<TPlayerFeatures>();
    racer->human = false;
    racer->craftFile = craft.file;
    racer->skinName = craft.GetSkin(random_->Random(craft.SkinCount())).name;
    racer->riderModel = kRiderModel;
    params->AddPlayer(std::move(racer));
  }
  // The human is added after all the computer racers, so it is always the last player of the
  // request.
  auto human = std::make_unique<TPlayerFeatures>();
  human->human = true;
  human->craftFile = RaceCraft().file;
  human->skinName = RaceCraft().CurrentSkin().name;
  human->riderModel = kRiderModel;
  params->AddPlayer(std::move(human));
  return params;
}
