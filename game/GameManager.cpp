#include "game/GameManager.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/Engine.h"
#include "engine/Root.h"
#include "engine/input/InputManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SceneNode.h"
#include "game/race/AIRacer.h"
#include "game/race/Cup.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameScene.h"
#include "game/GameSession.h"
#include "game/GameState.h"
#include "game/interface/InterfaceManager.h"
#include "game/race/RaceSession.h"
#include "game/race/RaceEvents.h"
#include "platform/Application.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"

namespace {
TGameManager* gGameManager = nullptr;

const char* SessionKind(const TGameSession& session) {
  if (dynamic_cast<const THomeSession*>(&session)) return "home";
  if (dynamic_cast<const TRideSession*>(&session)) return "ride";
  if (dynamic_cast<const TRaceSession*>(&session)) return "race";
  if (dynamic_cast<const TTrialSession*>(&session)) return "trial";
  if (dynamic_cast<const TDevSession*>(&session)) return "test";
  return "other";
}
}  // namespace

TGameManager* GameManager() { return gGameManager; }

std::string DayTimeName(int number) { return "Time" + std::to_string(number); }

void TGameInterfaceDef::Define() {
  using namespace GameInput;
  TInputManager& m = Manager();
  // Polled driving buttons.
  m.AddKeyButton(VK_LEFT, kLeft);
  m.AddKeyButton(VK_RIGHT, kRight);
  m.AddKeyButton(VK_UP, kThrottle);
  m.AddKeyButton(VK_DOWN, kBrake);
  // Events on key press, each on a key button of its own id: an arrow drives both a polled
  // steering button and a menu event.
  const struct {
    int id;
    int key;
  } events[] = {{kRescue, 'R'},      {kTurbo, VK_SPACE},     {kEscape, VK_ESCAPE},   {kEnter, VK_RETURN},
                {kMenuUp, VK_UP},    {kMenuDown, VK_DOWN},   {kMenuRight, VK_RIGHT}, {kMenuLeft, VK_LEFT}};
  for (const auto& e : events) m.AddKeyButton(e.key, e.id)->AddEvent(m.AddEvent(e.id, InputModePress));
  // Bound to no key: never fires.
  m.AddEvent(kNeverFires, InputModeBoth);
}

// ---- Curtain ----------------------------------------------------------------------------------

void TFadeCurtain::CloseCurtain(bool) {
  if (state_ == Closed) return;
  state_ = Closing;
}

void TFadeCurtain::OpenCurtain() { state_ = Opening; }

void TFadeCurtain::Update(double dt) {
  if (!std::isfinite(dt) || dt < 0) return;
  if (state_ == Closing) {
    opacity_ += dt / kCloseSeconds;
    if (opacity_ >= 1.0) {
      opacity_ = 1.0;
      state_ = Closed;
    }
  } else if (state_ == Opening) {
    opacity_ -= dt / kOpenSeconds;
    if (opacity_ <= 0.0) {
      opacity_ = 0.0;
      state_ = Open;
    }
  }
}

// ---- Manager ----------------------------------------------------------------------------------

int SelfRaceLaps(const char* text) {
  if (!text) return 0;
  int32_t laps = 0;
  if (TryStrToInt(text, laps) && laps >= 1 && laps <= 99) return laps;
  return 0;
}

