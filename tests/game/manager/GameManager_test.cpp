// The session switch without a window: the curtain, the loader, the venue and the session
// factory are the test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "tests/support/LogLines.h"
#include "engine/input/InputManager.h"
#include "game/GameManager.h"
#include "game/GameSession.h"
#include "game/GameState.h"
#include "game/Profiles.h"
#include "game/race/Cup.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/KeyCodes.h"

namespace {

// A session that counts its updates; the factory below says which kind it stands for.
class TFakeSession : public TGameSession {
public:
  // Keeps the kind the factory chose and takes ownership of the request, so a test can read back
  // exactly which parameters the manager handed to the new session.
  TFakeSession(TGameManager& manager, std::string kind, std::unique_ptr<TGameSessionParams> request)
      : TGameSession(manager), kind(std::move(kind)), request(std::move(request)) {}
  // The base update runs first so the session's clock and last step move as in a real session; the
  // no-step test reads Time and LastDt from there.
  void Update(float dt) override {
    TGameSession::Update(dt);
    ++updates;
  }
  // The count rises before the throw, so a start that fails still counts; the message carries the
  // text the failing-ride test looks for in the shown error.
  void Start() override {
    ++starts;
    if (failStart) throw EEngineError("TFakeSession: no \"Start\" object");
  }
  // Only marks the session stopped; the manager notices it at its next Update and calls the
  // terminate hook.
  void End() { Stop(); }
  std::string kind;
  std::unique_ptr<TGameSessionParams> request;
  int updates = 0;
  int starts = 0;
  bool failStart = false;
};

// A curtain that never moves by itself: Update does nothing, so a test must set state to Closed
// for the manager to go on with a switch. Closing an already closed curtain keeps it Closed, and
// opening only reaches Opening.
class TManualCurtain : public IGameCurtain {
public:
  void CloseCurtain(bool) override {
    ++closes;
    if (state != Closed) state = Closing;
  }
  void OpenCurtain() override {
    ++opens;
    state = Opening;
  }
  int CurtainState() const override { return state; }
  void Update(double) override {}
  int state = Open;
  int closes = 0, opens = 0;
};

class GameManagerSwitch : public ::testing::Test {
protected:
  // Every hook writes into the fixture's own fields, so each test reads loads, terminations,
  // failure codes, shown errors and created sessions from here.
  GameManagerSwitch() {
    TGameManager::THooks hooks;
    // No idle handler in these tests: a load request runs at once unless the test holds it.
    hooks.startLoading = [this] {
      // Each load request is counted even when held; with holdLoads set, the test calls
      // manager->Load() itself when it chooses.
      ++loadRequests;
      if (!holdLoads) manager->Load();
    };
    hooks.terminate = [this] { ++terminations; };
    hooks.fail = [this](int code) { failCode = code; };
    hooks.showError = [this](const std::string& text) { errors.push_back(text); };
    // The kind comes from the dynamic type of the parameters: home, ride, or "other" for any other
    // kind, which is how the test session's request would show here.
    hooks.createSession = [this](TGameManager& m, std::unique_ptr<TGameSessionParams> params) {
      std::string kind = dynamic_cast<THomeSessionParams*>(params.get())   ? "home"
                         : dynamic_cast<TRideSessionParams*>(params.get()) ? "ride"
                                                                           : "other";
      auto session = std::make_unique<TFakeSession>(m, kind, std::move(params));
      // Only the kind named in failKind gets a start that throws, so a test can fail one kind of
      // session and let the fallback succeed.
      session->failStart = kind == failKind;
      created.push_back(kind);
      return session;
    };
    // The manager owns the curtain once it is set; the fixture keeps a raw pointer to change its
    // state and read its counters for as long as the manager lives.
    manager = std::make_unique<TGameManager>(hooks);
    auto c = std::make_unique<TManualCurtain>();
    curtain = c.get();
    manager->SetCurtain(std::move(c));
  }

  // The static_cast holds because the factory hook only ever makes TFakeSession objects.
  TFakeSession* Session() const { return static_cast<TFakeSession*>(manager->Session()); }

