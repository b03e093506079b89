#pragma once
// Mappers turn input messages into button states and event firings.
#include "engine/input/InputMessage.h"

class TInputManager;

class TInputMapper {
public:
  explicit TInputMapper(TInputManager& manager) : manager_(manager) {}
  virtual ~TInputMapper() = default;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  TInputManager& Manager() const { return manager_; }

  virtual void MapMessage(const TInputMessage& message) = 0;

private:
  TInputManager& manager_;
  bool enabled_ = true;
};

// Key messages to key buttons: every key button on the message's key, in the order the
// buttons were added, changes state and fires its events. Presses with Alt held (without
// Ctrl) are ignored; a release with Alt held, or the loss of the keyboard focus, releases
// the buttons that are pressed.
class TKeyboardMapper : public TInputMapper {
public:
  using TInputMapper::TInputMapper;
  void MapMessage(const TInputMessage& message) override;
};
