#pragma once
// A tool window drawn with ImGui on the tools' render window, and the host that draws the
// registered ones once per frame. The host is the tools' ImGui layer; without one (tests, the
// game) nothing is drawn and registering does nothing.
#include <string>

class IToolWindow {
public:
  virtual ~IToolWindow() = default;
  // The ImGui window title; also its identity.
  virtual std::string Title() const = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  // Draws the window; called inside an ImGui frame only while visible.
  virtual void Draw() = 0;
};

class IToolWindowHost {
public:
  virtual ~IToolWindowHost() = default;
  virtual void AddToolWindow(IToolWindow* window) = 0;
  virtual void RemoveToolWindow(IToolWindow* window) = 0;
};

// The running host, or null. The layer installs itself when made and removes itself when freed.
IToolWindowHost* ToolWindowHost();
void SetToolWindowHost(IToolWindowHost* host);