  std::unique_ptr<TGameManager> manager;
  TManualCurtain* curtain = nullptr;
  bool holdLoads = false;
  int loadRequests = 0;
  int terminations = 0;
  int failCode = 0;
  std::string failKind;
  std::vector<std::string> errors;
  std::vector<std::string> created;
};

// The first request needs no curtain to close: Initialize loads and starts the home session at
// once, then opens the curtain once without a single close.
TEST_F(GameManagerSwitch, FirstRequestLoadsAtOnceAndOpensTheCurtain) {
  manager->Initialize();
  EXPECT_EQ(manager->State(), TGameManager::StateRunning);
  ASSERT_NE(Session(), nullptr);
  EXPECT_EQ(Session()->kind, "home");
  EXPECT_EQ(Session()->starts, 1);
  EXPECT_EQ(curtain->closes, 0);
  EXPECT_EQ(curtain->opens, 1);
  // The request has moved from the manager's pending slot into the session.
  EXPECT_EQ(manager->PendingRequest(), nullptr);
  // The session owns the request now.
  EXPECT_NE(dynamic_cast<THomeSessionParams*>(Session()->request.get()), nullptr);
}

TEST_F(GameManagerSwitch, OldSessionRunsUntilTheCurtainIsClosedAndTheLastRequestWins) {
  manager->Initialize();
  TFakeSession* home = Session();
  // From here, a load request is only counted, so the test can watch the manager wait.
  holdLoads = true;
  TMat4 start = Mat4Identity;
  // Row 3 holds the translation, so this moves the start 12 along x.
  start.m[3][0] = 12.0f;
  manager->RequestRide(start, 2);
  // The second request replaces the first, but each one asks the curtain to close again, hence two
  // closes.
  manager->RequestHome(THomeSessionParams::MenuRace);
  EXPECT_EQ(curtain->closes, 2);
  const int loadsBefore = loadRequests;
  // While the curtain is only Closing, the old session keeps updating and no load is asked for.
  for (int i = 0; i < 3; ++i) manager->Update(0.025);
  EXPECT_EQ(home->updates, 3);
  EXPECT_EQ(loadRequests, loadsBefore);
  EXPECT_EQ(manager->Session(), home);

  curtain->state = IGameCurtain::Closed;
  // With the curtain closed, this update still runs the old session once (4 updates) and then asks
  // for one load.
  manager->Update(0.025);
  EXPECT_EQ(home->updates, 4);
  EXPECT_EQ(loadRequests, loadsBefore + 1);
  manager->Load();
  ASSERT_NE(Session(), nullptr);
  // A new session (the old one is freed; its address may well be reused, so no pointer test).
  EXPECT_EQ(Session()->updates, 0);
  auto* params = dynamic_cast<THomeSessionParams*>(Session()->request.get());
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->menu, THomeSessionParams::MenuRace);
  // The ride request was dropped for the later home one and never made a session.
  EXPECT_EQ(created, (std::vector<std::string>{"home", "home"}));
}

TEST_F(GameManagerSwitch, RideRequestCarriesItsMatrixAndDayTime) {
  manager->Initialize();
  TMat4 start = Mat4Identity;
  start.m[3][0] = 12.0f;
  start.m[3][2] = -3.0f;
  // holdLoads stays false here, so the update that sees the closed curtain loads the ride within
  // the same call.
  manager->RequestRide(start, 3);
  curtain->state = IGameCurtain::Closed;
  manager->Update(0.025);
  ASSERT_EQ(Session()->kind, "ride");
  auto* ride = dynamic_cast<TRideSessionParams*>(Session()->request.get());
  ASSERT_NE(ride, nullptr);
  EXPECT_EQ(ride->dayTime, 3);
  EXPECT_EQ(ride->startMatrix.m[3][0], 12.0f);
  EXPECT_EQ(ride->startMatrix.m[3][2], -3.0f);
}

TEST_F(GameManagerSwitch, StoppedSessionEndsTheProgramAtTheNextUpdate) {
  manager->Initialize();
  manager->Update(0.025);
  EXPECT_EQ(terminations, 0);
  // After this the session is stopped but the program still runs; only the next Update ends it.
  Session()->End();
  manager->Update(0.025);
  EXPECT_EQ(terminations, 1);
}

TEST_F(GameManagerSwitch, FailingRideReturnsHomeAndFailingHomeEndsWithCodeOne) {
  manager->Initialize();
  // The ride's start will throw; the manager shows the error, goes back to a home session and
  // keeps running, with no failure code.
  failKind = "ride";
  manager->RequestRide(Mat4Identity, 1);
  curtain->state = IGameCurtain::Closed;
  manager->Update(0.025);
  ASSERT_NE(Session(), nullptr);
  EXPECT_EQ(Session()->kind, "home");
  EXPECT_EQ(manager->State(), TGameManager::StateRunning);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no \"Start\" object"), std::string::npos) << errors[0];
  EXPECT_EQ(failCode, 0);

  // Now the fallback itself fails: with no session left to go back to, the fail hook gets code 1,
  // no session remains and the manager returns to StateNone.
  failKind = "home";
  manager->RequestHome(THomeSessionParams::MenuNone);
  curtain->state = IGameCurtain::Closed;
  manager->Update(0.025);
  EXPECT_EQ(failCode, 1);
  EXPECT_EQ(manager->Session(), nullptr);
  EXPECT_EQ(manager->State(), TGameManager::StateNone);
}

