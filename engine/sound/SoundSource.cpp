/*
 * Stores each pitch, gain and position value on the source and pushes it to OpenAL only while the
 * source holds a real source. Gain and pitch go out multiplied by the manager's factors unless
 * marked absolute. Destruction takes the source out of the manager's lists.
 */
#include "engine/sound/SoundSource.h"

#include <AL/al.h>

#include "engine/sound/SoundManager.h"
#include "platform/Assert.h"

TSoundSource::~TSoundSource() {
  if (TSoundManager* manager = SoundManager()) manager->Forget(this);
}

void TSoundSource::UpdatePosition(bool apply) {
  ENGINE_ASSERT(Positional);
  // Starts from the reference position, so without a provider, or with one that writes nothing,
  // the source sits at the reference position.
  if (TSoundManager* manager = SoundManager()) Position = manager->ReferencePosition;
  if (PositionProvider) PositionProvider->WritePosition(Position);
  if (apply && HasRealSource()) alSource3f(SourceName, AL_POSITION, Position.x, Position.y, Position.z);
}

void TSoundSource::SetPitch(float pitch) {
  Pitch = pitch;
  if (!HasRealSource()) return;
  const TSoundManager* manager = SoundManager();
  // Example: pitch 1.2 with PitchFactor 0.5 sends 0.6 to OpenAL, while Pitch keeps the unscaled
  // 1.2.
  alSourcef(SourceName, AL_PITCH, AbsolutePitch || !manager ? pitch : pitch * manager->PitchFactor);
}

void TSoundSource::SetGain(float gain) {
  Gain = gain;
  if (!HasRealSource()) return;
  const TSoundManager* manager = SoundManager();
  alSourcef(SourceName, AL_GAIN, AbsoluteGain || !manager ? gain : gain * manager->GainFactor);
}

int32_t TSoundSource::GetState() const {
  if (!HasRealSource()) return ssNone;
  ALint state = 0;
  alGetSourcei(SourceName, AL_SOURCE_STATE, &state);
  switch (state) {
    case AL_INITIAL: return ssInitial;
    case AL_PLAYING: return ssPlaying;
    case AL_PAUSED: return ssPaused;
    case AL_STOPPED: return ssStopped;
    // Any value outside the four OpenAL states maps to ssNone.
    default: return ssNone;
  }
}
