/*
 * Implements the OpenAL sound manager singleton. Initialize checks every setting first. It then
 * opens the named device when it is listed, or else the preferred one, creates and activates the
 * context, and records OpenAL's default source values. Each Update first rethrows a failure handed
 * over by the music thread, then applies the listener and refills the streams. The source pass
 * that follows ranks the audible sources and hands the pool's slots to the most audible. The music
 * fade runs here unless threaded music is on. Music state shared with the thread is read and
 * written under MusicMutex.
 */
#include "engine/sound/SoundManager.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Console.h"
#include "core/SettingsReader.h"
#include "engine/scene/SceneNode.h"
#include "engine/sound/MusicUpdateThread.h"
#include "engine/sound/SoundSource.h"
#include "platform/Assert.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

namespace {
// Set by the constructor, cleared by the destructor, and read through SoundManager().
TSoundManager* gSoundManager = nullptr;

constexpr char kLog[] = "SoundManager";
constexpr size_t kDeviceListLimit = 4096;

void Log(const std::string& line) { ConsoleLog(kLog, line); }

// OpenAL string queries may return null; null becomes an empty string.
std::string Text(const ALchar* s) { return s ? std::string(s) : std::string(); }

// Names in a list of zero-ended strings that ends with an empty one, read no further than limit.
std::vector<std::string> SplitDeviceList(const ALCchar* list, size_t limit) {
  std::vector<std::string> names;
  if (!list) return names;
  size_t pos = 0;
  // Stops at the empty name that ends the list, or at limit. Example: "a\0bc\0\0" gives "a" and
  // "bc".
  while (pos < limit && list[pos] != '\0') {
    // strnlen keeps a name from running past limit; the position then passes limit and the loop
    // ends.
    const size_t len = strnlen(list + pos, limit - pos);
    names.emplace_back(list + pos, len);
    pos += len + 1;
  }
  return names;
}

void AddOnce(std::vector<TSoundSource*>& list, TSoundSource* source) {
  ENGINE_ASSERT(source != nullptr);
  // Linear search, so registering a source twice has no effect.
  if (std::find(list.begin(), list.end(), source) == list.end()) list.push_back(source);
}

std::string AttributeLine(int key, int value) {
  switch (key) {
    case ALC_FREQUENCY: return Format("ALC_FREQUENCY = %d", value);
    case ALC_REFRESH: return Format("ALC_REFRESH = %d", value);
    case ALC_SYNC: return Format("ALC_SYNC = %d", value);
    case ALC_MONO_SOURCES: return Format("ALC_MONO_SOURCES = %d", value);
    case ALC_STEREO_SOURCES: return Format("ALC_STEREO_SOURCES = %d", value);
    // Keys without a name still log with their number.
    default: return Format("AL attribute %d = %d", key, value);
  }
}
}  // namespace

TSoundManager* SoundManager() { return gSoundManager; }

std::string AlcErrorName(int code) {
  switch (code) {
    case ALC_NO_ERROR: return "ALC_NO_ERROR";
    case ALC_INVALID_DEVICE: return "ALC_INVALID_DEVICE";
    case ALC_INVALID_CONTEXT: return "ALC_INVALID_CONTEXT";
    case ALC_INVALID_ENUM: return "ALC_INVALID_ENUM";
    case ALC_INVALID_VALUE: return "ALC_INVALID_VALUE";
    case ALC_OUT_OF_MEMORY: return "ALC_OUT_OF_MEMORY";
    // An unrecognised code is shown in hexadecimal.
    default: return Format("Unknown OpenAL context error: %x", unsigned(code));
  }
}

TSoundManager::TSoundManager() {
  // A second manager is refused before anything is created.
  if (gSoundManager)
    throw EEngineError("TSoundManager.Create: trying create multiple instances of TSoundManager singleton.");
  // The manager's own node is the listener until SetListener gives a camera.
  ownListener_ = std::make_unique<TSceneNode>();
  listener_ = ownListener_.get();
  gSoundManager = this;
}

