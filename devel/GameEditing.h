#pragma once
// The scene editor's session: loads the venue and one game scene as the game does, flies the
// camera, picks game objects under the mouse and moves or turns the selection with the gizmo
// (Manipulator.h). The control window (TEditorWindow, EditorForm.h) holds the selection; it is
// drawn by the tools' ImGui layer, and marks where a new object goes with a white cross.
//
// Keys: Space shows the control window, R rotates, T translates, Tab switches between the
// object's axes and the world's (the window's caption says which), the left mouse button picks,
// Esc leaves (asking first when the scene has unsaved changes); closing the render window
// leaves the same way. Keys and the mouse are ignored while a tool window wants them
// (ToolInput.h). Props that running physics moves count as unsaved changes. A signal (SIGTERM,
// SIGINT) ends the editor without asking: unsaved changes go to an autosave file beside the
// scene file (Interrupted).
//
// Lifecycle: constructed before the engine starts (touches no GL), Load once from the engine's
// first load, then Activate; Update every logic step. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devel/DevelSession.h"
#include "devel/EditorForm.h"
#include "devel/EditorWindow.h"
#include "devel/Manipulator.h"
#include "engine/input/InputListeners.h"
#include "engine/math/Matrix.h"

class TGameLibrary;
class TGameObject;
class TGameScene;
class TGroundCollision;
class TIniFile;

class TGameEditing : public TDevelSession, public IMouseWheelListener {
public:
  // The camera and the gizmo start here (added to their positions).
  static constexpr TVec3 kCameraStart{255, 77, 1};
  static constexpr TVec3 kGizmoStart{255, 77, 5};

  explicit TGameEditing(TInputManager& input);
  TGameEditing();
  ~TGameEditing() override;

  // The venue from "island_scenery.xml" with the DayTime and GameScene of [Editor] in the
  // settings (the root's "Development.ini" unless SetSettings gave another), the camera and
  // the gizmo, physics paused, the control window shown.
  void Load() override;
  void KeyDown(int key) override;
  void KeyUp(int key) override;
  void Update(double dt) override;
  void OnMouseWheel(float) override {}

  // The nearest game object whose model box is under the cursor, or null.
  TGameObject* PickObject();
  TGameObject* PickObject(const TPickView& view, int cursorX, int cursorY) const;
  // The camera and the viewport as picking and the gizmo see them now.
  TPickView CurrentView() const;
  // The viewport picking uses when set (width and height above 0); else the engine's.
  int viewWidth = 0, viewHeight = 0;

  // Esc or the window's close button: leaves at once without changes; with changes asks
  // whether to save them first (yes saves, no leaves as it is, cancel stays). What is being
  // typed into the property grid counts as a change. The tool's other work is asked about
  // after the scene (mayLeave).
  void Leave() override;
  // The program is ending on a signal: the layout is kept and unsaved changes are written to
  // AutosaveFile (never over the scene file itself), whose name is logged.
  void Interrupted() override;
  // The first free name beside the scene file: "Race1.autosave.xml", then "Race1.autosave1.xml"
  // and so on; empty when no scene file is loaded.
  std::string AutosaveFile() const;
  // Whether the scene has unsaved changes (the control window keeps the flag).
  bool Modified() const;
  void SetModified(bool value);

  void SetSettings(TIniFile* settings) { settings_ = settings; }
  // Replaces the control window (tests).
  void SetEditorWindow(std::unique_ptr<IEditorWindow> window);
  // The control window when it is the editor's own (not a test's), else null.
  TEditorWindow* ControlWindow() const { return editorWindow_; }
  // The program is asked to end: the control window keeps its layout. A layout that cannot be
  // written is reported once (the program ends all the same); never raises.
  void Closing();
  // Whether any part of the object's model lies in the camera's view ("Filter View").
  bool InView(const TGameObject& object) const;
  IEditorWindow& EditorWindow() const { return *window_; }
  TGameScene* GameScene() const { return gameScene_.get(); }
  TManipulator* Gizmo() const { return gizmo_; }

  // The question on leaving with changes: 1 yes, 0 no, -1 cancel. The default asks through the
  // installed dialogs (no dialogs: cancel, so nothing is lost).
  std::function<int(const std::string& question)> askSave;
  // Shows or hides the cursor over the render window.
  std::function<void(bool visible)> showCursor;
  // Whether physics runs (the default: the engine's, while "Physics Paused" is unticked).
  std::function<bool()> physicsRunning;

private:
  void KeepLayout(bool tellUser);
  // Running physics moves props by itself (a barrel settles or is knocked over): what a save
  // writes has changed, so the scene is marked modified. Every object's transform is looked at
  // against the last look while physics runs or ran since then (the editor's own moves mark the
  // scene themselves); a save is a new last look.
  void NotePhysicsMoves();
  void KeepPlacement();

  std::vector<std::pair<const TGameObject*, TMat4>> placed_;  // in the scene's object order
  bool placedRunning_ = false;  // physics ran at the last look

  std::unique_ptr<TGroundCollision> ground_;
  std::unique_ptr<TGameLibrary> library_;
  std::unique_ptr<TGameScene> gameScene_;
  std::unique_ptr<IEditorWindow> window_;
  TEditorWindow* editorWindow_ = nullptr;
  TManipulator* gizmo_ = nullptr;
  TIniFile* settings_ = nullptr;
  bool layoutFailureReported_ = false;
};