TEST_F(GameManagerSwitch, NonFiniteStepDoesNothing) {
  manager->Initialize();
  manager->Update(0.025);
  const float time = Session()->Time();
  // Neither NaN nor infinity reaches the session: its time stays put and its last step is still
  // the earlier 0.025.
  manager->Update(std::numeric_limits<double>::quiet_NaN());
  manager->Update(std::numeric_limits<double>::infinity());
  EXPECT_EQ(Session()->Time(), time);
  EXPECT_EQ(Session()->LastDt(), 0.025f);
}

TEST(FadeCurtain, ClosesInAboutHalfASecondAndOpensAgain) {
  TFadeCurtain curtain;
  // Still closing after 0.2 s; the NaN step is ignored; after 0.45 s in all it is Closed and fully
  // opaque. Opening is still under way after 0.5 s and is Open, fully clear, after 0.6 s.
  curtain.CloseCurtain(false);
  curtain.Update(0.2);
  EXPECT_EQ(curtain.CurtainState(), IGameCurtain::Closing);
  curtain.Update(std::numeric_limits<double>::quiet_NaN());
  curtain.Update(0.25);
  EXPECT_EQ(curtain.CurtainState(), IGameCurtain::Closed);
  EXPECT_EQ(curtain.Opacity(), 1.0);
  curtain.OpenCurtain();
  curtain.Update(0.5);
  EXPECT_EQ(curtain.CurtainState(), IGameCurtain::Opening);
  curtain.Update(0.1);
  EXPECT_EQ(curtain.CurtainState(), IGameCurtain::Open);
  EXPECT_EQ(curtain.Opacity(), 0.0);
}

// ---- Keys --------------------------------------------------------------------------------

struct TEventLog : IInputListener {
  // Records every event id it hears, in order, so a test can tell one firing from several.
  void InputEvent(TInputEvent& event) override { ids.push_back(event.EventId()); }
  std::vector<int> ids;
};

// previousDown marks a held key's auto-repeat, which the interface must tell apart from a new
// press.
void Key(TInputManager& input, int key, bool down, bool repeat = false) {
  TInputMessage message;
  message.kind = down ? TInputMessageKind::KeyDown : TInputMessageKind::KeyUp;
  message.code = key;
  message.previousDown = repeat;
  input.ProcessInput(message);
}

TEST(GameInterfaceDef, KeysSetButtonsAndFireTheirEventsOnPressOnly) {
  TInputManager input;
  input.DefineInterface<TGameInterfaceDef>();
  TEventLog log;
  // kNeverFires is bound too, so any stray event it sent would show up in the log and fail the
  // comparison.
  for (int id : {GameInput::kRescue, GameInput::kTurbo, GameInput::kEscape, GameInput::kEnter, GameInput::kMenuUp,
                 GameInput::kMenuDown, GameInput::kMenuRight, GameInput::kMenuLeft, GameInput::kNeverFires})
    input.BindListener(id, &log);

  const struct {
    int key;
    int button;  // polled button, 0: none
    int event;
  } table[] = {{VK_LEFT, GameInput::kLeft, GameInput::kMenuLeft},  {VK_RIGHT, GameInput::kRight, GameInput::kMenuRight},
               {VK_UP, GameInput::kThrottle, GameInput::kMenuUp}, {VK_DOWN, GameInput::kBrake, GameInput::kMenuDown},
               {'R', 0, GameInput::kRescue},                     {VK_SPACE, 0, GameInput::kTurbo},
               {VK_ESCAPE, 0, GameInput::kEscape},               {VK_RETURN, 0, GameInput::kEnter}};
  // For each key: press, an auto-repeat, then release. An arrow key holds its polled button only
  // while down; every key fires its event exactly once, on the first press, and neither the repeat
  // nor the release adds one.
  for (const auto& row : table) {
    SCOPED_TRACE(row.key);
    log.ids.clear();
    Key(input, row.key, true);
    Key(input, row.key, true, true);  // auto-repeat
    // Zero in the table means the key has no polled button, so only its event is checked.
    if (row.button) {
      ASSERT_NE(input.FindButton(row.button), nullptr);
      EXPECT_TRUE(input.FindButton(row.button)->Pressed());
    }
    Key(input, row.key, false);
    if (row.button) {
      EXPECT_FALSE(input.FindButton(row.button)->Pressed());
    }
    EXPECT_EQ(log.ids, std::vector<int>{row.event});
  }
}

// ---- Ride rules --------------------------------------------------------------------------