TSoundManager::~TSoundManager() {
  // Asks any music thread to terminate; the wait below then blocks until the thread has unlinked
  // itself and no longer uses this manager.
  SetThreadedMusic(false);
  {
    // The thread touches this manager until it has unlinked itself.
    std::unique_lock lock(MusicMutex());
    MusicThreadEnded().wait(lock, [this] { return musicThread_ == nullptr; });
  }
  // The music source's destructor leaves the lists through Forget, so it goes while the lists and
  // slots still exist.
  musicSource_.reset();
  audibleSources_.Clear(true);
  sources_.clear();
  streams_.clear();
  listener_ = nullptr;
  ownListener_.reset();
  if (!soundDisabled_ && context_) {
    for (TSoundSlot& slot : slots_) {
      // The holder is detached before its OpenAL source name is deleted.
      if (slot.Source) slot.Source->AssignSource(0);
      alDeleteSources(1, &slot.Name);
    }
    slots_.clear();
    // When the context reports a device, device_ takes it, and that device is closed once below.
    ALCdevice* device = alcGetContextsDevice(context_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    context_ = nullptr;
    if (device) device_ = device;
  }
  // A device whose context could not be made is closed as well.
  if (device_) alcCloseDevice(device_);
  gSoundManager = nullptr;
}

TSoundSettings TSoundSettings::Read(const TIniFile& ini) {
  const TSettingsReader r(ini, "TSoundManager.Initialize");
  TSoundSettings s;
  s.disabled = r.Bool("Sound", "Disabled", false);
  // DeviceName is read without a range check; an empty name means the preferred device.
  s.deviceName = ini.ReadString("Sound", "DeviceName", "");
  s.monoSources = r.Integer("Sound", "ALC_MONO_SOURCES", 65535, 0, 65535);
  s.stereoSources = r.Integer("Sound", "ALC_STEREO_SOURCES", 1, 0, 65535);
  s.frequency = r.Integer("Sound", "ALC_FREQUENCY", 44100, 8000, 192000);
  s.dopplerFactor = float(r.Float("Sound", "DopplerFactor", 1.0, 0.0, 10.0));
  // No source at all is not a limit a player means: -1 is the way to say there is none.
  const std::string sourcesAllowed = "MaxSources must be -1 (no limit) or from 1 to 65535";
  // The range check accepts -1 to 65535, so 0 needs the separate refusal that follows.
  s.maxSources = r.Integer("Sound", "MaxSources", -1, -1, 65535, sourcesAllowed);
  if (s.maxSources == 0) r.Refuse("Sound", "MaxSources", sourcesAllowed);
  s.gain = float(r.Float("Sound", "Gain", 1.0, 0.0, 10.0));
  return s;
}

void TSoundManager::Initialize(const TIniFile& ini) {
  // Every value is checked before the device opens: a refused one leaves nothing half made.
  const TSoundSettings settings = TSoundSettings::Read(ini);
  soundDisabled_ = settings.disabled;
  if (soundDisabled_) {
    // A music thread switched on before this has nothing to play for.
    SetThreadedMusic(false);
    return;
  }
  Log("=== Initializing Sound Engine ===");
  bool named = false;
  try {
    // True only when the requested device was listed and opened.
    named = OpenDevice(settings.deviceName);
  } catch (const EEngineError& e) {
    // A machine without sound can still play: the player needs to know where to say so.
    throw EEngineError(e.Message() + "To play without sound, set Disabled=1 under [Sound] in " + ini.FileName() + ".");
  }
  const std::string opened = Text(alcGetString(device_, ALC_DEVICE_SPECIFIER));
  Log("Opened Device: " + opened);
  // The game plays on, but the player should know the name was not taken.
  if (!settings.deviceName.empty() && !named)
    TSettingsReader(ini, "").Warn("Sound", "DeviceName",
                                  Format("\"%s\" is not a listed device; the preferred device \"%s\" is used",
                                         EscapedText(settings.deviceName).c_str(), EscapedText(opened).c_str()));

  // Key/value pairs, ended by 0 as OpenAL expects.
  const ALCint attributes[] = {ALC_MONO_SOURCES,   settings.monoSources, ALC_STEREO_SOURCES, settings.stereoSources,
                               ALC_FREQUENCY,      settings.frequency,   0};
  ALCcontext* context = alcCreateContext(device_, attributes);
  {
    // A music thread switched on before this reads the context when it refills.
    std::lock_guard lock(MusicMutex());
    // Stored even when null, so the check that follows and a running music thread both see the
    // same value.
    context_ = context;
  }
  if (!context_) throw EEngineError("TSoundManager.Initialize: can't create OpenAL context");
  if (!alcMakeContextCurrent(context_))
    throw EEngineError("TSoundManager.Initialize: activating context error: " + AlcErrorName(alcGetError(device_)));
  const ALCenum error = alcGetError(device_);
  // Only codes from ALC_INVALID_DEVICE to ALC_OUT_OF_MEMORY count as failures.
  if (error >= ALC_INVALID_DEVICE && error <= ALC_OUT_OF_MEMORY)
    throw EEngineError("TSoundManager.Initialize: context error: " + AlcErrorName(error));

  LogDeviceInfo();
  // The clamped inverse model has the same shape as the formula in ComputeAudibility.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(settings.dopplerFactor);
  maxSources_ = settings.maxSources;
  // Creates a source, so it runs after the context is current.
  ReadDefaultSource();
  SetMasterGain(settings.gain);
  Log("=== Sound Engine initialized ===");
}

bool TSoundManager::OpenDevice(const std::string& deviceName) {
  bool found = false;
  // Without the enumeration extension no name is listed, so any requested name falls back to the
  // preferred device.
  if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
    for (const std::string& name : SplitDeviceList(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), kDeviceListLimit)) {
      Log("Device: " + name);
      if (name == deviceName) found = true;
    }
  }
  // An empty name, or one that is not listed, opens the preferred device (null).
  if (!deviceName.empty() && found) {
    device_ = alcOpenDevice(deviceName.c_str());
    if (!device_)
      throw EEngineError(Format("TSoundManager.Initialize: can't open device %s. ", deviceName.c_str()));
    return true;
  }
  device_ = alcOpenDevice(nullptr);
  if (!device_) throw EEngineError("TSoundManager.Initialize: can't open preferred device. ");
  return false;
}

