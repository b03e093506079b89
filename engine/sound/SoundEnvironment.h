#pragma once
// The ambient-sound layer above the sound manager: a wind sound that grows with the listener's
// speed, area-bound ambient sounds whose gain falls off with the listener's height above or
// below a reference, and timed entries that run out.
//
// Nothing switches the layer on yet: Active is false from creation and only Clear touches it,
// so Update returns at once. The engine updates it before the sound manager each logic step
// and clears it when it stops. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

class TSoundSource;

// The region an ambient sound is heard in.
class ISoundArea {
public:
  virtual ~ISoundArea() = default;
  // True when point lies in the area; baseGain is then the area's gain there.
  virtual bool Contains(const TVec3& point, float& baseGain) const = 0;
};

// An entry that lives for a while; the third value is the time it has left.
struct TTimedSoundEntry {
  float Time = 0;
  float Duration = 0;
  float RemainingTime = 0;
};

struct TAmbientSound {
  std::unique_ptr<TSoundSource> Source;
  std::unique_ptr<ISoundArea> Area;
  float HeightReference = 0;
  float HeightFalloff = 0;  // per metre
  float Volume = 1;
  float WindFactor = 1;
  bool UseHeight = true;

  // For a playing source inside the area: gain := (1 - a) * area gain * volume * wind factor,
  // a = clamp(|height - reference| * falloff, 0, 1) (0 without the height term).
  void Update(const TVec3& listenerPosition);
};

// One step of the wind gain toward 0.2 x clamp(speed / 33, 0, 1).
float WindGainStep(float gain, float listenerSpeed, float dt);
// The ambient gain formula of TAmbientSound::Update.
float AmbientGain(float height, float heightReference, float falloff, bool useHeight, float areaGain, float volume,
                  float windFactor);

class TSoundEnvironment {
public:
  // Raises EEngineError when another instance exists.
  TSoundEnvironment();
  ~TSoundEnvironment();
  TSoundEnvironment(const TSoundEnvironment&) = delete;
  TSoundEnvironment& operator=(const TSoundEnvironment&) = delete;

  void Update(double dt);
  // Switches the layer off and frees everything it holds.
  void Clear();

  void SetWindSource(std::unique_ptr<TSoundSource> source) { windSource_ = std::move(source); }
  void AddTimedEntry(const TTimedSoundEntry& entry) { timedEntries_.push_back(entry); }
  void AddAmbientSound(std::unique_ptr<TAmbientSound> sound) { ambientSounds_.push_back(std::move(sound)); }
  void AddOwnedObject(std::shared_ptr<void> object) { ownedObjects_.push_back(std::move(object)); }
  // Keeps the names sorted; false for a name already there.
  bool AddName(const std::string& name);

  bool IsActive() const { return active_; }
  TSoundSource* GetWindSource() const { return windSource_.get(); }
  const std::vector<TTimedSoundEntry>& GetTimedEntries() const { return timedEntries_; }
  int GetAmbientSoundCount() const { return int(ambientSounds_.size()); }
  int GetOwnedObjectCount() const { return int(ownedObjects_.size()); }
  const std::vector<std::string>& GetNames() const { return names_; }

private:
  bool active_ = false;
  std::unique_ptr<TSoundSource> windSource_;
  std::vector<TTimedSoundEntry> timedEntries_;
  std::vector<std::unique_ptr<TAmbientSound>> ambientSounds_;
  std::vector<std::shared_ptr<void>> ownedObjects_;
  std::vector<std::string> names_;
};

// The sound environment of the process, or nullptr.
TSoundEnvironment* SoundEnvironment();
