#pragma once
// The sound singleton: the OpenAL device and context, the listener, and once per logic step a
// pass over the registered sources: delayed starts by sound travel time, audibility by distance,
// the most audible sources served with the real OpenAL sources of a limited pool, streamed
// sources' buffer refills and the fades of one music source.
//
// Lifecycle: TSoundManager() -> Initialize(engine ini) -> SetListener / Update per logic step
// -> destruction closes the device. With [Sound] Disabled=1 no device is opened and every
// operation is skipped. Main thread only: music fades run inside Update.
//
// Registered sources and streams are not owned (a source leaves the lists when it dies); the
// music source is owned. Listener nodes are not owned; whoever frees the camera the manager
// listens with sets another listener first.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <AL/alc.h>

#include "engine/math/Vector.h"
#include "engine/sound/SortedSourceList.h"

class TIniFile;
class TSceneNode;
class TSoundSource;

// The parameters of a fresh OpenAL source, as the device reports them.
struct TDefaultSourceParams {
  float Pitch = 1, Gain = 1, MaxDistance = 0, RolloffFactor = 1, ReferenceDistance = 1;
  TVec3 Velocity{0, 0, 0};
  float ConeOuterGain = 0, ConeInnerAngle = 0, ConeOuterAngle = 0;
  int32_t Looping = 0, SourceRelative = 0;
  TVec3 Position{0, 0, 0};
  TVec3 Direction{0, 0, 0};
};

// One real source of the pool and the source that holds it (or null).
struct TSoundSlot {
  TSoundSource* Source = nullptr;
  uint32_t Name = 0;
};

// "ALC_INVALID_DEVICE" and the like; "Unknown OpenAL context error: <hex>" for other codes.
std::string AlcErrorName(int code);

// The [Sound] keys of "Engine.ini", each in its range (core/SettingsReader.h): a value outside
// it raises EEngineError naming the file, section and key.
struct TSoundSettings {
  bool disabled = false;
  std::string deviceName;
  int monoSources = 65535, stereoSources = 1, frequency = 44100;
  float dopplerFactor = 1.0f;
  int maxSources = -1;  // -1: no limit
  float gain = 1.0f;
  static TSoundSettings Read(const TIniFile& engineIni);
};

class TSoundManager {
public:
  static constexpr float kSpeedOfSound = 340.0f;  // m/s
  static constexpr double kAudibleThreshold = 0.05;

  // Raises EEngineError when another instance exists.
  TSoundManager();
  ~TSoundManager();
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;

  // Reads [Sound], opens the device and the context and logs what the device offers. Device,
  // context and activation failures raise EEngineError.
  void Initialize(const TIniFile& engineIni);
  // The camera that listens; null: the manager's own listener node.
  void SetListener(TSceneNode* camera);
  // Listener gain (the master gain); nothing when disabled.
  void SetMasterGain(float gain);
  // The per-step pass; nothing while paused or disabled.
  void Update(double dt);
  // Music fades always run inside Update: the thread that once ran them touched the music
  // source without a lock. Switching on is therefore ignored; switching off is what remains.
  void SetThreadedMusic(bool on);

  // The viewer's pause: every playing real source is paused and the per-step pass stops;
  // resuming refreshes the listener and plays again what was playing. Each does nothing when
  // already in that state.
  void SetPaused(bool value);
  void PauseAll();
  void ResumeAll();

  // Creates the pool of real sources (once; nothing when disabled or without a context).
  void CreateSourcePool(int count);
  // Registration for the pass; a source may be registered once per list.
  void RegisterSource(TSoundSource* source);
  void RegisterStream(TSoundSource* source);
  // Takes a source out of every list and slot (its destructor calls this).
  void Forget(TSoundSource* source);

  // The music (owned) with its target gain, and its fades.
  void SetMusicSource(std::unique_ptr<TSoundSource> music, float gain);
  void FadeInMusic(float seconds);
  void FadeOutMusic(float seconds);
  TSoundSource* GetMusicSource() const { return musicSource_.get(); }

  // How loud the source is at the listener: -1 unless playing; its gain when it has no owner or
  // is not positional; else the inverse-distance-clamped law of OpenAL, clamped to [0, 1].
  float ComputeAudibility(TSoundSource& source);
  // The listener's world position, the origin without a listener.
  TVec3 ListenerPosition() const;

  bool SoundDisabled() const { return soundDisabled_; }
  bool HasContext() const { return context_ != nullptr; }
  TSceneNode* GetListener() const { return listener_; }
  TSceneNode& GetOwnListener() const { return *ownListener_; }
  const TSortedSourceList& GetAudibleSources() const { return audibleSources_; }
  const std::vector<TSoundSlot>& GetSlots() const { return slots_; }
  const TDefaultSourceParams& GetDefaultSourceParams() const { return defaultSource_; }
  int GetMaxSources() const { return maxSources_; }
  bool GetThreadedMusic() const { return threadedMusic_; }

  bool Paused = false;
  // Read by the sound environment; nothing writes it yet.
  TVec3 ListenerVelocity{0, 0, 0};
  // What a positional source's Position is before its provider writes it.
  TVec3 ReferencePosition{0, 0, 0};
  // Multiply every non-absolute source gain and pitch.
  float GainFactor = 1.0f;
  float PitchFactor = 1.0f;
  float MusicGain = 1.0f;
  float FadeOutTime = 0, FadeDuration = 0, FadeInTime = 0;

private:
  void OpenDevice(const std::string& deviceName);
  void LogDeviceInfo();
  void ReadDefaultSource();
  void ApplyListener();
  void RefillStream(TSoundSource& source);
  void SourcesPass(float dt);
  void AdvancePlayTime(TSoundSource& source, float dt);
  // The slot for the next audible source, or -1; lowers threshold to the audibility it displaces.
  int FindSlot(float& threshold) const;
  void HandOut(TSoundSlot& slot, TSoundSource& source);
  void MusicFade(float dt);

  std::unique_ptr<TSoundSource> musicSource_;
  std::unique_ptr<TSceneNode> ownListener_;
  TSceneNode* listener_ = nullptr;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool soundDisabled_ = false;
  TSortedSourceList audibleSources_;
  std::vector<TSoundSource*> sources_;
  std::vector<TSoundSource*> streams_;
  TDefaultSourceParams defaultSource_;
  std::vector<TSoundSlot> slots_;
  std::vector<char> streamScratch_;  // one stream buffer's worth, reused every step
  int maxSources_ = -1;
  bool threadedMusic_ = false;
};

// The sound manager of the process, or nullptr.
TSoundManager* SoundManager();
