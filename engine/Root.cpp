#include "engine/Root.h"

#include <SDL.h>
#include <fenv.h>
#include <clocale>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/MainForm.h"
#include "engine/RunManager.h"
#include "engine/gui/FontManager.h"
#include "engine/gui/GuiRegistry.h"
#include "engine/gui/GuiResources.h"
#include "engine/input/InputManager.h"
#include "engine/input/MouseReader.h"
#include "engine/input/SdlCursorSource.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/scene/Camera.h"
#include "platform/Application.h"
#include "platform/Assert.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"

namespace {
TRoot* gRoot = nullptr;
}

// The engine's idle-handler slot on the application object.
class TApplicationIdleHost : public IIdleHost {
public:
  void SetIdleHandler(std::function<void(bool&)> handler) override { Application().SetIdleHandler(std::move(handler)); }
  bool HasIdleHandler() const override { return Application().HasIdleHandler(); }
  void RunMessageLoop() override { Application().Run(); }
};

TRoot* Root() { return gRoot; }

void InitializeUnits() {
  // Invalid operations and divisions by zero give NaN and infinity, never a trap.
  fedisableexcept(FE_ALL_EXCEPT);
  SetFarPlaneOverride(-1.0f);
  // Data files use "." as decimal separator whatever the user's locale says; the conversions
  // never read the locale, and C library formatting must not either.
  std::setlocale(LC_NUMERIC, "C");
  // The "Gui" files name component classes; the toolkit's own are known from the start.
  RegisterGuiToolkitClasses();
  // The font cache, also the GUI's default font source.
  CreateFontManager();
}

TRoot::TRoot(const TRootOptions& options)
    : devel_(options.devel), viewer_(options.viewer), buildLabel_(options.buildLabel) {
  ENGINE_ASSERT(gRoot == nullptr);
  gRoot = this;
  try {
    Application().SetMessageHook([this](const SDL_Event& e, bool& handled) { AppMessage(e, handled); });
    fileServices_ = std::make_unique<TFileServices>("FS.ini", options.basePath);
    console_ = std::make_unique<TConsole>(true);
    inputManager_ = std::make_unique<TInputManager>();
    // Edit boxes type through the main window's keyboard focus.
    SetGuiKeyboardFocus(&inputManager_->KeyboardFocus());
    systemIni_ = std::make_unique<TIniFile>(fileServices_->UserFile("System.ini"));
    if (devel_) {
      developmentIni_ = std::make_unique<TIniFile>(fileServices_->BaseFolder() + "Development.ini");
      // Made on the first toggle: the user folder holds no such file at first.
      toolSettings_ = std::make_unique<TIniFile>(fileServices_->UserFolder() + "Tools.ini");
    }
    LogBuild();
  } catch (...) {
    // A root that failed to start leaves nothing pointing at it.
    SetGuiKeyboardFocus(nullptr);
    Application().SetMessageHook(nullptr);
    gRoot = nullptr;
    throw;
  }
}

TRoot::~TRoot() {
  // The application object may outlive the root (tests): nothing of the root stays installed.
  if (HasApplication()) {
    Application().SetMessageHook(nullptr);
    Application().SetIdleHandler(nullptr);
    if (formHandlerId_) Application().RemoveEventHandler(formHandlerId_);
  }
  engine_.reset();
  mainForm_.reset();
  SetGuiKeyboardFocus(nullptr);
  if (gRoot == this) gRoot = nullptr;
}

void TRoot::LogBuild() { ConsoleLog("System", buildLabel_); }

void TRoot::InitEngine(std::unique_ptr<TMainForm> mainForm) {
  fileServices_->SetDefaultPaths();
  mainForm_ = std::move(mainForm);
  mainForm_->Create(TWindowSettings::Read(*systemIni_, ExecutableTitle()));
  if (EndStartIfSignalled()) return;
  TMainForm* form = mainForm_.get();
  formHandlerId_ = Application().AddEventHandler([form](const SDL_Event& e) { form->HandleEvent(e); });

  std::string engineIniPath = fileServices_->UserFile("Engine.ini");
  idleHost_ = std::make_unique<TApplicationIdleHost>();
  try {
    engine_ = std::make_unique<TEngine>(std::make_unique<TIniFile>(engineIniPath), idleHost_.get(),
                                        CreateFrameClock());
  } catch (const std::exception& e) {
    ReportInitializationError(e);
    std::_Exit(1);
  }
  if (devel_) engine_->EnableDevel(viewer_, toolSettings_.get());
  engine_->Initialize(form);
  if (EndStartIfSignalled()) return;
  // The quadtree reads its settings once more, before any part exists.
  engine_->Quadtree()->Initialize(engine_->EngineIni());
  // Only now is the window final: a multisample surface makes it anew.
  inputManager_->MouseReader().SetSource(std::make_unique<TSdlCursorSource>(form->Window()));
  engine_->UpdateViewport();
  Randomize();
  if (runManager_) runManager_->Initialize();
}

// A player or a launcher who ends the program while a start-up warning shows wants it gone:
// textures, the GUI and the venue are not loaded for a game that is not going to run.
bool TRoot::EndStartIfSignalled() {
  if (!EndSignalledDuringBox()) return false;
  startEnded_ = true;
  ConsoleLog("System", "Start-up ended by a signal: nothing more is loaded");
  if (runManager_) runManager_->StartEnded();
  return true;
}

void TRoot::Run() {
  if (startEnded_ || !engine_) return;
  engine_->OnLogicStep = [this](TEngine& e, double dt) { DoLogicStep(e, dt); };
  engine_->OnRender = [this](TEngine& e, double dt) { DoRender(e, dt); };
  engine_->Run(runManager_ == nullptr);
}

void TRoot::Terminate() { Application().Terminate(); }

void TRoot::StartLoading() {
  if (engine_) engine_->StartLoading([this] { DoLoad(); });
}

void TRoot::AppMessage(const SDL_Event& event, bool& handled) {
  inputManager_->ProcessMessage(event);
  // Every message still goes on to normal dispatch.
  handled = false;
}

void TRoot::DoLogicStep(TEngine&, double dt) {
  if (!runManager_) return;
  inputManager_->MouseReader().Update();
  runManager_->Update(dt);
}

void TRoot::DoRender(TEngine&, double dt) {
  if (runManager_) runManager_->UpdateInterface(dt);
}

void TRoot::DoLoad() {
  if (runManager_) runManager_->Load();
  if (engine_) engine_->OnLogicStep = [this](TEngine& e, double dt) { DoLogicStep(e, dt); };
}
