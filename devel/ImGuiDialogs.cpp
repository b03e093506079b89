/*
 * Shows the tools' modal dialogs with ImGui over a still copy of the last rendered picture, plus a
 * yes/no/cancel question that can fall back to an SDL message box. RunModal runs its own event,
 * draw and swap loop until the body reports it is finished or the program is asked to quit.
 * InputQuery, MessageYesNo, OpenFile and ChooseColour each pass a body that draws one centred
 * window and closes it on a button. TImGuiDrawState saves the GL state around that loop and sets
 * what ImGui's fixed-function drawing needs. Start creates the ImGui context lazily, and the
 * destructor frees it only when Start made it.
 */
#include "devel/ImGuiDialogs.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "core/Console.h"
#include "devel/FileBrowser.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "platform/MessageBox.h"

// Null when no dialogs are installed or they do not implement IToolDialogs.
IToolDialogs* ToolDialogs() { return dynamic_cast<IToolDialogs*>(Dialogs()); }

int AskYesNoCancel(const std::string& caption, const std::string& question) {
  if (IToolDialogs* dialogs = ToolDialogs()) return dialogs->MessageYesNo(caption, question, true);
  // With no display nobody can answer, so the answer is cancel and callers keep what they have.
  if (IsHeadless() || !SDL_WasInit(SDL_INIT_VIDEO)) {
    ConsoleLog("Tools", question + ": nobody to ask, cancelled");
    return -1;
  }
  // Each button's id is the returned answer: 1 yes, 0 no, -1 cancel. Enter picks Yes and Esc picks
  // Cancel.
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {0, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, -1, "Cancel"},
  };
  const SDL_MessageBoxData data{SDL_MESSAGEBOX_WARNING, MessageBoxOwner(), caption.c_str(), question.c_str(), 3,
                                buttons, nullptr};
  int answer = -1;
  // A box that cannot be shown counts as cancel.
  if (SDL_ShowMessageBox(&data, &answer) != 0) return -1;
  return answer;
}

namespace {

// A window in the middle of the screen, sized to what it holds.
void BeginCentered(const std::string& caption) {
  const ImGuiIO& io = ImGui::GetIO();
  // The pivot of 0.5, 0.5 puts the window's centre on the display's centre, every frame.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::Begin(caption.c_str(), nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
}

// A row of buttons: the index of the one clicked; Esc means the last; -1 while none.
int ButtonRow(std::initializer_list<const char*> labels) {
  int clicked = -1, index = 0;
  for (const char* label : labels) {
    if (index > 0) ImGui::SameLine();
    if (ImGui::Button(label)) clicked = index;
    ++index;
  }
  // Esc overrides a click in the same frame; with {"OK", "Cancel"} it gives 1, which means cancel.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) clicked = index - 1;
  return clicked;
}

// "OK" and "Cancel": true once either is clicked, with ok saying which.
bool OkCancel(bool& ok) {
  const int button = ButtonRow({"OK", "Cancel"});
  // ok is written only on a press, so it keeps its value while the dialog waits.
  if (button >= 0) ok = button == 0;
  return button >= 0;
}

}  // namespace

TImGuiDrawState::TImGuiDrawState() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  GLint value = 0;
  // The attribute stacks hold neither the program nor the buffer bindings, so those three are
  // saved by hand and restored in the destructor.
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  program_ = value;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
  arrayBuffer_ = value;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
  elementBuffer_ = value;
  // The OpenGL2 backend draws from client-side arrays with fixed function; a bound buffer would
  // make GL read its pointers as offsets.
  glUseProgram(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  if (epoxy_has_gl_extension("GL_ARB_vertex_program")) glDisable(GL_VERTEX_PROGRAM_ARB);
  if (epoxy_has_gl_extension("GL_ARB_fragment_program")) glDisable(GL_FRAGMENT_PROGRAM_ARB);
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  // Counting down leaves unit 0 active at the end, which is the unit whose texture matrix is reset
  // below.
  for (GLint unit = units - 1; unit >= 0; --unit) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
  }
  glClientActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_FOG);
  glDisable(GL_ALPHA_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

TImGuiDrawState::~TImGuiDrawState() {
  // Undone in the reverse order of the constructor.
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer_));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementBuffer_));
  glUseProgram(GLuint(program_));
  glPopClientAttrib();
  glPopAttrib();
}

