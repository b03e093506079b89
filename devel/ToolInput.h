#pragma once
// Whether a tool window (the ImGui dialogs and panels drawn over the render window) wants the
// keyboard or the mouse now. While one does, the editor session ignores them, so typing into a
// tool's field never flies the camera, switches the gizmo or quits.
class IToolInput {
public:
  virtual bool WantsKeyboard() const = 0;
  virtual bool WantsMouse() const = 0;

protected:
  ~IToolInput() = default;
};

// The installed tool windows (not owned), or null: then nobody wants anything.
IToolInput* ToolInput();
void SetToolInput(IToolInput* input);
inline bool ToolWantsKeyboard() { return ToolInput() && ToolInput()->WantsKeyboard(); }
inline bool ToolWantsMouse() { return ToolInput() && ToolInput()->WantsMouse(); }