namespace {
int SelfRaceLapsFromEnvironment() {
  const char* text = std::getenv("BRISALUNE_TEST_SELF_RACE");
  if (!text) return 0;
  const int laps = SelfRaceLaps(text);
  if (laps > 0)
    ConsoleLog("Warning", "Test switch BRISALUNE_TEST_SELF_RACE: races of " + std::to_string(laps) +
                              " laps drive themselves");
  else
    ConsoleLog("Warning", std::string("Test switch BRISALUNE_TEST_SELF_RACE=\"") + text +
                              "\" is not a lap count from 1 to 99: ignored");
  return laps;
}

TGameManager::THooks DefaultHooks() {
  TGameManager::THooks hooks;
  hooks.startLoading = [] {
    if (Root()) Root()->StartLoading();
  };
  hooks.terminate = [] {
    if (Root()) Root()->Terminate();
  };
  // The normal way out (the loop ends, the program's own exit), with the failure's exit code.
  hooks.fail = [](int code) {
    Application().SetExitCode(code);
    if (Root()) Root()->Terminate();
  };
  hooks.showError = [](const std::string& text) {
    ShowMessageBox(text, "Error", TMessageBoxKind::Error);
  };
  hooks.showWarning = [](const std::string& text) {
    ShowMessageBox(text, Application().Title(), TMessageBoxKind::Warning);
  };
  hooks.prepareVenue = &TGameManager::PrepareVenue;
  hooks.createSession = &TGameManager::CreateSession;
  // Test hook, off unless BRISALUNE_TEST_SELF_RACE holds a lap count (read once, as the manager is
  // made): every race session runs that many laps and the human's craft drives itself with the
  // computer racers' driver, so a process test can play a race from the menus without a player.
  // The cup's races keep their own laps, and such a race's result is not the player's: it never
  // enters the cup or the profile.
  if (const int laps = SelfRaceLapsFromEnvironment(); laps > 0)
    hooks.createSession = [laps](TGameManager& m, std::unique_ptr<TGameSessionParams> params) {
      auto session = TGameManager::CreateSession(m, std::move(params));
      if (auto* race = dynamic_cast<TRaceSession*>(session.get())) {
        race->SetHumanDriverClass(DriverClass<TAIRacer>);
        race->SetLaps(laps);
        race->SetKeepsResults(false);
      }
      return session;
    };
  hooks.createGameScene = [](TScene& root) { return std::make_unique<TGameScene>(&root, "Island_Scenery.xml"); };
  hooks.quitRequested = [] { return EndSignalledDuringBox() || (HasApplication() && Application().Terminated()); };
  hooks.interfaceOptional = false;
  return hooks;
}
}  // namespace

TGameManager::TGameManager(THooks hooks, std::unique_ptr<TGameState> state)
    : hooks_(std::move(hooks)), curtain_(std::make_unique<TFadeCurtain>()) {
  gGameManager = this;
  ownedRoot_ = std::make_unique<TScene>("Root");
  rootNode_ = ownedRoot_.get();
  events_ = std::make_unique<TEventManager>();
  gameState_ = std::move(state);
}

TGameManager::TGameManager() : TGameManager(DefaultHooks()) {
  if (FileServices()) {
    FileServices()->SetDefaultPaths();
    // The props of the library live with the generic scene data.
    FileServices()->AddScenePaths("generic");
  }
  gameState_ = std::make_unique<TGameState>(events_.get());
  loadLibrary_ = true;
  // A signal or the window's close button ends the loop with SDL_QUIT: the player's progress
  // is written then too, not only at the menu's EXIT.
  if (HasApplication())
    quitHandler_ = Application().AddEventHandler([this](const SDL_Event& event) {
      if (event.type == SDL_QUIT) Quitting();
    });
}

TGameManager::~TGameManager() {
  if (quitHandler_ && HasApplication()) Application().RemoveEventHandler(quitHandler_);
  // The display goes first (its arrows live in the game scene); then the session (its after-step handler and players), then
  // the objects that could still point at them.
  if (interface_) interface_->DropDisplay();
  session_.reset();
  gameScene_.reset();
  curtain_.reset();
  interface_ = nullptr;
  if (!ownedRoot_ && Engine() && Engine()->Scene() == rootNode_) Engine()->SetScene(nullptr);
  library_.reset();
  if (gGameManager == this) gGameManager = nullptr;
}

void TGameManager::SetCurtain(std::unique_ptr<IGameCurtain> curtain) {
  interface_ = dynamic_cast<TInterfaceManager*>(curtain.get());
  curtain_ = std::move(curtain);
}

void TGameManager::SetGameScene(std::unique_ptr<TGameScene> scene) { gameScene_ = std::move(scene); }

void TGameManager::Initialize() {
  // Asked to end before the game started (a signal while an earlier box showed): nothing is
  // loaded for a game that is not going to run.
  if (hooks_.quitRequested && hooks_.quitRequested()) {
    StartEnded();
    return;
  }
  if (Root()) {
    Root()->InputManager().DefineInterface<TGameInterfaceDef>();
    InitializeInterface();
  }
  LoadProfile();
  // Ended while the box was shown (a signal): the new profile is written, and nothing more is
  // loaded for a game that is not going to run.
  if (hooks_.quitRequested && hooks_.quitRequested()) {
    Quitting();
    return;
  }
  if (profiles_.SelectPlayer(0)) {
    if (gameState_) gameState_->LoadProfile(*profiles_.Player());
  } else {
    if (!profiles_.Document())
      ConsoleLog("Warning", "No profiles file: playing as N/A with a fresh cup that is not kept");
    else if (profiles_.IsNew())
      ConsoleLog("Game", "A new profile: playing as N/A with a fresh cup");
    else
      ConsoleLog("Warning", "No player in the profiles: playing as N/A with a fresh cup");
    // The first paint of every craft is always there.
    if (gameState_) gameState_->ApplySkinUnlocks();
  }
  // The props carry models: the library waits until the engine (and its mesh manager) exists.
  if (loadLibrary_ && !GameLibrary())
    library_ = std::make_unique<TGameLibrary>(FileServices()->FindFile("GameLibrary.xml"));
  if (!gameScene_ && hooks_.createGameScene) gameScene_ = hooks_.createGameScene(*rootNode_);
  if (ownedRoot_ && Engine()) Engine()->SetScene(std::move(ownedRoot_));
  RequestHome(THomeSessionParams::MenuNone);
}

