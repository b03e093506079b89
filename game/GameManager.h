#pragma once
// The game's run manager: it keeps what lives between sessions (the root scene node, the game
// scene, the game state, the race events, the profiles) and exactly one running session.
//
// A change of what is played is a session switch: a request stores the next session's
// parameters, the curtain closes while the old session keeps running, and the switch itself
// runs as the engine's deferred load behind the closed curtain:
//   1. end the running session; 2. state := switching; 3. create the session by request class;
//   4. start it; 5. its camera becomes the engine's; 6. state := running; 7. open the curtain.
// A session that fails to load or start is logged, the engine's load state is reset and the
// manager goes back to the home dock; when the home dock itself fails the program ends with
// exit code 1, through its normal end (the message loop stops, the devices are left as on any
// exit).
//
// The root, the curtain, the venue preparation and the session factory are reached through
// hooks, so the switch logic runs without a window in tests. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/RunManager.h"
#include "engine/input/InterfaceDef.h"
#include "engine/math/Matrix.h"
#include "game/Profiles.h"
#include "game/race/SessionParams.h"

class TEventManager;
class TGameLibrary;
class TGameScene;
class TGameSession;
class TGameState;
class TInterfaceManager;
class TScene;
class TIniFile;
class TRace;

// Input ids of the game's buttons and events.
namespace GameInput {
constexpr int kThrottle = 1, kBrake = 2, kLeft = 3, kRight = 4;
constexpr int kRescue = 5, kTurbo = 6, kEscape = 10, kEnter = 11;
constexpr int kMenuUp = 12, kMenuDown = 13, kMenuRight = 14, kMenuLeft = 15;
constexpr int kNeverFires = 2;
}  // namespace GameInput

// The game's key table.
class TGameInterfaceDef : public TInterfaceDef {
public:
  using TInterfaceDef::TInterfaceDef;
  void Define() override;
};

class THomeSessionParams : public TGameSessionParams {
public:
  enum : uint8_t { MenuNone = 0, MenuMain = 1, MenuRide = 2, MenuRace = 3 };
  explicit THomeSessionParams(uint8_t menu = MenuNone) : menu(menu) {}
  uint8_t menu;
};

class TRideSessionParams : public TGameSessionParams {
public:
  TRideSessionParams(const TMat4& start, uint8_t dayTime) : startMatrix(start), dayTime(dayTime) {}
  TMat4 startMatrix;
  uint8_t dayTime;  // 1..3
};

// Only for completeness: no request of this class is made by the game.
class TTrialSessionParams : public TGameSessionParams {};

// "Time" followed by the day-time number.
std::string DayTimeName(int number);

// The lap count of the test switch BRISALUNE_TEST_SELF_RACE (races drive themselves over that
// many laps): a whole number 1..99, else 0 (no text, or not such a number).
int SelfRaceLaps(const char* text);

// The fade curtain the switch waits on. State 0 open, 1 closing, 2 closed, 3 opening.
class IGameCurtain {
public:
  enum : int { Open = 0, Closing = 1, Closed = 2, Opening = 3 };
  virtual ~IGameCurtain() = default;
  virtual void CloseCurtain(bool hideWait) = 0;
  virtual void OpenCurtain() = 0;
  virtual int CurtainState() const = 0;
  virtual void Update(double dt) = 0;
};

// A plain timed curtain: 0.4 s to close, 0.55 s to open. It draws nothing itself; the opacity
// is there for whoever draws it.
class TFadeCurtain : public IGameCurtain {
public:
  static constexpr double kCloseSeconds = 0.4;
  static constexpr double kOpenSeconds = 0.55;
  void CloseCurtain(bool hideWait) override;
  void OpenCurtain() override;
  int CurtainState() const override { return state_; }
  void Update(double dt) override;
  double Opacity() const { return opacity_; }

private:
  int state_ = Open;
  double opacity_ = 0.0;
};

class TGameManager : public IRunManager {
public:
  enum : uint8_t { StateNone = 0, StateSwitching = 1, StateRunning = 3 };