TImGuiDialogs::TImGuiDialogs(SDL_Window* window, ImGuiContext* context) : window_(window), context_(context) {}

TImGuiDialogs::~TImGuiDialogs() {
  // The picture texture is freed whether or not this object owns the context.
  if (behindTexture_) {
    const GLuint texture = behindTexture_;
    glDeleteTextures(1, &texture);
  }
  // A context passed in belongs to the caller.
  if (!context_ || !ownsContext_) return;
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

void TImGuiDialogs::Start() {
  if (context_) return;
  context_ = ImGui::CreateContext();
  ownsContext_ = true;
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().IniFilename = nullptr;  // no layout file next to the program
  ImGui::StyleColorsDark();
  // Needs the window's GL context to be current.
  ImGui_ImplSDL2_InitForOpenGL(window_, SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL2_Init();
}

void TImGuiDialogs::KeepBehind() {
  // Cleared first, so a failed capture never shows an older picture.
  hasBehind_ = false;
  int width = 0, height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
  if (!drawBehind || width <= 0 || height <= 0) return;
  try {
    drawBehind();
  } catch (const std::exception& error) {
    ConsoleLog("Dialogs", std::string("The picture behind the dialog: ") + error.what());
    return;
  }
  // The pushed texture bit brings back the caller's texture binding.
  glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
  if (!behindTexture_) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    behindTexture_ = texture;
  }
  glBindTexture(GL_TEXTURE_2D, behindTexture_);
  // One level: a texture that waits for mipmaps draws nothing.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glReadBuffer(GL_BACK);
  // Copies the whole drawable, sized anew on each capture, into level 0.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 0, 0, width, height, 0);
  glPopAttrib();
  hasBehind_ = true;
}

bool TImGuiDialogs::RunModal(const std::string& what, const std::function<bool(int frame)>& body) {
  // With an onFrame hook the loop runs even when headless.
  if (!onFrame && IsHeadless()) {
    ConsoleLog("Dialogs", what + ": nobody to ask, cancelled");
    return false;
  }
  // A nested request counts as not answered.
  if (asking_) return false;  // one dialog at a time
  Start();
  // Drawn before the dialog counts as up: the tool windows are part of the picture.
  KeepBehind();
  ImGui::SetCurrentContext(context_);
  {
    // Keys and buttons released while no dialog was up never reached ImGui: start clean, or
    // an Enter still "held" from the last answer would not answer this one.
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
    std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
    io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    io.ClearInputCharacters();
  }
  bool finished = false, quit = false;
  ++questions_;
  {
    // Whatever the body does, the dialog is over when this block is left.
    struct TAsking {
      bool& asking;
      explicit TAsking(bool& a) : asking(a) { asking = true; }
      ~TAsking() { asking = false; }
    } asking(asking_);
    // The scene may have left any GL state.
    TImGuiDrawState state;
    for (int frame = 0; !finished; ++frame) {
      if (onFrame) onFrame(frame);
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT) quit = true;
      }
      // Quitting leaves without finishing, so the call returns false and callers treat it as
      // refused.
      if (quit) break;
      ImGui_ImplOpenGL2_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      if (hasBehind_) {
        // GL rows run upwards: the picture's top is the texture's last row.
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImDrawList* behind = ImGui::GetBackgroundDrawList();
        behind->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(behindTexture_)), ImVec2(0, 0), display,
                         ImVec2(0, 1), ImVec2(1, 0));
        // Darkens the picture with black at 60 of 255 alpha, so the dialog stands out.
        behind->AddRectFilled(ImVec2(0, 0), display, IM_COL32(0, 0, 0, 60));
      }
      finished = body(frame);
      ImGui::Render();
      int width = 0, height = 0;
      SDL_GL_GetDrawableSize(window_, &width, &height);
      // Set each frame, so a resized window is filled.
      glViewport(0, 0, width, height);
      glDisable(GL_SCISSOR_TEST);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
      if (onDrawn) onDrawn(frame);
      SDL_GL_SwapWindow(window_);
    }
  }
  // The program was asked to end while the dialog was up: the main loop must see it too.
  if (quit) {
    // The loop consumed the quit event; it is posted again for the main loop.
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }
  // Key releases went to the dialog: nothing may stay held in the input manager.
  if (Root()) {
    TInputMessage release;
    release.kind = TInputMessageKind::FocusLost;
    Root()->InputManager().ProcessInput(release);
  }
  return finished;
}

