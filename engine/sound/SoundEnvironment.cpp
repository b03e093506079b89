/*
 * Implements the ambient layer and its process-wide pointer. The constructor registers the single
 * instance and the destructor clears it and deregisters it. Update counts down the timed entries
 * and drops those that ran out. It then moves the wind gain toward a target set by the listener's
 * speed, raises the wind pitch with it, and runs each ambient sound before giving it the wind
 * factor.
 */
#include "engine/sound/SoundEnvironment.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneNode.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"
#include "platform/Exception.h"

namespace {
TSoundEnvironment* gSoundEnvironment = nullptr;

constexpr float kWindFullSpeed = 33.0f;  // m/s
constexpr float kWindMaxGain = 0.2f;
}  // namespace

TSoundEnvironment* SoundEnvironment() { return gSoundEnvironment; }

float WindGainStep(float gain, float listenerSpeed, float dt) {
  // Moves the gain a fraction dt of the way to the target. Example: gain 0, speed 16.5 m/s and dt
  // 0.1 give the target 0.5 × 0.2 = 0.1 and a new gain of 0.01.
  return gain + (std::clamp(listenerSpeed / kWindFullSpeed, 0.0f, 1.0f) * kWindMaxGain - gain) * dt;
}

float AmbientGain(float height, float heightReference, float falloff, bool useHeight, float areaGain, float volume,
                  float windFactor) {
  // Example: 10 m from the reference with a falloff of 0.05 gives a = 0.5, which halves the gain;
  // at 20 m or more a is 1 and the gain is 0.
  const float a = useHeight ? std::clamp(std::fabs(height - heightReference) * falloff, 0.0f, 1.0f) : 0.0f;
  return (1.0f - a) * areaGain * volume * windFactor;
}

void TAmbientSound::Update(const TVec3& listener) {
  float areaGain = 0;
  // A source that is not playing, or a listener outside the area, keeps the gain it already had.
  if (!Source || Source->State != ssPlaying || !Area || !Area->Contains(listener, areaGain)) return;
  Source->SetGain(AmbientGain(listener.z, HeightReference, HeightFalloff, UseHeight, areaGain, Volume, WindFactor));
}

TSoundEnvironment::TSoundEnvironment() {
  if (gSoundEnvironment)
    throw EEngineError("TSoundEnvironment.Create: trying create multiple instances of TSoundEnvironment singleton.");
  gSoundEnvironment = this;
}

TSoundEnvironment::~TSoundEnvironment() {
  Clear();
  gSoundEnvironment = nullptr;
}

bool TSoundEnvironment::AddName(const std::string& name) {
  // Binary search keeps the names sorted and finds a duplicate in the same step.
  auto at = std::lower_bound(names_.begin(), names_.end(), name);
  if (at != names_.end() && *at == name) return false;
  names_.insert(at, name);
  return true;
}

void TSoundEnvironment::Update(double dt) {
  if (!active_) return;
  const float step = float(dt);
  for (TTimedSoundEntry& e : timedEntries_) e.RemainingTime -= step;
  // The negated test also drops an entry whose remaining time is NaN.
  std::erase_if(timedEntries_, [](const TTimedSoundEntry& e) { return !(e.RemainingTime > 0); });

  const TSoundManager* sound = SoundManager();
  if (!sound || !sound->GetListener()) return;
  float windGain = 0;
  if (windSource_) {
    windGain = WindGainStep(windSource_->Gain, Vec3Length(sound->ListenerVelocity), step);
    windSource_->SetGain(windGain);
    // The pitch rises with the wind: at the wind's largest gain of 0.2 it is 1.1.
    windSource_->SetPitch(windGain * 0.5f + 1.0f);
  }
  const TVec3 listener = sound->GetListener()->GetWorldPosition();
  for (auto& ambient : ambientSounds_) {
    ambient->Update(listener);
    // Set after the ambient's Update, so each new factor takes effect in the next step; at a wind
    // gain of 0.2 the factor is 0.4.
    ambient->WindFactor = 1.0f - 3.0f * windGain;
  }
}

void TSoundEnvironment::Clear() {
  active_ = false;
  timedEntries_.clear();
  ownedObjects_.clear();
  ambientSounds_.clear();
  names_.clear();
  windSource_.reset();
}
