#pragma once
// The tools' run manager: forwards the engine's calls to the one devel session. A singleton
// for the life of the program (the tools never free it; tests do, which frees the session).
#include <memory>
#include <string>

#include "engine/RunManager.h"
#include "engine/input/InterfaceDef.h"

class TDevelSession;
class TImGuiLayer;
class TInputManager;
class TTuningWindows;

// The tools' key bindings: the game's without the Space event.
class TDevelInterfaceDef : public TInterfaceDef {
public:
  using TInterfaceDef::TInterfaceDef;
  void Define() override;
};

class TDevelManager : public IRunManager {
public:
  // Becomes the global instance and defines the devel key bindings on `input`.
  explicit TDevelManager(TInputManager& input);
  // On the root's input manager.
  TDevelManager();
  ~TDevelManager() override;
  TDevelManager(const TDevelManager&) = delete;
  TDevelManager& operator=(const TDevelManager&) = delete;

  void SetSession(std::unique_ptr<TDevelSession> session);
  TDevelSession* Session() const { return session_.get(); }
  TImGuiLayer* Layer() const { return layer_.get(); }
  // Made by Initialize once the engine exists; null before.
  TTuningWindows* TuningWindows() const { return tuning_.get(); }

  void Initialize() override;
  void Update(double dt) override;
  void UpdateInterface(double dt) override;
  // Fails the assertion "No session for loading!" without a session. A session whose load
  // fails (a missing or damaged data file) is not activated: the error is logged and shown as
  // it is, and the program ends with exit code 1.
  void Load() override;
  // The message of the failed load; empty while none failed.
  const std::string& LoadError() const { return loadError_; }

  // The render window's close button: the session leaves as on Esc (asking about unsaved
  // changes of the scene and the tuning windows). Runs outside the ImGui frame (posted by the
  // message hook).
  void CloseRequested();
  // A signal ends the program: the editor keeps its layout and autosaves unsaved changes; the
  // tuning windows autosave theirs.
  void Interrupted();

private:
  void ConnectSession();

  std::unique_ptr<TDevelSession> session_;
  // The tool windows and the dialogs over the render window (none without one).
  std::unique_ptr<TImGuiLayer> layer_;
  // The lighting and water tuning windows behind Ctrl+Alt+D and Ctrl+Alt+W.
  std::unique_ptr<TTuningWindows> tuning_;
  std::string loadError_;
};

// The manager of the process, or nullptr.
TDevelManager* DevelManager();
