#pragma once
// The top object of every program: owns the file services, the log console, the input
// manager and the settings files, creates the main window and the engine, and drives the
// program's own logic through IRunManager. Created once by the main block and never freed.
//
// Start-up order (each main): InitializeUnits() -> TRoot(options) -> SetRunManager ->
// InitEngine(form) -> Run().
#include <memory>
#include <string>

#include "core/BuildInfo.h"

union SDL_Event;
class IRunManager;
class TConsole;
class TEngine;
class TFileServices;
class TIniFile;
class TInputManager;
class TMainForm;

struct TRootOptions {
  std::string basePath;  // empty: ENGINE_BASE_DIR when set, else the executable's folder
  bool devel = false;    // editor and viewer: "Development.ini" is the settings file
  bool viewer = false;   // the viewer: its pause also pauses the sound
  std::string buildLabel = BuildLabel();  // the log's first line
};

class TRoot {
public:
  explicit TRoot(const TRootOptions& options);
  ~TRoot();
  TRoot(const TRoot&) = delete;
  TRoot& operator=(const TRoot&) = delete;

  void SetRunManager(IRunManager* runManager) { runManager_ = runManager; }
  IRunManager* RunManager() const { return runManager_; }

  // Default search paths, the main form, "Engine.ini", the engine on the form, the viewport,
  // the random seed and the run manager's initialization. A signal that closed a box on the
  // way (a window-size or slow-hardware warning) ends the start there: the run manager's
  // StartEnded runs instead of what is left, and StartEnded() is true.
  void InitEngine(std::unique_ptr<TMainForm> mainForm);
  // Hands the engine its callbacks and runs the message loop until the application ends;
  // returns at once after a start that was ended.
  void Run();
  bool StartEnded() const { return startEnded_; }
  void Terminate();
  // Requests the deferred load (the run manager's Load on the next idle call).
  void StartLoading();
  void LogBuild();

  // The engine's callbacks.
  void AppMessage(const SDL_Event& event, bool& handled);
  void DoLogicStep(TEngine& sender, double dt);
  void DoRender(TEngine& sender, double dt);
  void DoLoad();

  TFileServices& FileServices() { return *fileServices_; }
  TConsole& Console() { return *console_; }
  TInputManager& InputManager() { return *inputManager_; }
  // "System.ini" in every program.
  TIniFile& SystemIni() { return *systemIni_; }
  // The settings file: "System.ini" in the game, "Development.ini" in the tools.
  TIniFile& SettingsIni() { return devel_ ? *developmentIni_ : *systemIni_; }
  // The tools' own settings in the user folder, "Tools.ini": their Ctrl+Alt debug switches
  // (the [Debug] section), apart from the "Engine.ini" the game reads. Null in the game.
  TIniFile* ToolSettings() const { return toolSettings_.get(); }
  TMainForm* MainForm() const { return mainForm_.get(); }
  TEngine* EngineObject() const { return engine_.get(); }
  bool Devel() const { return devel_; }

private:
  IRunManager* runManager_ = nullptr;
  std::unique_ptr<TFileServices> fileServices_;
  std::unique_ptr<TConsole> console_;
  std::unique_ptr<TInputManager> inputManager_;
  std::unique_ptr<TIniFile> systemIni_;
  std::unique_ptr<TIniFile> developmentIni_;
  std::unique_ptr<TIniFile> toolSettings_;
  std::unique_ptr<TMainForm> mainForm_;
  std::unique_ptr<TEngine> engine_;
  std::unique_ptr<class TApplicationIdleHost> idleHost_;
  int formHandlerId_ = 0;
  bool devel_;
  bool viewer_;
  bool startEnded_ = false;
  std::string buildLabel_;

  // True, with the run manager told, when a signal closed a box shown so far.
  bool EndStartIfSignalled();
};

// The root of the process, or nullptr.
TRoot* Root();

// Work done before the main block: floating-point control, the camera and lifter globals,
// the locale-independent number conversion. Each main calls it first.
void InitializeUnits();
