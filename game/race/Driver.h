#pragma once
// Drivers decide what a player's craft does, once per physics step: the keyboard for the
// human (THumanDriver), the course follower for a computer racer (TAIRacer, AIRacer.h). A
// driver acts through its player's driving model (Player.h).
#include <memory>

class TInputButton;
class TInputManager;
class TPlayer;

class TDriver {
public:
  explicit TDriver(TPlayer& Player) : player_(Player) {}
  virtual ~TDriver() = default;
  TDriver(const TDriver&) = delete;
  TDriver& operator=(const TDriver&) = delete;

  virtual void Drive(float dt) = 0;
  TPlayer& Player() const { return player_; }

private:
  TPlayer& player_;
};

// The keyboard driver. The buttons are looked up once, when the driver is made, in the
// player's input manager: throttle, left and right (the game binds them to the arrow keys).
// A button the program did not define never counts as pressed.
class THumanDriver : public TDriver {
public:
  static constexpr int kThrottleButton = 1;
  static constexpr int kLeftButton = 3;
  static constexpr int kRightButton = 4;

  explicit THumanDriver(TPlayer& Player);
  // Polls the buttons: throttle accelerates, else the craft coasts; then right, then left
  // (both held: both apply).
  void Drive(float dt) override;

private:
  TInputButton* throttle_ = nullptr;
  TInputButton* left_ = nullptr;
  TInputButton* right_ = nullptr;
};

// Class references: what TPlayer::SetDriverClasses makes its driver and driving model with.
using TDriverClass = std::unique_ptr<TDriver> (*)(TPlayer& Player);
template <class T>
std::unique_ptr<TDriver> DriverClass(TPlayer& Player) {
  return std::make_unique<T>(Player);
}
