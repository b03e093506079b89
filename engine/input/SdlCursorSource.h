#pragma once
// The mouse reader's cursor source on an SDL window (the main window).
#include "engine/input/MouseReader.h"

struct SDL_Window;

class TSdlCursorSource : public ICursorSource {
public:
  explicit TSdlCursorSource(SDL_Window* window) : window_(window) {}

  bool IsForeground() override;
  void GetCursorPos(int& x, int& y) override;
  void SetCursorPos(int x, int y) override;
  void GetClientOrigin(int& x, int& y) override;
  bool IsButtonDown(int code) override;

private:
  // Whether the pointer is over the window (SDL's mouse focus).
  bool PointerOver() const;
  SDL_Window* window_;
};
