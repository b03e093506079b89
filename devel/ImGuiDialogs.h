#pragma once
// The tools' dialogs: a modal ImGui window drawn on the render window until the user answers.
// While it is up the engine's frames stop, and the frame the tool showed when the dialog
// started stays behind it (drawBehind), so the user sees what the question is about; the key
// releases it swallows are made good by releasing every key in the input manager afterwards.
// Without a user (ENGINE_HEADLESS=1) every question is cancelled with a line in the log, so
// nothing waits.
//
// The ImGui context is the tools' ImGui layer's when one is given (a dialog must then be asked
// outside the layer's frame: see TImGuiLayer::Post); otherwise the dialogs make their own on
// the first question, on the window's current GL context.
#include <functional>
#include <string>

#include "devel/ToolInput.h"
#include "engine/DevelAdditions.h"

struct SDL_Window;
struct ImGuiContext;

// The GL state ImGui's fixed-function drawing needs, for the life of the guard: the scene's
// drawing leaves programs, buffers, fog and extra texture units as it likes, and everything is
// put back afterwards. Needs a current context.
class TImGuiDrawState {
public:
  TImGuiDrawState();
  ~TImGuiDrawState();
  TImGuiDrawState(const TImGuiDrawState&) = delete;
  TImGuiDrawState& operator=(const TImGuiDrawState&) = delete;

private:
  int program_ = 0, arrayBuffer_ = 0, elementBuffer_ = 0;
};

// The tools' questions beyond the engine's text question.
class IToolDialogs : public IDialogs {
public:
  // 1 yes, 0 no, -1 cancel (only withCancel offers it; closing the dialog answers no or cancel).
  virtual int MessageYesNo(const std::string& caption, const std::string& text, bool withCancel) = 0;
  // A file to open, starting at file's folder; true with the chosen file's full path.
  virtual bool OpenFile(const std::string& caption, std::string& file) = 0;
  // An RGB colour of 0..1 parts; true with the chosen colour.
  virtual bool ChooseColour(const std::string& caption, float rgb[3]) = 0;
  // Runs body once per frame of a modal dialog until it returns true (answered); false when
  // nobody can answer (headless) or the program is asked to end. `what` names it in the log.
  virtual bool RunModal(const std::string& what, const std::function<bool(int frame)>& body) = 0;
};

// The installed dialogs when they are the tools' own, else null (tests install scripted ones).
IToolDialogs* ToolDialogs();
// Yes (1), no (0) or cancel (-1) through the tools' dialogs, else a message box; with nobody
// to ask (headless) the answer is cancel, so nothing is lost.
int AskYesNoCancel(const std::string& caption, const std::string& question);

class TImGuiDialogs : public IToolDialogs, public IToolInput {
public:
  // context: the ImGui layer's, with its backends set up; null: the dialogs make their own.
  explicit TImGuiDialogs(SDL_Window* window, ImGuiContext* context = nullptr);
  ~TImGuiDialogs() override;
  TImGuiDialogs(const TImGuiDialogs&) = delete;
  TImGuiDialogs& operator=(const TImGuiDialogs&) = delete;

  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  int MessageYesNo(const std::string& caption, const std::string& text, bool withCancel) override;
  bool OpenFile(const std::string& caption, std::string& file) override;
  bool ChooseColour(const std::string& caption, float rgb[3]) override;
  bool RunModal(const std::string& what, const std::function<bool(int frame)>& body) override;

  // A dialog has the keyboard and the mouse while it is up.
  bool WantsKeyboard() const override { return asking_; }
  bool WantsMouse() const override { return asking_; }
  bool Asking() const { return asking_; }
  // How many dialogs have been up so far.
  int Questions() const { return questions_; }

  // Called before each frame of a dialog with its number (tests feed events here); when set,
  // the dialog runs even without a user.
  std::function<void(int frame)> onFrame;
  // Called after each frame is drawn, before it is shown.
  std::function<void(int frame)> onDrawn;
  // Draws into the back buffer what a dialog stands over (the tool's frame as it is now); run
  // once as each dialog starts, and that picture is kept, a little dimmed, behind the dialog.
  // Unset, or when it fails: a black background.
  std::function<void()> drawBehind;

private:
  void Start();
  // Runs drawBehind and keeps its picture in behindTexture_.
  void KeepBehind();
  unsigned behindTexture_ = 0;
  bool hasBehind_ = false;
  SDL_Window* window_;
  ImGuiContext* context_ = nullptr;
  bool ownsContext_ = false;
  bool asking_ = false;
  int questions_ = 0;
};