TEST(RidePlayerMode, StrandedTable) {
  // afloat is the displaced volume whose water weight, at 998 kg per cubic metre, carries the
  // whole mass: 300 / 998, about 0.3006. The rows place the upright, still cut between 0.79 and
  // 0.81 of that volume, make any up value of zero or less stranded, and put the speed that
  // overrides everything between 1.9 and 2.0.
  const float mass = 300.0f;
  const float afloat = mass / 998.0f;  // fully carried
  const struct {
    float speed, up, volume;
    bool stranded;
  } table[] = {
      {0.0f, 1.0f, afloat, false},        // floating still
      {0.0f, 1.0f, 0.5f * afloat, true},  // on the beach
      {0.0f, 1.0f, 0.81f * afloat, false},
      {0.0f, 1.0f, 0.79f * afloat, true},
      {0.0f, -1.0f, afloat, true},  // capsized, whatever the buoyancy
      {0.0f, 0.0f, afloat, true},
      {2.0f, -1.0f, 0.0f, false},  // still moving
      {1.9f, -1.0f, afloat, true},
  };
  for (const auto& row : table) {
    EXPECT_EQ(TRidePlayerMode::Stranded(row.speed, row.up, mass, row.volume), row.stranded)
        << row.speed << " " << row.up << " " << row.volume;
  }
}

TEST(DayTime, Names) {
  // The name is "Time" followed by the day-time number.
  EXPECT_EQ(DayTimeName(1), "Time1");
  EXPECT_EQ(DayTimeName(3), "Time3");
}

// ---- Profiles ----------------------------------------------------------------------------

// A manager on the shipped catalogue with the test's own hooks, and a temporary folder.
class GameManagerProfile : public GameManagerSwitch {
protected:
  // A separate folder per process id, so test runs in parallel do not share files. The base
  // fixture's manager is dropped and replaced by one on the shipped catalogue whose hooks load at
  // once, record warnings and always make a home fake session.
  GameManagerProfile() {
    folder = std::filesystem::temp_directory_path() / ("gm-profile-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    manager.reset();
    TGameManager::THooks hooks;
    hooks.startLoading = [this] { manager->Load(); };
    hooks.terminate = [this] { ++terminations; };
    hooks.showError = [this](const std::string& text) { errors.push_back(text); };
    hooks.showWarning = [this](const std::string& text) { warnings.push_back(text); };
    hooks.createSession = [](TGameManager& m, std::unique_ptr<TGameSessionParams> params) {
      return std::make_unique<TFakeSession>(m, "home", std::move(params));
    };
    manager = std::make_unique<TGameManager>(hooks, NewState());
  }
  // Removes the folder with everything left in it, including set-aside damaged files.
  ~GameManagerProfile() override { std::filesystem::remove_all(folder); }
  static std::unique_ptr<TGameState> NewState() {
    return std::make_unique<TGameState>(nullptr, nullptr, TEST_DIST_DIR "/data/Game.ini");
  }
  // Writes the text byte for byte, in binary so nothing is translated, and returns the path to
  // pass to LoadFile.
  std::string WriteProfiles(const std::string& text) {
    const auto path = folder / "profiles.xml";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::filesystem::path folder;
  std::vector<std::string> warnings;
};

// A missing or unreadable file yields an empty string, because the stream fails and the iterators
// meet at once.
std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs check (what went wrong, "" when nothing did) as the user running the tests, or, as root,
// whom permissions do not stop, in a child process as nobody, who is given the paths first.
std::string AsOrdinaryUser(const std::vector<std::filesystem::path>& paths, const std::function<std::string()>& check) {
  // Without root the check runs in this process, where permissions already apply.
  if (geteuid() != 0) return check();
  constexpr uid_t kNobody = 65534;
  // The paths are handed to nobody first so the check can read and change them after dropping
  // root.
  for (const auto& p : paths)
    if (chown(p.c_str(), kNobody, kNobody) != 0) return "could not give " + p.string() + " to nobody";
  // The pipe carries the check's message back, since the child's memory is lost when it exits.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // The group is dropped before the user, because once the uid is no longer root setgid would
    // fail.
    const std::string said = setgid(kNobody) == 0 && setuid(kNobody) == 0 ? check() : "could not become nobody";
    if (write(pipeEnds[1], said.data(), said.size()) < 0) _exit(2);
    // _exit skips the exit handlers and destructors of the copied test process, so only the parent
    // finishes the test.
    _exit(0);
  }
  // The parent closes its own write end first; otherwise read would never see end of file after
  // the child exits.
  close(pipeEnds[1]);
  std::string failure;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A crash or a non-zero exit (for instance a failed write to the pipe) is added to whatever the
  // child said, so it can never read as success.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failure += " (the child did not end well)";
  return failure;
}

constexpr const char* kOneRaceProfile =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Profiles><Checksum>0</Checksum><Player Id=\"Ann\">"
    "<Sponsor>false</Sponsor><Cup><Race Id=\"1\" BestPlace=\"0\" BestTime=\"61.5\"/></Cup></Player></Profiles>\n";

// A profiles file that is not there is a new player: nothing is said, and the first save
// writes the file.
TEST_F(GameManagerProfile, AMissingProfileIsANewPlayerWrittenAtTheFirstSave) {
  // Only the path is given; the file is never created before the save.
  const auto path = folder / "profiles.xml";
  manager->Profiles().LoadFile(path.string());
  manager->Initialize();
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(manager->GameState()->PlayerName(), "N/A");
  EXPECT_FALSE(std::filesystem::exists(path));
  TRaceResults won;
  // A single human finisher is first place, stored as BestPlace 0 in the written file.
  won.AddFinalist("Player", true, 70.0f);
  manager->GameState()->RecordRaceResult(manager->GameState()->Cup().GetRace(0), won);
  ASSERT_TRUE(manager->SaveProfile());
  auto written = LoadProfiles(path.string());
  ASSERT_EQ(written->Root().Count(), 1);
  EXPECT_EQ(written->Root().GetPlayer(0).GetCup().GetRace(0).GetBestPlace(), 0);
}

// A damaged profiles file is moved aside, never over an earlier one, the game starts with a
// new profile, and the player is told once, with both names.
TEST_F(GameManagerProfile, ADamagedProfileIsSetAsideAndTheGameStartsAfresh) {
  const std::string whole = kOneRaceProfile;
  const struct {
    const char* label;
    std::string text;
    const char* problem;  // in the message
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2), "TXmlDocument.Load: "},
      {"empty", "", "TXmlDocument.Load: "},
      {"another root", "<Players/>", "root element \"Profiles\" expected"},
      {"a place that is no number", "<Profiles><Player Id=\"Ann\"><Cup><Race Id=\"1\" BestPlace=\"first\" "
                                    "BestTime=\"1\"/></Cup></Player></Profiles>",
       "BestPlace"},
  };
  const auto path = folder / "profiles.xml";
  std::filesystem::path earlier;  // the last case's damaged file, still there
  std::string earlierText;
  // Each case builds a fresh manager and state with the same hooks, so warnings and errors land in
  // this fixture.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.label);
    warnings.clear();
    WriteProfiles(c.text);
    manager = std::make_unique<TGameManager>(manager->Hooks(), NewState());
    manager->Profiles().LoadFile(path.string());
    manager->Initialize();
    // Earlier set-aside files stay in the folder, so case 0 takes the plain name and case i takes
    // the name with i appended: profiles.xml.damaged, then profiles.xml.damaged1, and so on.
    const auto aside = folder / (i == 0 ? "profiles.xml.damaged" : "profiles.xml.damaged" + std::to_string(i));
    EXPECT_EQ(ReadFileText(aside), c.text);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The previous case's set-aside file must still hold its own text, which shows it was not
    // written over.
    if (!earlier.empty()) {
      EXPECT_EQ(ReadFileText(earlier), earlierText);
    }
    earlier = aside;
    earlierText = c.text;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("kept as " + aside.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.problem), std::string::npos) << warnings[0];
    EXPECT_TRUE(errors.empty());
    // A fresh profile, kept from the first save on.
    EXPECT_EQ(manager->GameState()->PlayerName(), "N/A");
    EXPECT_EQ(manager->GameState()->Cup().GetRace(0).bestPlace, TRace::kNoPlace);
    ASSERT_TRUE(manager->SaveProfile());
    EXPECT_EQ(LoadProfiles(path.string())->Root().GetPlayer(0).GetId(), "Player");
    // The new profile is removed so each case starts with only its own damaged text at the path.
    std::filesystem::remove(path);
  }
}