void TSoundManager::LogDeviceInfo() {
  Log("AL_VENDOR = " + Text(alGetString(AL_VENDOR)));
  Log("AL_VERSION = " + Text(alGetString(AL_VERSION)));
  Log("AL_RENDERER = " + Text(alGetString(AL_RENDERER)));
  Log("AL_EXTENSIONS = " + Text(alGetString(AL_EXTENSIONS)));
  Log("ALC_EXTENSIONS = " + Text(alcGetString(device_, ALC_EXTENSIONS)));
  ALCint size = 0;
  alcGetIntegerv(device_, ALC_ATTRIBUTES_SIZE, 1, &size);
  // A size of 0 or less means there are no attributes to log.
  if (size <= 0) return;
  std::vector<ALCint> list(size_t(size), 0);
  alcGetIntegerv(device_, ALC_ALL_ATTRIBUTES, size, list.data());
  // Pairs up to the terminating 0.
  for (size_t i = 0; i + 1 < list.size() && list[i] != 0; i += 2) Log(AttributeLine(list[i], list[i + 1]));
}

void TSoundManager::ReadDefaultSource() {
  ALuint source = 0;
  // A throwaway source that exists only so its values can be read into defaultSource_.
  alGenSources(1, &source);
  TDefaultSourceParams& d = defaultSource_;
  alGetSourcef(source, AL_PITCH, &d.Pitch);
  alGetSourcef(source, AL_GAIN, &d.Gain);
  alGetSourcef(source, AL_MAX_DISTANCE, &d.MaxDistance);
  alGetSourcef(source, AL_ROLLOFF_FACTOR, &d.RolloffFactor);
  alGetSourcef(source, AL_REFERENCE_DISTANCE, &d.ReferenceDistance);
  alGetSource3f(source, AL_VELOCITY, &d.Velocity.x, &d.Velocity.y, &d.Velocity.z);
  alGetSourcef(source, AL_CONE_OUTER_GAIN, &d.ConeOuterGain);
  alGetSourcef(source, AL_CONE_INNER_ANGLE, &d.ConeInnerAngle);
  alGetSourcef(source, AL_CONE_OUTER_ANGLE, &d.ConeOuterAngle);
  alGetSourcei(source, AL_LOOPING, &d.Looping);
  alGetSourcei(source, AL_SOURCE_RELATIVE, &d.SourceRelative);
  alGetSource3f(source, AL_POSITION, &d.Position.x, &d.Position.y, &d.Position.z);
  alGetSource3f(source, AL_DIRECTION, &d.Direction.x, &d.Direction.y, &d.Direction.z);
  // Only its defaults were wanted.
  alDeleteSources(1, &source);
}

