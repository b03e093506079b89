#include "game/Profiles.h"

#include "core/Console.h"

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