void TGameManager::StartEnded() {
  // A missing or damaged profile is settled as at any quit (a new one written, the damaged one
  // kept aside); a good one is left as it was, since nothing was played.
  LoadProfile();
  Quitting();
}

void TGameManager::LoadProfile() {
  if (Root()) profiles_.Load(Root()->SystemIni());
  // Said once: the damaged file is out of the way from now on.
  if (const TProfiles::TSetAside* setAside = profiles_.SetAside())
    if (hooks_.showWarning) hooks_.showWarning(TProfiles::SetAsideMessage(*setAside));
}

// The GUI needs a window with GL and its "UI.xml"; without GL the plain curtain stays. The
// game cannot be played without its menus: a missing GUI file stops the start as any other
// missing data file does ("File not found: UI.xml"), unless the hooks let it run bare (tests).
void TGameManager::InitializeInterface() {
  if (interface_ || !Engine() || !Engine()->HasGL() || !FileServices()) return;
  if (hooks_.interfaceOptional) {
    try {
      FileServices()->FindFile("UI.xml");
    } catch (const std::exception&) {
      ConsoleLog("Warning", "No UI.xml: the game runs without menus and display");
      return;
    }
  }
  auto gui = std::make_unique<TInterfaceManager>();
  gui->Initialize("UI.xml");
  SetCurtain(std::move(gui));
}

void TGameManager::Update(double dt) {
  if (state_ == StateRunning && session_) {
    session_->Update(float(dt));
    if (session_->Stopped()) {
      EndGame();
      return;
    }
  }
  if (pending_ && curtain_->CurtainState() == IGameCurtain::Closed) hooks_.startLoading();
}

void TGameManager::UpdateInterface(double dt) {
  curtain_->Update(dt);
  if (state_ == StateRunning && session_) session_->FrameDrawn(dt);
}

bool TGameManager::SaveProfile() {
  if (!gameState_ || !profiles_.Document()) return false;
  // Players there, none chosen: the game ended before it started, and nothing played may
  // replace them.
  if (NoPlayerChosen()) return false;
  try {
    if (!profiles_.Player()) profiles_.AddPlayer("Player");
    TXMLPlayerType player = *profiles_.Player();
    gameState_->StoreProfile(player);
    profiles_.Save();
    return true;
  } catch (const std::exception& e) {
    // The old file stays as it was; the player must hear that this progress is not kept.
    const std::string text = std::string("The profile could not be written: ") + e.what();
    ConsoleLog("Error", text);
    if (hooks_.showError) hooks_.showError(text);
    return false;
  }
}

bool TGameManager::NoPlayerChosen() const {
  return profiles_.Document() && !profiles_.Player() && profiles_.Document()->Root().Count() > 0;
}

void TGameManager::EndGame() {
  Quitting();
  hooks_.terminate();
}

void TGameManager::Quitting() {
  // One quit, one save and one line, however many ways it is heard of (a signal under a box
  // is heard by the box and by the loop's quit request).
  if (quit_) return;
  quit_ = true;
  if (!profiles_.Document() || profiles_.FileName().empty()) {
    ConsoleLog("Game", "Quitting: no profile file to write");
  } else if (NoPlayerChosen()) {
    ConsoleLog("Game", "Quitting: the profile " + profiles_.FileName() + " is left as it was (no player was chosen)");
  } else {
    ConsoleLog("Game", "Quitting: the profile is written to " + profiles_.FileName());
  }
  SaveProfile();
}

void TGameManager::Request(std::unique_ptr<TGameSessionParams> params) {
  pending_ = std::move(params);
  AskSwitch();
}

void TGameManager::RequestHome(uint8_t menu) { Request(std::make_unique<THomeSessionParams>(menu)); }

void TGameManager::RequestRide(const TMat4& startMatrix, uint8_t dayTime) {
  Request(std::make_unique<TRideSessionParams>(startMatrix, dayTime));
}

void TGameManager::RequestRace(TRace& race) {
  if (!gameState_) return;
  Request(gameState_->BuildRaceParams(race));
}