// Null restores the manager's own node as the listener.
void TSoundManager::SetListener(TSceneNode* camera) { listener_ = camera ? camera : ownListener_.get(); }

void TSoundManager::SetMasterGain(float gain) {
  // Sound that is disabled has no context to set a gain on.
  if (soundDisabled_) return;
  alListenerf(AL_GAIN, gain);
}

void TSoundManager::SetThreadedMusic(bool on) {
  // Off always goes through: a thread made before Initialize read Disabled=1 must still end, or
  // the destructor would wait for it for ever.
  if (soundDisabled_ && on) return;
  // The lock is held through Create, as Create requires; the new thread waits for it before it
  // reads anything.
  std::unique_lock lock(MusicMutex());
  threadedMusic_ = on;
  if (on) {
    // A thread switched off a moment ago would still end: let it go and make a new one.
    MusicThreadEnded().wait(lock, [this] { return !musicThread_ || !musicThread_->Terminated(); });
    if (!musicThread_) musicThread_ = TMusicUpdateThread::Create(*this);
    // Music that is already playing when threading is switched on wakes the new, suspended thread
    // at once.
    if (musicSource_ && musicSource_->State == ssPlaying && musicThread_->Suspended()) musicThread_->Resume();
  } else if (musicThread_) {
    // Terminate only asks the thread to stop; it unlinks itself under the lock after its current
    // round.
    musicThread_->Terminate();
  }
}

void TSoundManager::UnlinkMusicThread(TMusicUpdateThread* thread, std::exception_ptr failure) {
  // Called by the thread with MusicMutex held. A thread that is no longer the linked one leaves
  // the link as it is. A failure replaces any that was not yet handed on.
  if (musicThread_ == thread) musicThread_ = nullptr;
  if (failure) musicFailure_ = failure;
}

bool TSoundManager::HasMusicThread() const {
  std::lock_guard lock(MusicMutex());
  return musicThread_ != nullptr;
}

bool TSoundManager::MusicThreadSuspended() const {
  std::lock_guard lock(MusicMutex());
  return musicThread_ && musicThread_->Suspended();
}

void TSoundManager::CreateSourcePool(int count) {
  // The pool is made once: a second call, a count of 0 or less, disabled sound or no context do
  // nothing.
  if (soundDisabled_ || !context_ || !slots_.empty() || count <= 0) return;
  std::vector<ALuint> names(size_t(count), 0);
  alGenSources(count, names.data());
  // On an OpenAL error no slots are added.
  if (alGetError() != AL_NO_ERROR) return;
  for (ALuint name : names) slots_.push_back({nullptr, name});
}

