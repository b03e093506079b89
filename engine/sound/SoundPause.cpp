#include <AL/al.h>

#include "engine/sound/MusicUpdateThread.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"

void TSoundManager::SetPaused(bool value) {
  if (value)
    PauseAll();
  else
    ResumeAll();
}

void TSoundManager::PauseAll() {
  if (Paused) return;
  std::lock_guard lock(MusicMutex());
  // The per-step pass stops with the flag; the music's fades stop with its thread.
  if (musicThread_ && musicSource_ && musicSource_->State == ssPlaying) musicThread_->Suspend();
  Paused = true;
  if (!context_) return;
  for (const TSoundSlot& slot : slots_)
    if (slot.Name != 0) alSourcePause(slot.Name);
}

void TSoundManager::ResumeAll() {
  if (!Paused) return;
  Paused = false;
  if (context_) ApplyListener();
  // The music's state is the thread's to write.
  std::lock_guard lock(MusicMutex());
  if (musicThread_ && musicSource_ && musicSource_->State == ssPlaying && musicThread_->Suspended())
    musicThread_->Resume();
  if (!context_) return;
  for (const TSoundSlot& slot : slots_)
    if (slot.Name != 0 && slot.Source != nullptr && slot.Source->State == ssPlaying) alSourcePlay(slot.Name);
}
