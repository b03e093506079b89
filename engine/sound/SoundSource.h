#pragma once
// A sound source as the sound manager sees it. The concrete sources (what plays, how it starts
// and stops) derive from TSoundSource and supply Start and Stop; the manager ranks registered
// sources by audibility and hands the most audible ones the real OpenAL sources of its pool.
//
// Positions are world positions in metres; gains and pitches are the OpenAL ones. A source
// without a real source still plays "virtually": its play time advances so that it resumes at
// the right place when it gets one. Main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/math/Vector.h"

class TSceneNode;

// States as the manager keeps them (the order of the OpenAL states).
enum TSoundState : int32_t {
  ssNone = 0,
  ssInitial = 1,
  ssPlaying = 2,
  ssPaused = 3,
  ssStopped = 4,
};

// Writes the world position of whatever a positional source is attached to.
class ISoundPositionProvider {
public:
  virtual ~ISoundPositionProvider() = default;
  virtual void WritePosition(TVec3& position) = 0;
};

// PCM data that a streamed source reads in pieces.
class ISoundStream {
public:
  virtual ~ISoundStream() = default;
  // Copies at most size bytes into buffer; the count copied, 0 at the end.
  virtual size_t Read(void* buffer, size_t size) = 0;
  virtual void Rewind() = 0;
  // The OpenAL format and the frequency of the data Read returns.
  virtual int GetFormat() const = 0;
  virtual int GetFrequency() const = 0;
};

class TSoundSource {
public:
  TSoundSource() = default;
  // Leaves the manager's lists and gives back its real source.
  virtual ~TSoundSource();
  TSoundSource(const TSoundSource&) = delete;
  TSoundSource& operator=(const TSoundSource&) = delete;

  // The manager hands a real source (an OpenAL source name) or takes it back (0).
  virtual void AssignSource(uint32_t sourceName) { SourceName = sourceName; }
  virtual void Start() = 0;
  virtual void Stop(bool immediately) = 0;

  // Position := the manager's reference position, then the provider writes the world
  // position; with apply and a real source, the real source is moved too. Positional only.
  void UpdatePosition(bool apply);
  // Pitch and gain; a real source gets them times the manager's factors unless absolute.
  void SetPitch(float pitch);
  void SetGain(float gain);
  // The state OpenAL reports for the real source (TSoundState); ssNone without one.
  int32_t GetState() const;

  float GetGain() const { return Gain; }
  float GetMaxDistance() const { return MaxDistance; }
  float GetRolloffFactor() const { return RolloffFactor; }
  float GetReferenceDistance() const { return ReferenceDistance; }
  bool HasRealSource() const { return SourceName != 0; }

  int32_t State = ssNone;
  uint32_t SourceName = 0;  // the real OpenAL source, 0 for none
  TSceneNode* Owner = nullptr;
  bool Positional = false;
  ISoundPositionProvider* PositionProvider = nullptr;
  TVec3 Position{0, 0, 0};
  float Gain = 1.0f;
  float Pitch = 1.0f;
  float MaxDistance = 1000.0f;
  float RolloffFactor = 1.0f;
  float ReferenceDistance = 1.0f;
  bool AbsoluteGain = false;
  bool AbsolutePitch = false;
  bool Looping = false;
  float Length = 0;    // seconds; 0 when unknown
  float PlayTime = 0;  // seconds
  // A start that waits until the sound has travelled from the source to the listener.
  bool StartPending = false;
  float InitialDelay = 0;
  float RemainingDelay = 0;
  float Audibility = -1;
  ISoundStream* Stream = nullptr;
  size_t StreamBufferSize = 0;
};
