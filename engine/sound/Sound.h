#pragma once
// The sound subsystem on OpenAL: the device and per-step source pass (TSoundManager), the
// source interface the pass works on (TSoundSource), cached samples from WAV and Ogg Vorbis
// files (TSoundSampleManager) and the ambient layer (TSoundEnvironment).
#include "engine/sound/SoundEnvironment.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSample.h"
#include "engine/sound/SoundSource.h"
