#include "devel/DevelManager.h"

#include "devel/DevelSession.h"
#include "devel/ImGuiDialogs.h"
#include "devel/ToolInput.h"
#include "devel/TuningWindows.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "platform/Assert.h"
#include "platform/KeyCodes.h"

namespace {
TDevelManager* gDevelManager = nullptr;
}  // namespace

TDevelManager* DevelManager() { return gDevelManager; }

void TDevelInterfaceDef::Define() {
  TInputManager& m = Manager();
  // Polled steering buttons.
  m.AddKeyButton(VK_LEFT, 3);
  m.AddKeyButton(VK_RIGHT, 4);
  m.AddKeyButton(VK_UP, 1);
  m.AddKeyButton(VK_DOWN, 2);
  // Events on key press, each on a key button of its own id.
  const struct {
    int id;
    int key;
  } events[] = {{5, 'R'}, {10, VK_ESCAPE}, {11, VK_RETURN}, {12, VK_UP}, {13, VK_DOWN}, {14, VK_RIGHT}, {15, VK_LEFT}};
  for (const auto& e : events) m.AddKeyButton(e.key, e.id)->AddEvent(m.AddEvent(e.id, InputModePress));
  // Bound to no key: never fires.
  m.AddEvent(2, InputModeBoth);
}

TDevelManager::TDevelManager() : TDevelManager(Root()->InputManager()) {}

TDevelManager::TDevelManager(TInputManager& input) {
  gDevelManager = this;
  input.DefineInterface<TDevelInterfaceDef>();
}

TDevelManager::~TDevelManager() {
  tuning_.reset();
  session_.reset();
  if (dialogs_ && Dialogs() == dialogs_.get()) SetDialogs(nullptr);
  if (dialogs_ && ToolInput() == dialogs_.get()) SetToolInput(nullptr);
  if (gDevelManager == this) gDevelManager = nullptr;
}

void TDevelManager::SetSession(std::unique_ptr<TDevelSession> session) { session_ = std::move(session); }

// The session's load becomes the engine's first load.
void TDevelManager::Initialize() {
  if (!Root()) return;
  // The render window exists now: the tools' questions are asked on it.
  if (Root()->MainForm() && Root()->MainForm()->Window()) {
    dialogs_ = std::make_unique<TImGuiDialogs>(Root()->MainForm()->Window());
    SetDialogs(dialogs_.get());
    SetToolInput(dialogs_.get());
  }
  if (Engine()) {
    tuning_ = std::make_unique<TTuningWindows>();
    tuning_->Install(*Engine());
  }
  Root()->StartLoading();
}

void TDevelManager::Update(double dt) {
  if (session_) session_->Update(dt);
}

void TDevelManager::UpdateInterface(double) {}

void TDevelManager::Load() {
  if (!session_) RaiseAssertionFailed("No session for loading!", "DevelManagement", 87);
  session_->Load();
  session_->Activate();
}
