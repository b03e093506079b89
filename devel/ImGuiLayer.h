#pragma once
// The tools' ImGui layer on the render window: one ImGui context for the tool windows and the
// modal dialogs; one ImGui frame per rendered frame, drawn over the scene and the engine's GUI
// (the engine's overlay slot, so before the swap); and the window events shared between ImGui
// and the engine: ImGui sees every event first, and what it wants does not reach the engine.
// A click belongs to a tool window when it lands on one (judged at the click's own position);
// Esc closes an open pop-up list before it reaches the tool. No tool window's title bar leaves
// the display.
//
// A window's handler that asks a modal question must not run inside the layer's frame (the
// dialog draws frames of its own on the same context): it is posted and runs at the next
// RunPosted, which the devel manager calls from the logic step, before the frame is drawn.
//
// Lifecycle: made once the render window exists, with its GL context current; freed before the
// window. It is the tool-window host (ToolWindow.h) while it lives. Main thread only.
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "devel/ToolInput.h"
#include "devel/ToolWindow.h"
#include "engine/Engine.h"

union SDL_Event;
struct SDL_Window;
struct ImGuiContext;
class TImGuiDialogs;

// Which window events the engine's input gets besides ImGui. A press goes to the engine unless
// ImGui wants that device now; a release goes where its press went, so neither side keeps a key
// or button held that the other let go. Everything else (window, focus, quit) goes to both.
class TInputRouter {
public:
  bool Forward(const SDL_Event& event, bool imguiWantsMouse, bool imguiWantsKeyboard);
  // Forgets what is held (focus lost).
  void Clear();
  // Whether a mouse button pressed into the engine, or one pressed into ImGui, is still held.
  bool EngineHoldsMouse() const { return !buttons_.empty(); }
  bool ImGuiHoldsMouse() const { return !imguiButtons_.empty(); }

private:
  std::set<int> keys_;          // scancodes pressed into the engine
  std::set<int> buttons_;       // mouse buttons pressed into the engine
  std::set<int> imguiButtons_;  // mouse buttons pressed into ImGui only
};

// Whether a point of the display (window coordinates) lies on a tool window that ImGui drew in
// its last frame, the border where a window is resized included.
bool ToolWindowAt(const ImGuiContext& context, float x, float y);
// Moves every tool window whose title bar has left the display back inside it, so that it can
// always be grabbed again. At the start of a frame (after NewFrame, where a dragged window
// takes its new place), before the windows are drawn.
void KeepTitleBarsInView();

class TImGuiLayer : public IToolWindowHost, public IToolInput, public IEngineOverlay {
public:
  explicit TImGuiLayer(SDL_Window* window);
  ~TImGuiLayer() override;
  TImGuiLayer(const TImGuiLayer&) = delete;
  TImGuiLayer& operator=(const TImGuiLayer&) = delete;

  ImGuiContext* Context() const { return context_; }
  // The modal dialogs, on this layer's context.
  TImGuiDialogs& Dialogs() const { return *dialogs_; }

  // One window event: ImGui first; true when the engine's input gets it too.
  bool Route(const SDL_Event& event);

  // The frame pass: every visible tool window, in the order they were added. Nothing while a
  // modal dialog is up (it draws its own frames).
  void Render() override;

  // Runs action outside any ImGui frame: at the next RunPosted.
  void Post(std::function<void()> action);
  // Runs the posted actions in order; an action posted meanwhile waits for the next call.
  // Returns whether any ran.
  bool RunPosted();

  void AddToolWindow(IToolWindow* window) override;
  void RemoveToolWindow(IToolWindow* window) override;
  const std::vector<IToolWindow*>& Windows() const { return windows_; }

  // ImGui wants the keyboard (a field has focus) or a modal dialog is up.
  bool WantsKeyboard() const override;
  // Decided from the pointer as the latest window event left it, not from ImGui's last frame
  // (a motion and a click may arrive together): a dialog is up, a pop-up list is open, the
  // pointer is over a tool window, or a button pressed on one is still held; never while a
  // button pressed on the scene is held (the scene's drag goes on over a window).
  bool WantsMouse() const override;

  // Called in each frame after the platform backend's new frame and before ImGui's (tests set
  // the mouse here).
  std::function<void()> onNewFrame;

private:
  SDL_Window* window_;
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<TImGuiDialogs> dialogs_;
  std::vector<IToolWindow*> windows_;
  std::vector<std::function<void()>> posted_;
  TInputRouter router_;
  bool inFrame_ = false;
  // The pointer as the latest frame or the motion or button event after it put it (window
  // coordinates).
  bool hasPointer_ = false;
  float pointerX_ = 0, pointerY_ = 0;
  // Esc closed the open pop-ups; ImGui closes them in its next frame.
  bool closePopups_ = false;
  // The frame drawn as the picture behind a dialog: it takes no input.
  bool still_ = false;
};

// The running layer, or null (tests, the game).
TImGuiLayer* ImGuiLayer();
