#include "devel/DevelManager.h"

void TDevelManager::Initialize() {}

void TDevelManager::Update(double) {}

void TDevelManager::UpdateInterface(double) {}

void TDevelManager::Load() {}