void TSoundManager::RegisterSource(TSoundSource* source) { AddOnce(sources_, source); }

void TSoundManager::RegisterStream(TSoundSource* source) { AddOnce(streams_, source); }

// Takes the source out of every list and slot; its slot's OpenAL source is stopped and unbound so
// the slot can be handed out again.
void TSoundManager::Forget(TSoundSource* source) {
  std::erase(sources_, source);
  std::erase(streams_, source);
  audibleSources_.Remove(source);
  for (TSoundSlot& slot : slots_)
    if (slot.Source == source) {
      slot.Source = nullptr;
      if (context_) {
        alSourceStop(slot.Name);
        alSourcei(slot.Name, AL_BUFFER, 0);
      }
    }
}

void TSoundManager::SetMusicSource(std::unique_ptr<TSoundSource> music, float gain) {
  {
    std::lock_guard lock(MusicMutex());
    // The old music moves into the local, which is released after the lock.
    musicSource_.swap(music);
    musicGain_ = gain;
    // The new music starts with no fade pending.
    fadeInTime_ = fadeOutTime_ = 0;
  }
  // The old music dies outside the lock: its destructor leaves the lists through Forget.
  music.reset();
}

void TSoundManager::FadeInMusic(float seconds) {
  std::lock_guard lock(MusicMutex());
  // fadeDuration_ keeps the total so that MusicFade can work out the fraction left; starting a
  // fade-in cancels a fade-out.
  fadeDuration_ = fadeInTime_ = seconds;
  fadeOutTime_ = 0;
  // A paused manager leaves the thread asleep.
  if (musicThread_ && musicThread_->Suspended() && !Paused) musicThread_->Resume();
}

void TSoundManager::FadeOutMusic(float seconds) {
  std::lock_guard lock(MusicMutex());
  fadeDuration_ = fadeOutTime_ = seconds;
  fadeInTime_ = 0;
  if (musicThread_ && musicThread_->Suspended() && !Paused) musicThread_->Resume();
}

float TSoundManager::GetFadeInTime() const {
  std::lock_guard lock(MusicMutex());
  return fadeInTime_;
}

TVec3 TSoundManager::ListenerPosition() const {
  return listener_ ? listener_->GetWorldPosition() : TVec3{0, 0, 0};
}

void TSoundManager::Update(double dt) {
  if (Paused || soundDisabled_) return;
  std::exception_ptr failure;
  {
    std::lock_guard lock(MusicMutex());
    // Taken out under the lock, so each failure is rethrown once.
    std::swap(failure, musicFailure_);
    // Only a failure ends the thread of threaded music still on: the fades are the step's from
    // now on, or the music would never fade again. Switched on again, it gets a new thread.
    if (threadedMusic_ && !musicThread_) threadedMusic_ = false;
  }
  // Rethrown after the lock is released.
  if (failure) std::rethrow_exception(failure);
  const float step = float(dt);
  ApplyListener();
  for (TSoundSource* s : streams_)
    if (!MusicOnThread(s)) RefillStream(*s, streamScratch_);
  SourcesPass(step);
  // Without threaded music the fade runs here, under the same lock the thread would hold.
  if (!threadedMusic_) {
    std::lock_guard lock(MusicMutex());
    MusicFade(step);
  }
}

// The listener follows its node: position, facing (+Y) and up (+Z).
void TSoundManager::ApplyListener() {
  if (!context_ || !listener_) return;
  const TVec3 p = listener_->GetWorldPosition();
  const TVec3 at = listener_->GetWorldAxisY();
  const TVec3 up = listener_->GetWorldAxisZ();
  // OpenAL orientation is the "at" vector followed by the "up" vector.
  const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  alListenerfv(AL_ORIENTATION, orientation);
  alListener3f(AL_VELOCITY, ListenerVelocity.x, ListenerVelocity.y, ListenerVelocity.z);
}