bool TImGuiDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  std::array<char, 256> text{};
  // Copies at most 255 characters and keeps the final zero, so a 300-character value comes back as
  // its first 255.
  std::copy_n(value.begin(), std::min(value.size(), text.size() - 1), text.begin());
  bool ok = false;
  const bool answered = RunModal(caption + prompt, [&](int frame) {
    bool finished = false;
    BeginCentered(caption);
    ImGui::TextUnformatted(prompt.c_str());
    if (frame == 0) ImGui::SetKeyboardFocusHere();
    // Enter in the field accepts without pressing OK.
    if (ImGui::InputText("##answer", text.data(), text.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll))
      ok = finished = true;
    else if (OkCancel(ok))
      finished = true;
    ImGui::End();
    return finished;
  });
  // value changes only on OK.
  if (answered && ok) value = text.data();
  return answered && ok;
}

int TImGuiDialogs::MessageYesNo(const std::string& caption, const std::string& text, bool withCancel) {
  // The refusal is also the answer when the dialog is not answered (quit, headless, nested):
  // cancel when one is offered, else no.
  const int refused = withCancel ? -1 : 0;
  int answer = refused;
  const bool answered = RunModal(caption + " " + text, [&](int) {
    BeginCentered(caption);
    ImGui::TextUnformatted(text.c_str());
    ImGui::Spacing();
    int button = withCancel ? ButtonRow({"Yes", "No", "Cancel"}) : ButtonRow({"Yes", "No"});
    // Checked after ButtonRow, so Enter wins over Esc in the same frame.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) button = 0;
    ImGui::End();
    if (button < 0) return false;
    // Button 0 maps to 1, button 1 to 0 and button 2 to -1.
    answer = button == 0 ? 1 : button == 1 ? 0 : -1;
    return true;
  });
  return answered ? answer : refused;
}

bool TImGuiDialogs::OpenFile(const std::string& caption, std::string& file) {
  TFileBrowser browser(file);
  bool ok = false;
  const bool answered = RunModal(caption, [&](int) {
    bool finished = false;
    BeginCentered(caption);
    ImGui::TextUnformatted(browser.Folder().c_str());
    if (ImGui::BeginListBox("##files", ImVec2(420, 260))) {
      for (int i = 0; i < int(browser.Entries().size()); ++i) {
        const TFileBrowser::TEntry& entry = browser.Entries()[size_t(i)];
        // The index keeps entries with equal labels apart in ImGui's IDs.
        ImGui::PushID(i);
        const std::string label = entry.folder ? "[" + entry.name + "]" : entry.name;
        if (ImGui::Selectable(label.c_str(), i == browser.Selected(), ImGuiSelectableFlags_AllowDoubleClick)) {
          browser.Select(i);
          // Double-clicking a folder enters it and the dialog stays up, since Open returns false;
          // double-clicking a file finishes with ok.
          if (ImGui::IsMouseDoubleClicked(0)) ok = finished = browser.Open(i);
        }
        ImGui::PopID();
      }
      ImGui::EndListBox();
    }
    const int button = ButtonRow({"Open", "Cancel"});
    // Open with nothing selected does nothing.
    if (button == 0 && browser.Selected() >= 0) ok = finished = browser.Open(browser.Selected());
    if (button == 1) {
      ok = false;
      finished = true;
    }
    ImGui::End();
    return finished;
  });
  if (answered && ok) file = browser.Chosen();
  return answered && ok;
}

bool TImGuiDialogs::ChooseColour(const std::string& caption, float rgb[3]) {
  // The picker edits a copy; rgb changes only on OK.
  float colour[3] = {rgb[0], rgb[1], rgb[2]};
  bool ok = false;
  const bool answered = RunModal(caption, [&](int) {
    BeginCentered(caption);
    ImGui::ColorPicker3("##colour", colour, ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_InputRGB);
    const bool finished = OkCancel(ok);
    ImGui::End();
    return finished;
  });
  if (!answered || !ok) return false;
  std::copy_n(colour, 3, rgb);
  return true;
}