  // What the manager calls outside itself; the defaults reach the root and the engine.
  struct THooks {
    std::function<void()> startLoading;
    std::function<void()> terminate;
    std::function<void(int code)> fail;  // the home dock failed: end the program
    std::function<void(const std::string&)> showError;
    // Tells the player something that does not stop the game (a damaged profile set aside).
    std::function<void(const std::string&)> showWarning;
    // Prepares the venue for a request (load or change the day time, select the game scene).
    std::function<void(TGameManager&, TGameSessionParams&)> prepareVenue;
    // Creates the session for a request; it takes the request over.
    std::function<std::unique_ptr<TGameSession>(TGameManager&, std::unique_ptr<TGameSessionParams>)> createSession;
    // The venue, made in Initialize on the root node; null: none.
    std::function<std::unique_ptr<TGameScene>(TScene& root)> createGameScene;
    // True once the program was asked to end (a signal that came while a box was shown);
    // null: never.
    std::function<bool()> quitRequested;
    // With GL, a missing "UI.xml" only leaves the game without menus (tests that run bare);
    // the game's own hooks make it stop the start.
    bool interfaceOptional = true;
  };

  // The default construction: default search paths, the game state from "Game.ini", the prop
  // library from "GameLibrary.xml".
  TGameManager();
  // Tests: their own hooks, and no game state, library or game scene unless they set them.
  explicit TGameManager(THooks hooks, std::unique_ptr<TGameState> state = nullptr);
  ~TGameManager() override;
  TGameManager(const TGameManager&) = delete;
  TGameManager& operator=(const TGameManager&) = delete;

  void Initialize() override;
  // The start was ended before Initialize: the profile is loaded and settled as at a quit.
  void StartEnded() override;
  void Update(double dt) override;
  void UpdateInterface(double dt) override;
  void Load() override;

  // Writes the cup of the game state into the selected player's profile and the profile to its
  // file (a document without players gets one). False, with the error logged and shown, when it
  // could not be written; false without a profiles file to write, and false, writing nothing,
  // when the document has players and none was selected (the game ended before it started).
  bool SaveProfile();
  // The game ends: the profile is written (as by Quitting), then the program terminates.
  void EndGame();
  // The program ends (the menu's EXIT, a signal, the window's close button): the profile is
  // written, as at every clean exit, once however often it is called.
  void Quitting();

  void RequestHome(uint8_t menu);
  void RequestRide(const TMat4& startMatrix, uint8_t dayTime);
  void RequestRace(TRace& race);
  void Request(std::unique_ptr<TGameSessionParams> params);
  void EndSession();

  uint8_t State() const { return state_; }
  TGameSession* Session() const { return session_.get(); }
  TGameSessionParams* PendingRequest() const { return pending_.get(); }
  TScene* RootNode() const { return rootNode_; }
  TGameScene* GameScene() const { return gameScene_.get(); }
  void SetGameScene(std::unique_ptr<TGameScene> scene);
  TGameState* GameState() const { return gameState_.get(); }
  TEventManager* Events() const { return events_.get(); }
  TProfiles& Profiles() { return profiles_; }
  IGameCurtain& Curtain() const { return *curtain_; }
  void SetCurtain(std::unique_ptr<IGameCurtain> curtain);
  // The game's GUI when it has one (it is then the curtain), else null.
  TInterfaceManager* Interface() const { return interface_; }
  THooks& Hooks() { return hooks_; }

  // The default venue preparation and session factory.
  static void PrepareVenue(TGameManager& manager, TGameSessionParams& params);
  static std::unique_ptr<TGameSession> CreateSession(TGameManager& manager,
                                                     std::unique_ptr<TGameSessionParams> params);

private:
  void InitializeInterface();
  // [General] Profiles of the settings, with the player told of a damaged file.
  void LoadProfile();
  // The profiles have players and none was selected: the game ended before it started.
  bool NoPlayerChosen() const;
  void AskSwitch();
  void Switch();

  THooks hooks_;
  uint8_t state_ = StateNone;
  std::unique_ptr<TGameSession> session_;
  std::unique_ptr<TScene> ownedRoot_;  // until the engine takes it
  TScene* rootNode_ = nullptr;
  std::unique_ptr<TGameScene> gameScene_;
  std::unique_ptr<TEventManager> events_;
  std::unique_ptr<TGameState> gameState_;
  TProfiles profiles_;
  std::unique_ptr<IGameCurtain> curtain_;
  TInterfaceManager* interface_ = nullptr;  // the curtain, when it is the GUI
  std::unique_ptr<TGameSessionParams> pending_;
  std::unique_ptr<TGameLibrary> library_;
  bool loadLibrary_ = false;
  bool quit_ = false;  // Quitting ran
  int quitHandler_ = 0;  // the application's event handler that calls Quitting; 0: none
};

// The game manager of the running game, or null.
TGameManager* GameManager();
