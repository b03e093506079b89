#include "devel/DevelManager.h"

#include "core/Console.h"

#include "devel/DevelSession.h"
#include "devel/ImGuiDialogs.h"
#include "devel/ImGuiLayer.h"
#include "devel/ToolInput.h"
#include "devel/TuningWindows.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "platform/Application.h"
#include "platform/Assert.h"
#include "platform/MessageBox.h"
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
  if (layer_) {
    if (Dialogs() == &layer_->Dialogs()) SetDialogs(nullptr);
    if (ToolInput() == layer_.get()) SetToolInput(nullptr);
    if (Engine()) Engine()->SetOverlay(nullptr);
    // The root's own routing again: every event to its input manager.
    if (HasApplication()) {
      Application().SetQuitOnWindowClose(true);
      Application().SetMessageHook([](const SDL_Event& event, bool& handled) {
        handled = false;
        if (Root()) Root()->AppMessage(event, handled);
      });
    }
    layer_.reset();
  }
  if (gDevelManager == this) gDevelManager = nullptr;
}

void TDevelManager::SetSession(std::unique_ptr<TDevelSession> session) {
  session_ = std::move(session);
  ConnectSession();
}

void TDevelManager::ConnectSession() {
  // Leaving asks about the tuning windows' changes too.
  if (session_ && tuning_) session_->mayLeave = [this] { return tuning_->MayLeave(); };
}

// The session's load becomes the engine's first load.
void TDevelManager::Initialize() {
  if (!Root()) return;
  // The render window exists now: the tools' questions are asked on it.
  if (Root()->MainForm() && Root()->MainForm()->Window() && Engine() && Engine()->HasGL()) {
    layer_ = std::make_unique<TImGuiLayer>(Root()->MainForm()->Window());
    SetDialogs(&layer_->Dialogs());
    SetToolInput(layer_.get());
    Engine()->SetOverlay(layer_.get());
    // Closing the render window is a request the session may refuse (the editor asks about
    // unsaved changes); SDL_QUIT then comes only from a signal, which ends the program.
    Application().SetQuitOnWindowClose(false);
    const uint32_t renderWindow = SDL_GetWindowID(Root()->MainForm()->Window());
    // ImGui sees every event first; the engine's input gets what ImGui does not want.
    Application().SetMessageHook([this, renderWindow](const SDL_Event& event, bool& handled) {
      handled = false;
      if (event.type == SDL_QUIT) Interrupted();
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
          event.window.windowID == renderWindow)
        layer_->Post([this] { CloseRequested(); });
      if (layer_->Route(event) && Root()) Root()->AppMessage(event, handled);
    });
  }
  if (Engine()) {
    tuning_ = std::make_unique<TTuningWindows>();
    tuning_->Install(*Engine());
    ConnectSession();
  }
  Root()->StartLoading();
}

void TDevelManager::Update(double dt) {
  // What the tool windows' buttons asked for, outside the ImGui frame; a question may have
  // held the frames up, and that time must not come back as a burst of steps.
  if (layer_) {
    const int asked = layer_->Dialogs().Questions();
    layer_->RunPosted();
    if (layer_->Dialogs().Questions() != asked && Engine()) Engine()->ResetStats();
  }
  if (session_) session_->Update(dt);
}

void TDevelManager::UpdateInterface(double) {}

void TDevelManager::CloseRequested() {
  if (session_)
    session_->Leave();
  else if (Root())
    Root()->Terminate();
}

void TDevelManager::Interrupted() {
  if (session_) session_->Interrupted();
  if (tuning_) tuning_->Interrupted();
}

void TDevelManager::Load() {
  if (!session_) RaiseAssertionFailed("No session for loading!", "DevelManagement", 87);
  try {
    session_->Load();
  } catch (const std::exception& error) {
    // A damaged or missing data file: the tool cannot run without its venue. The message names
    // the file (and line and column for a damaged one); it is not a crash, so it is said as it
    // is, and the tool ends with a failure code.
    loadError_ = error.what();
    ConsoleLog("System", "Loading failed: " + loadError_);
    ShowMessageBox(loadError_, Application().Title(), TMessageBoxKind::Error);
    Application().SetExitCode(1);
    Application().Terminate();
    return;
  }
  session_->Activate();
}
