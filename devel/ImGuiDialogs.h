#pragma once
// The tools' dialogs: a modal ImGui window drawn on the render window until the user answers.
// While it is up the engine's frames stop; the key releases it swallows are made good by
// releasing every key in the input manager afterwards. Without a user (ENGINE_HEADLESS=1) every
// question is cancelled with a line in the log, so nothing waits.
//
// The ImGui context is made on the first question, on the window's current GL context.
#include <functional>
#include <string>

#include "devel/ToolInput.h"
#include "engine/DevelAdditions.h"

struct SDL_Window;
struct ImGuiContext;

class TImGuiDialogs : public IDialogs, public IToolInput {
public:
  explicit TImGuiDialogs(SDL_Window* window);
  ~TImGuiDialogs() override;
  TImGuiDialogs(const TImGuiDialogs&) = delete;
  TImGuiDialogs& operator=(const TImGuiDialogs&) = delete;

  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  // A dialog has the keyboard and the mouse while it is up.
  bool WantsKeyboard() const override { return asking_; }
  bool WantsMouse() const override { return asking_; }

  // Called before each frame of a dialog with its number (tests feed events here); when set,
  // the dialog runs even without a user.
  std::function<void(int frame)> onFrame;
  // Called after each frame is drawn, before it is shown.
  std::function<void(int frame)> onDrawn;

private:
  void Start();
  SDL_Window* window_;
  ImGuiContext* context_ = nullptr;
  bool asking_ = false;
};
