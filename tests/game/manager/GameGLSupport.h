#pragma once
// The whole game on the shipped data as the program starts it (GameProgramTest) in a small
// window, with the helpers the game-manager tests share: waiting for a session and keys.
// Start() is false without a GL display.
#include <gtest/gtest.h>

#include "engine/input/InputManager.h"
#include "tests/support/GameProgramTest.h"

class GameGLTest : public GameProgramTest {
protected:
  static constexpr int kWidth = 320, kHeight = 240;
  void WindowSize(int& width, int& height) override { width = kWidth, height = kHeight; }

  // Frames (not drawn) until the running session is a T.
  template <class T>
  T* WaitFor(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (auto* s = dynamic_cast<T*>(manager_->Session())) return s;
      Steps(1);
    }
    return dynamic_cast<T*>(manager_->Session());
  }
  void Key(int key, bool down) {
    TInputMessage message;
    message.kind = down ? TInputMessageKind::KeyDown : TInputMessageKind::KeyUp;
    message.code = key;
    root_->InputManager().ProcessInput(message);
  }
};
