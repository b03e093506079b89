#pragma once
// The engine's additions for the developer tools (editor and viewer): the [Debug] switches of
// "Engine.ini", the Ctrl+Alt keys that toggle them, the camera-position log, the pauses, and
// the debug drawing run after the scene. The game never switches them on: TEngine::EnableDevel
// is called only by the tools' start-up, so one build serves all three programs.
#include <functional>
#include <string>
#include <vector>

// Questions to the user (the camera log's point name). The tools install an implementation;
// tests install a scripted one.
class IDialogs {
public:
  virtual ~IDialogs() = default;
  // Shows value as the initial text; true with the edited value on OK, false on Cancel.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
};

// The installed dialogs service (not owned), or nullptr.
IDialogs* Dialogs();
void SetDialogs(IDialogs* dialogs);

// Answers from a list, in order; when the list is used up every question is cancelled.
class TScriptedDialogs : public IDialogs {
public:
  struct TAnswer {
    bool ok = true;
    std::string text;
  };
  std::vector<TAnswer> answers;
  // What each question showed: caption, prompt, initial value.
  struct TAsked {
    std::string caption, prompt, initial;
  };
  std::vector<TAsked> asked;

  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
};

// Key modifiers as the tools pass them to TEngine::HandleDevelKey.
inline constexpr int kDevelShift = 1;
inline constexpr int kDevelAlt = 2;
inline constexpr int kDevelCtrl = 4;

struct TDevelState {
  bool enabled = false;  // a developer tool runs
  bool viewer = false;   // the viewer: pausing also pauses the sound
  bool showSceneNodes = false;
  bool wireframe = false;
  bool paused = false;
  // The tuning windows and the water kind belong to later layers; they register here.
  std::function<void()> showLightingWindow;  // Ctrl+Alt+D
  std::function<void()> showWaterTuning;     // Ctrl+Alt+W, only with projected-grid water
  std::function<bool()> projectedGridWater;  // none: simple water
  // Drawing of things that live above the engine (game objects, models), after the nodes.
  std::vector<std::function<void()>> extraDrawing;
};

class TPhysicsSolver;
class TSceneNode;
class TCamera;

// What the debug view draws, in world space through the render camera: the debug lines
// (emptied afterwards unless paused), the registered procedures, the extra drawing (with the
// depth test), the collision shapes when the solver shows them, the scene nodes and envelopes
// when showSceneNodes. Needs a current context.
struct TDbgView {
  const TPhysicsSolver* solver = nullptr;
  const TSceneNode* scene = nullptr;
  const TCamera* camera = nullptr;  // its own shapes are not drawn
  bool showSceneNodes = false;
  bool paused = false;
  const std::vector<std::function<void()>>* extraDrawing = nullptr;
};
void DbgRenderView(const TDbgView& view);

// The line the camera log writes for a position.
std::string CameraPositionLine(float x, float y, float z);