// Where the damaged file cannot be moved, it is left as it is and nothing is written over it.
// The folder is made read-only; as root, whom permissions do not stop, the check runs in a
// child process as an ordinary user.
TEST_F(GameManagerProfile, ADamagedProfileThatCannotBeMovedIsLeftAlone) {
  const std::string damaged = std::string(kOneRaceProfile).substr(0, 40);
  const std::string path = WriteProfiles(damaged);
  // With write permission removed from the folder, the damaged file can neither be renamed nor
  // have anything created beside it.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  // What went wrong, "" when nothing did.
  const auto check = [&]() -> std::string {
    manager->Profiles().LoadFile(path);
    manager->Initialize();
    if (manager->SaveProfile()) return "a save was reported";
    if (warnings.size() != 1) return "told " + std::to_string(warnings.size()) + " times";
    if (warnings[0].find("left as it is") == std::string::npos) return "told: " + warnings[0];
    return {};
  };
  // Both the folder and the file are given to nobody when running as root, so only the permission
  // bits stop the move.
  const std::string failure = AsOrdinaryUser({folder, path}, check);
  // Owner write is restored before the checks so the fixture's destructor can remove the folder.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadFileText(path), damaged);
  // A single entry: no set-aside copy and no temporary file was made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// Asked to end while the damaged profile's warning showed (a signal): the new profile is
// written at once, and nothing is loaded for a game that is not going to run.
TEST_F(GameManagerProfile, EndedWhileTheWarningShowedTheNewProfileIsWritten) {
  const auto path = folder / "profiles.xml";
  WriteProfiles("<Profiles><Player");
  TGameManager::THooks hooks = manager->Hooks();
  bool quit = false;
  int loads = 0;
  // Loads are only counted, never run, so the test can show that none were even asked for.
  hooks.startLoading = [&] { ++loads; };
  // The warning box is where the quit arrives: by the time it returns, quitRequested reports true.
  hooks.showWarning = [&](const std::string& text) {
    warnings.push_back(text);
    quit = true;
  };
  hooks.quitRequested = [&] { return quit; };
  manager = std::make_unique<TGameManager>(hooks, NewState());
  manager->Profiles().LoadFile(path.string());
  manager->Initialize();
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(manager->PendingRequest(), nullptr);
  EXPECT_EQ(LoadProfiles(path.string())->Root().GetPlayer(0).GetId(), "Player");
  EXPECT_EQ(ReadFileText(folder / "profiles.xml.damaged"), "<Profiles><Player");
}

// Ended before the game chose a player (a signal while an earlier box showed, before or after
// the profile was read): a good profile stays byte for byte as it was, however often that
// happens; a missing or damaged one is settled as at any quit (a new profile written, the
// damaged one kept aside). Nothing is loaded for the game, and the quit is logged once.
TEST_F(GameManagerProfile, EndedBeforeAPlayerWasChosenAGoodProfileStaysAsItWas) {
  const auto path = folder / "profiles.xml";
  const std::string twoPlayers =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Profiles><Checksum>0</Checksum>"
      "<Player Id=\"Ann\"><Sponsor>false</Sponsor><Cup/></Player>"
      "<Player Id=\"Bob\"><Sponsor>true</Sponsor><Cup/></Player></Profiles>\n";
  enum class When { BeforeInitialize, AtTheProfilesBox, AtTheRoot };
  const struct {
    const char* label;
    const char* text;  // null: no file
    When when;
    const char* written;  // the player written, or null: the file as it was
  } cases[] = {
      {"one player, ended before the start", kOneRaceProfile, When::BeforeInitialize, nullptr},
      {"two players, ended before the start", twoPlayers.c_str(), When::BeforeInitialize, nullptr},
      {"one player, the root ended the start", kOneRaceProfile, When::AtTheRoot, nullptr},
      {"missing, ended before the start", nullptr, When::BeforeInitialize, "Player"},
      {"damaged, ended before the start", "<Profiles><Player", When::BeforeInitialize, "Player"},
      {"damaged, ended at its box", "<Profiles><Player", When::AtTheProfilesBox, "Player"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.text) WriteProfiles(c.text);
    TGameManager::THooks hooks = manager->Hooks();
    // For the cases that end before Initialize, the quit is already set; the others set it from
    // the warning hook, or end through StartEnded.
    bool quit = c.when == When::BeforeInitialize;
    int loads = 0;
    hooks.startLoading = [&] { ++loads; };
    hooks.showWarning = [&](const std::string&) { quit = true; };
    hooks.quitRequested = [&] { return quit; };
    TCaughtLogLines log;
    // A console without a window whose output goes to log, so the test can count the lines the
    // manager writes.
    TConsole console(false, {}, {}, false);
    console.SetOutListener(&log);
    // Twice, as two interrupted starts of the same profile.
    for (int start = 0; start < 2; ++start) {
      manager = std::make_unique<TGameManager>(hooks, NewState());
      manager->Profiles().LoadFile(path.string());
      if (c.when == When::AtTheRoot)
        manager->StartEnded();
      else
        manager->Initialize();
      // Whatever else hears of the same quit (the loop's quit request) adds nothing.
      manager->Quitting();
      EXPECT_EQ(loads, 0);
      EXPECT_EQ(manager->PendingRequest(), nullptr);
      EXPECT_EQ(manager->GameScene(), nullptr);
    }
    console.SetOutListener(nullptr);
    int quits = 0;
    // rfind at position 0 is a prefix test; two starts should give exactly two quitting lines, one
    // each.
    for (const std::string& line : log.lines) quits += line.rfind("Game: Quitting: ", 0) == 0;
    EXPECT_EQ(quits, 2);
    if (!c.written) {
      EXPECT_EQ(ReadFileText(path), c.text);
      EXPECT_TRUE(log.Contains("is left as it was")) << log.lines.back();
    } else {
      const auto written = LoadProfiles(path.string());
      ASSERT_EQ(written->Root().Count(), 1);
      EXPECT_EQ(written->Root().GetPlayer(0).GetId(), c.written);
    }
    // A good file that stayed as it was must also be alone in the folder: no aside copy and no
    // temporary file.
    if (c.text && !c.written) {
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    }
  }
}

// A new profile is the usual first start, not a fault; a profiles file without players is one.
TEST_F(GameManagerProfile, ANewProfileIsNoWarning) {
  const auto path = folder / "profiles.xml";
  const struct {
    const char* label;
    const char* text;  // null: no file
    const char* logged;
  } cases[] = {
      {"missing", nullptr, "Game: A new profile: playing as N/A with a fresh cup"},
      {"damaged", "<Profiles", "Game: A new profile: playing as N/A with a fresh cup"},
      {"no players", "<Profiles><Checksum>0</Checksum></Profiles>",
       "Warning: No player in the profiles: playing as N/A with a fresh cup"},
  };
  // The damaged case shares the missing case's log line, while a file without players is logged as
  // a warning; each case names the N/A fallback exactly once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.text) WriteProfiles(c.text);
    TCaughtLogLines log;
    TConsole console(false, {}, {}, false);
    console.SetOutListener(&log);
    manager = std::make_unique<TGameManager>(manager->Hooks(), NewState());
    manager->Profiles().LoadFile(path.string());
    manager->Initialize();
    console.SetOutListener(nullptr);
    EXPECT_TRUE(log.Contains(c.logged));
    int mentions = 0;
    for (const std::string& line : log.lines) mentions += line.find("playing as N/A") != std::string::npos;
    EXPECT_EQ(mentions, 1);
  }
}