void TSoundManager::RefillStream(TSoundSource& source, std::vector<char>& data) {
  if (source.State != ssPlaying || !source.HasRealSource() || !source.Stream || !context_) return;
  ISoundStream& stream = *source.Stream;
  const ALuint name = source.SourceName;
  // The scratch buffer is reused between calls and sized to the source's stream buffer.
  data.resize(source.StreamBufferSize);
  ALint processed = 0;
  alGetSourcei(name, AL_BUFFERS_PROCESSED, &processed);
  // Each processed buffer is unqueued, refilled and queued again. An empty read on a stream that
  // does not loop leaves the buffer out, so the queue drains at the end.
  for (; processed > 0; --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(name, 1, &buffer);
    size_t got = stream.Read(data.data(), data.size());
    ENGINE_ASSERT(got <= data.size());
    // A looping stream rewinds once and reads again.
    if (got == 0 && source.Looping) {
      stream.Rewind();
      got = stream.Read(data.data(), data.size());
      ENGINE_ASSERT(got <= data.size());
    }
    if (got > 0) {
      alBufferData(buffer, stream.GetFormat(), data.data(), ALsizei(got), stream.GetFrequency());
      alSourceQueueBuffers(name, 1, &buffer);
    }
  }
  ALint queued = 0;
  alGetSourcei(name, AL_BUFFERS_QUEUED, &queued);
  // Once every buffer has drained, the source counts as stopped.
  if (queued <= 0) source.State = ssStopped;
  // Recovery after an underrun: the stream still has data but OpenAL ran dry.
  if (source.State == ssPlaying && source.GetState() != ssPlaying) source.Start();
}

float TSoundManager::ComputeAudibility(TSoundSource& s) {
  // -1 puts a source that is not playing below any threshold; a source without an owner, or one
  // that is not positional, is ranked by its gain alone.
  if (s.State != ssPlaying) return -1.0f;
  if (!s.Owner || !s.Positional) return s.Gain;
  if (s.PositionProvider) s.UpdatePosition(false);
  float d = Vec3Length(Vec3Sub(ListenerPosition(), s.Position));
  d = std::max(d, s.ReferenceDistance);
  d = std::min(d, s.MaxDistance);
  // Example: reference distance 1, rolloff 1, gain 1 and distance 5 give 1 / (4 × 1 + 1) = 0.2;
  // the result is clamped to 0..1.
  const float value = s.ReferenceDistance / ((d - s.ReferenceDistance) * s.RolloffFactor + s.ReferenceDistance) * s.Gain;
  return std::clamp(value, 0.0f, 1.0f);
}

void TSoundManager::SourcesPass(float dt) {
  const TVec3 listener = ListenerPosition();
  // Clear keeps the memory, because the list is refilled every step.
  audibleSources_.Clear();
  // A started source may register others: walk by index over the list as it grows.
  for (size_t i = 0; i < sources_.size(); ++i) {
    TSoundSource& s = *sources_[i];
    if (MusicOnThread(&s)) continue;
    if (s.StartPending) {
      s.RemainingDelay -= dt;
      // The sound's travel is modelled: the time since the start request, times the speed of
      // sound, is how far the sound has come, and the remaining delay is set from the distance
      // still to cover. A listener who moves closer therefore hears it sooner.
      const float travelled = (s.InitialDelay - s.RemainingDelay) * kSpeedOfSound;
      s.RemainingDelay = (Vec3Length(Vec3Sub(listener, s.Position)) - travelled) / kSpeedOfSound;
      if (s.RemainingDelay <= 0) {
        s.Start();
        s.StartPending = false;
      }
    }
    if (s.State == ssPlaying) {
      s.Audibility = ComputeAudibility(s);
      // Only sources above kAudibleThreshold compete for slots.
      if (double(s.Audibility) > kAudibleThreshold) audibleSources_.Add(&s);
      AdvancePlayTime(s, dt);
    }
  }
  const int n = std::min(audibleSources_.GetCount(), int(slots_.size()));
  // The audibility of the least audible source that can have a slot, or 1 when there is none.
  // Example: 3 slots and audibilities 0.9, 0.6, 0.4, 0.2 give 0.4.
  float threshold = n == 0 ? 1.0f : audibleSources_.Get(n - 1)->Audibility;
  for (int i = 0; i < audibleSources_.GetCount(); ++i) {
    TSoundSource* s = audibleSources_.Get(i);
    // A source that already holds a slot keeps it.
    if (s->HasRealSource()) continue;
    // FindSlot lowers the threshold to the holder it picks, so every later pick must take a slot
    // from a quieter holder still.
    const int slot = FindSlot(threshold);
    // With no free slot and no quieter holder, the rest of the list goes without a slot this step.
    if (slot < 0) return;
    HandOut(slots_[size_t(slot)], *s);
  }
}

