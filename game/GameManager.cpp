#include "game/GameManager.h"

void TGameManager::Initialize() {}

// A NaN step arrives while a load is pending; nothing here depends on it yet.
void TGameManager::Update(double) {}

void TGameManager::UpdateInterface(double) {}

void TGameManager::Load() {}