// A profile that is there but cannot be opened is not damaged: the player is told once what is
// wrong, plays a new profile, and nothing moves or is written over the file, at a save or later.
TEST_F(GameManagerProfile, AProfileThatCannotBeOpenedIsLeftAloneAndANewOneIsPlayed) {
  const auto path = folder / "profiles.xml";
  enum class Kind { Unreadable, Folder, Pipe };
  const struct {
    const char* label;
    Kind kind;
    const char* problem;
  } cases[] = {
      {"no read permission", Kind::Unreadable, "Permission denied"},
      {"a folder of that name", Kind::Folder, "it is a folder"},
      // Opening a pipe to look would wait for a writer that never comes.
      {"a pipe of that name", Kind::Pipe, "it is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears whatever the previous case left at the path: a file, a folder or a pipe.
    std::filesystem::remove_all(path);
    if (c.kind == Kind::Folder) {
      std::filesystem::create_directory(path);
    } else if (c.kind == Kind::Pipe) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else {
      WriteProfiles(kOneRaceProfile);
      std::filesystem::permissions(path, std::filesystem::perms::none);
    }
    // The manager is built inside the check so that, as root, all of it runs in the child as
    // nobody.
    const auto check = [&]() -> std::string {
      warnings.clear();
      manager = std::make_unique<TGameManager>(manager->Hooks(), NewState());
      manager->Profiles().LoadFile(path.string());
      manager->Initialize();
      if (warnings.size() != 1) return "told " + std::to_string(warnings.size()) + " times";
      // The warning must name the path with the reason, and also say that a new profile is played.
      for (const std::string& part : {path.string() + " cannot be opened: " + c.problem, std::string("new profile")})
        if (warnings[0].find(part) == std::string::npos) return "told: " + warnings[0];
      if (!errors.empty()) return "an error: " + errors[0];
      if (manager->GameState()->PlayerName() != "N/A") return "not a new profile";
      TRaceResults won;
      won.AddFinalist("Player", true, 70.0f);
      manager->GameState()->RecordRaceResult(manager->GameState()->Cup().GetRace(0), won);
      // The save's result is not checked here; what counts is that it raises no error and leaves
      // the file alone.
      manager->SaveProfile();
      if (!errors.empty()) return "an error at the save: " + errors[0];
      return {};
    };
    EXPECT_EQ(AsOrdinaryUser({folder, path}, check), "");
    // Owner permissions come back so the file can be read for the comparison and the folder
    // removed afterwards.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    if (c.kind == Kind::Folder) {
      EXPECT_TRUE(std::filesystem::is_directory(path));
      EXPECT_TRUE(std::filesystem::is_empty(path));
    } else if (c.kind == Kind::Pipe) {
      EXPECT_TRUE(std::filesystem::is_fifo(path));
    } else {
      EXPECT_EQ(ReadFileText(path), kOneRaceProfile);
    }
    // Nothing was set aside or written beside the path in any case.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

TEST_F(GameManagerProfile, WithoutAProfileTheFirstPaintOfEveryCraftIsThere) {
  manager->Initialize();
  TGameState& state = *manager->GameState();
  EXPECT_EQ(state.PlayerName(), "N/A");
  // Every craft starts with only its first skin unlocked when no profile was read.
  for (int c = 0; c < state.CraftCount(); ++c) {
    EXPECT_TRUE(state.GetCraft(c).GetSkin(0).unlocked) << c;
    EXPECT_FALSE(state.GetCraft(c).GetSkin(1).unlocked) << c;
  }
  // Nothing to write to: no file appears, and nothing is reported as written.
  EXPECT_FALSE(manager->SaveProfile());
  EXPECT_TRUE(errors.empty());
}

TEST_F(GameManagerProfile, ResultsAndUnlocksAreWrittenAndComeBackAtTheNextStart) {
  const std::string path = WriteProfiles(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Profiles><Checksum>0</Checksum>"
      "<Player Id=\"Player\"><Sponsor>false</Sponsor><Cup/></Player></Profiles>\n");
  manager->Profiles().LoadFile(path);
  manager->Initialize();
  TGameState& state = *manager->GameState();
  TRace& first = state.Cup().GetRace(0);
  TRaceResults third;
  third.AddFinalist("a", false, 60.0f);
  third.AddFinalist("b", false, 61.0f);
  // The human finishes third, which is stored as place 2, with 62.5 s as the best time.
  third.AddFinalist("Player", true, 62.5f);
  state.RecordRaceResult(first, third);
  ASSERT_TRUE(manager->SaveProfile());
  EXPECT_TRUE(errors.empty());

  // The game ends through the manager: the profile is written once more, then the program ends.
  std::filesystem::remove(path);
  manager->EndGame();
  EXPECT_EQ(terminations, 1);
  ASSERT_TRUE(std::filesystem::exists(path));
  // Only the profile: no temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

  // The next start, from the file alone.
  TProfiles profiles;
  profiles.LoadFile(path);
  ASSERT_TRUE(profiles.SelectPlayer(0));
  TGameState restarted(nullptr, nullptr, TEST_DIST_DIR "/data/Game.ini");
  restarted.LoadProfile(*profiles.Player());
  EXPECT_EQ(restarted.Cup().GetRace(0).bestPlace, 2);
  EXPECT_FLOAT_EQ(restarted.Cup().GetRace(0).bestTime, 62.5f);
  // Racing the first race unlocks the second and the race craft's second skin.
  EXPECT_FALSE(restarted.Cup().GetRace(1).locked);
  EXPECT_TRUE(restarted.RaceCraft().GetSkin(1).unlocked);
}

TEST_F(GameManagerProfile, AProfileWithoutPlayersGetsOneAndAFailedWriteIsReported) {
  const std::string path =
      WriteProfiles("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Profiles><Checksum>3</Checksum></Profiles>\n");
  manager->Profiles().LoadFile(path);
  manager->Initialize();
  EXPECT_TRUE(manager->GameState()->GetCraft(0).GetSkin(0).unlocked);
  // The file had no player, so the save adds one named "Player" and keeps the checksum read from
  // the file.
  ASSERT_TRUE(manager->SaveProfile());
  auto written = LoadProfiles(path);
  ASSERT_EQ(written->Root().Count(), 1);
  EXPECT_EQ(written->Root().GetPlayer(0).GetId(), "Player");
  EXPECT_EQ(written->Root().GetChecksum(), 3);

  // The folder gone: the write fails, and the player is told.
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(manager->SaveProfile());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("The profile could not be written"), std::string::npos) << errors[0];
}

TEST(SelfRaceSwitch, OnlyAWholeLapCountSwitchesItOn) {
  const struct {
    const char* text;
    int laps;
  } cases[] = {{nullptr, 0}, {"", 0},    {"1", 1},   {" 3 ", 3}, {"99", 99}, {"0", 0},
               {"-2", 0},    {"100", 0}, {"3x", 0},  {"x3", 0},  {"2.5", 0}, {"99999999999", 0}};
  // Only a whole number from 1 to 99 counts, with surrounding spaces allowed; anything else,
  // including null, empty, zero, negatives, 100, trailing or leading letters, decimals and values
  // past int, gives 0.
  for (const auto& c : cases) EXPECT_EQ(SelfRaceLaps(c.text), c.laps) << (c.text ? c.text : "(none)");
}

TEST(Profiles, NoProfileKeySelectsNobody) {
  const auto file = std::filesystem::temp_directory_path() / ("gm-system-" + std::to_string(getpid()) + ".ini");
  { std::ofstream(file) << "[General]\nProfiles=\n"; }
  TIniFile ini(file.string());
  TProfiles profiles;
  profiles.Load(ini);
  // An empty Profiles key means no document is loaded, so no player can be selected and Player()
  // stays null.
  EXPECT_EQ(profiles.Document(), nullptr);
  EXPECT_FALSE(profiles.SelectPlayer(0));
  EXPECT_EQ(profiles.Player(), nullptr);
  std::filesystem::remove(file);
}

}  // namespace
