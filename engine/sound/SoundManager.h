#pragma once
// The sound singleton: the OpenAL device and context, the listener, and once per logic step a
// pass over the registered sources: delayed starts by sound travel time, audibility by distance,
// the most audible sources served with the real OpenAL sources of a limited pool, streamed
// sources' buffer refills and the fades of one music source.
//
// Lifecycle: TSoundManager() -> Initialize(engine ini) -> SetListener / Update per logic step
// -> destruction closes the device. With [Sound] Disabled=1 no device is opened and every
// operation is skipped.
//
// Threads: everything runs on the main thread, except with threaded music on
// (SetThreadedMusic): then the music fades and the music's stream refills run on a thread of
// their own, and the music belongs to that thread: the per-step pass leaves it (and any real
// source it holds) alone, and the main thread changes it only through the music operations
// below, which take the music lock. The music's Start, Stop and stream must not call the
// manager's music operations (they run under that lock).
//
// Registered sources and streams are not owned (a source leaves the lists when it dies); the
// music source is owned. Listener nodes are not owned; whoever frees the camera the manager
// listens with sets another listener first.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <AL/alc.h>

#include "engine/math/Vector.h"
#include "engine/sound/SortedSourceList.h"

class TIniFile;
class TMusicUpdateThread;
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
  // context and activation failures raise EEngineError. A DeviceName that names no listed
  // device opens the preferred one, with a warning in the log naming the file, the key and the
  // device used. With Disabled=1 a music thread switched on before ends.
  void Initialize(const TIniFile& engineIni);
  // The camera that listens; null: the manager's own listener node.
  void SetListener(TSceneNode* camera);
  // Listener gain (the master gain); nothing when disabled.
  void SetMasterGain(float gain);
  // The per-step pass; nothing while paused or disabled. A failure of the music thread is
  // raised here, on the main thread, and threaded music is off from then on: the steps run the
  // fades again.
  void Update(double dt);
  // On: the music fades and the music's stream refills leave Update for the music thread
  // (made, suspended, when there is none; resumed when the music plays). Off: the thread is
  // asked to end and frees itself; Update runs the fades again. On does nothing when disabled;
  // off always ends a thread. The destructor switches it off and waits for the thread to end.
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

  // The music (owned) with its target gain, and its fades. A fade wakes a suspended music
  // thread (unless paused). With threaded music on, the music itself is the thread's: what
  // GetMusicSource returns is not to be touched then.
  void SetMusicSource(std::unique_ptr<TSoundSource> music, float gain);
  void FadeInMusic(float seconds);
  void FadeOutMusic(float seconds);
  TSoundSource* GetMusicSource() const { return musicSource_.get(); }
  // Seconds left of the fade-in, read under the music lock.
  float GetFadeInTime() const;
  // Whether a music thread exists, and whether it is suspended (false without one).
  bool HasMusicThread() const;
  bool MusicThreadSuspended() const;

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
  // Multiply every non-absolute source gain and pitch (the music thread reads them too).
  std::atomic<float> GainFactor = 1.0f;
  std::atomic<float> PitchFactor = 1.0f;

private:
  friend class TMusicUpdateThread;

  // True when the named device was opened, false for the preferred one.
  bool OpenDevice(const std::string& deviceName);
  void LogDeviceInfo();
  void ReadDefaultSource();
  void ApplyListener();
  // scratch: one stream buffer's worth, reused (each thread has its own).
  void RefillStream(TSoundSource& source, std::vector<char>& scratch);
  void SourcesPass(float dt);
  void AdvancePlayTime(TSoundSource& source, float dt);
  // The slot for the next audible source, or -1; lowers threshold to the audibility it displaces.
  int FindSlot(float& threshold) const;
  void HandOut(TSoundSlot& slot, TSoundSource& source);
  // One fade step; with threaded music also the music's refill. Caller holds MusicMutex.
  void MusicFade(float dt);
  // The music thread's last word, under MusicMutex: the link goes, a failure is kept for Update.
  void UnlinkMusicThread(TMusicUpdateThread* thread, std::exception_ptr failure);
  // True when the music thread runs the music now (the per-step pass must leave it alone).
  bool MusicOnThread(const TSoundSource* source) const { return threadedMusic_ && source == musicSource_.get(); }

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
  std::vector<char> streamScratch_;  // the main thread's refills
  int maxSources_ = -1;

  // The music state, guarded by MusicMutex (the main thread, its only writer, may read the
  // music pointer and threadedMusic_ without it).
  float musicGain_ = 1.0f;
  float fadeOutTime_ = 0, fadeDuration_ = 0, fadeInTime_ = 0;
  bool threadedMusic_ = false;
  TMusicUpdateThread* musicThread_ = nullptr;  // owns itself
  std::exception_ptr musicFailure_;
  std::vector<char> musicScratch_;  // the music thread's refills
};

// The sound manager of the process, or nullptr.
TSoundManager* SoundManager();