void TGameManager::AskSwitch() {
  if (state_ == StateRunning)
    curtain_->CloseCurtain(false);
  else
    hooks_.startLoading();
}

void TGameManager::EndSession() {
  if (state_ != StateRunning) return;
  if (Engine() && session_ && Engine()->Camera() == session_->Camera())
    Engine()->SetCamera(nullptr);
  if (interface_) interface_->DropDisplay();
  session_.reset();
  if (gameScene_) gameScene_->ClearObjects();
  state_ = StateNone;
}

void TGameManager::Load() {
  if (!pending_) return;
  EndSession();
  const bool home = dynamic_cast<THomeSessionParams*>(pending_.get()) != nullptr;
  try {
    Switch();
  } catch (const std::exception& e) {
    const std::string text = std::string("The session could not start: ") + e.what();
    ConsoleLog("Error", text);
    if (hooks_.showError) hooks_.showError(text);
    if (Engine() && session_ && Engine()->Camera() == session_->Camera()) Engine()->SetCamera(nullptr);
    if (interface_) interface_->DropDisplay();
    session_.reset();
    if (gameScene_) gameScene_->ClearObjects();
    state_ = StateNone;
    pending_.reset();
    if (home) {
      hooks_.fail(1);
      return;
    }
    // Back to the dock in this same load: the engine takes no new load request while loading.
    pending_ = std::make_unique<THomeSessionParams>(THomeSessionParams::MenuNone);
    Load();
  }
}

void TGameManager::Switch() {
  state_ = StateSwitching;
  if (hooks_.prepareVenue) hooks_.prepareVenue(*this, *pending_);
  session_ = hooks_.createSession(*this, std::move(pending_));
  session_->Start();
  if (Engine() && session_->Camera()) Engine()->SetCamera(session_->Camera());
  state_ = StateRunning;
  ConsoleLog("Game", std::string("Session started: ") + SessionKind(*session_));
  curtain_->OpenCurtain();
}

void TGameManager::PrepareVenue(TGameManager& manager, TGameSessionParams& params) {
  TGameScene* scene = manager.GameScene();
  TGameState* state = manager.GameState();
  if (!scene || !state) return;
  const auto loadOn = [&](int dayTime) {
    if (scene->Loaded())
      scene->ChangeDayTime(DayTimeName(dayTime));
    else
      scene->LoadScene(DayTimeName(dayTime));
  };
  if (dynamic_cast<THomeSessionParams*>(&params)) {
    if (!scene->Loaded()) {
      scene->LoadScene(DayTimeName(1));
      state->RunState().dayTime = 1;
    }
    scene->SetGameScene("Ride");
  } else if (auto* ride = dynamic_cast<TRideSessionParams*>(&params)) {
    loadOn(ride->dayTime);
    scene->SetGameScene("Ride");
    state->RunState().craft = &state->RideCraft();
    state->RunState().dayTime = ride->dayTime;
  } else if (auto* race = dynamic_cast<TRaceSessionParams*>(&params)) {
    // One draw: the venue and the run state see the same day time.
    const int dayTime = race->Race()->DayTime();
    loadOn(dayTime);
    scene->SetGameScene(race->Race()->track);
    state->RunState().craft = &state->RaceCraft();
    state->RunState().dayTime = uint8_t(dayTime);
  } else if (dynamic_cast<TTrialSessionParams*>(&params)) {
    scene->SetGameScene("Trial");
    state->RunState().craft = &state->RaceCraft();
  }
}

std::unique_ptr<TGameSession> TGameManager::CreateSession(TGameManager& manager,
                                                          std::unique_ptr<TGameSessionParams> params) {
  if (dynamic_cast<THomeSessionParams*>(params.get()))
    return std::make_unique<THomeSession>(
        manager, std::unique_ptr<THomeSessionParams>(static_cast<THomeSessionParams*>(params.release())));
  if (dynamic_cast<TRideSessionParams*>(params.get()))
    return std::make_unique<TRideSession>(
        manager, std::unique_ptr<TRideSessionParams>(static_cast<TRideSessionParams*>(params.release())));
  if (dynamic_cast<TRaceSessionParams*>(params.get()))
    return std::make_unique<TRaceSession>(
        manager, std::unique_ptr<TRaceSessionParams>(static_cast<TRaceSessionParams*>(params.release())));
  if (dynamic_cast<TTrialSessionParams*>(params.get()))
    return std::make_unique<TTrialSession>(manager, std::move(params));
  return std::make_unique<TDevSession>(manager, std::move(params));
}
