#include <AL/al.h>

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
  // Music fades run inside the per-step pass, which stops with the flag: no thread to suspend.
  Paused = true;
  if (!context_) return;
  for (const TSoundSlot& slot : slots_)
    if (slot.Name != 0) alSourcePause(slot.Name);
}

void TSoundManager::ResumeAll() {
  if (!Paused) return;
  Paused = false;
  if (!context_) return;
  ApplyListener();
  for (const TSoundSlot& slot : slots_)
    if (slot.Name != 0 && slot.Source != nullptr && slot.Source->State == ssPlaying) alSourcePlay(slot.Name);
}