void TSoundManager::AdvancePlayTime(TSoundSource& s, float dt) {
  if (s.HasRealSource()) {
    // With a real source, OpenAL's state decides when a non-looping sound has ended.
    if (s.GetState() == ssStopped && !s.Looping) s.State = ssStopped;
    return;
  }
  if (s.Length <= 0) return;
  // Without a real source the play time runs on by hand. Example: dt 0.1, pitch 2 and factor 1 add
  // 0.2 s; a looping sound wraps, and any other stops at Length.
  s.PlayTime += dt * s.Pitch * (s.AbsolutePitch ? 1.0f : PitchFactor.load());
  if (s.Looping) {
    s.PlayTime = std::fmod(s.PlayTime, s.Length);
  } else if (s.PlayTime >= s.Length) {
    s.PlayTime = s.Length;
    s.State = ssStopped;
  }
}

// Returns the first empty slot if one exists. Otherwise it returns the slot whose holder is least
// audible below threshold, lowering threshold to that holder, or -1. A slot held by a source for
// which MusicOnThread holds is never picked.
int TSoundManager::FindSlot(float& threshold) const {
  int best = -1;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const TSoundSource* holder = slots_[i].Source;
    if (!holder) return int(i);
    if (MusicOnThread(holder)) continue;
    if (holder->Audibility < threshold) {
      threshold = holder->Audibility;
      best = int(i);
    }
  }
  return best;
}

void TSoundManager::HandOut(TSoundSlot& slot, TSoundSource& source) {
  // The previous holder loses its OpenAL source (name 0).
  if (slot.Source) slot.Source->AssignSource(0);
  slot.Source = &source;
  source.AssignSource(slot.Name);
}

void TSoundManager::MusicFade(float dt) {
  TSoundSource* music = musicSource_.get();
  if (!music) return;
  // Example: duration 2 and 0.5 s left set the gain to 0.75 × musicGain_. The gain is set before
  // the time drops, so the first step sets 0.
  if (fadeInTime_ > 0) {
    if (music->State != ssPlaying) music->Start();
    music->SetGain((1.0f - fadeInTime_ / fadeDuration_) * musicGain_);
    fadeInTime_ -= dt;
  }
  if (fadeOutTime_ > 0) {
    music->SetGain(fadeOutTime_ / fadeDuration_ * musicGain_);
    fadeOutTime_ -= dt;
    // The negated test also ends the fade on NaN. The music stops and gets its full gain back for
    // the next time it plays.
    if (!(fadeOutTime_ > 0)) {
      music->Stop(true);
      music->SetGain(musicGain_);
      // Nothing left to fade: the thread sleeps until the next fade or resume.
      if (musicThread_) musicThread_->Suspend();
    }
  }
  // With threaded music the stream is refilled here, inside the caller's lock.
  if (threadedMusic_) RefillStream(*music, musicScratch_);
}
