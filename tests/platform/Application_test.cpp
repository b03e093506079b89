/*
 * Tests the application's event loop and its message boxes. Each pass of Run calls the idle
 * handler, and every queued event goes first to the message hook, which may mark it handled, and
 * then to the handlers in the order they were added. An exception thrown by any of these becomes
 * an error box and the loop goes on. Terminate, SIGTERM or closing the window ends Run. Each test
 * starts with DestroyApplication and Initialize on a video driver that needs no display, and box
 * text reaches a sink that the fixture records.
 */
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "platform/MessageBox.h"

namespace {

// A fresh application on a video driver that needs no display, with the message boxes
// captured through the sink.
class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Headless mode makes every box return at once and write to stderr and the sink, so no test
    // waits for a click.
    setenv("ENGINE_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Each box arrives here as one line, "caption: text", with no newline.
    SetMessageBoxSink([this](const std::string& line) { boxes_.push_back(line); });
    // Drops any application an earlier test left, so Application() builds a fresh one with no
    // hook, handlers or title.
    DestroyApplication();
    // Initialize throws EEngineError when the offscreen driver cannot be used, and the dummy
    // driver is tried instead.
    try {
      Application().Initialize();
    } catch (const EEngineError&) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      Application().Initialize();
    }
    // The title becomes the caption at the front of each box line, as in "Test Program: hook
    // failed."
    Application().SetTitle("Test Program");
    // A private SDL user event type, so test events are never confused with the events SDL raises
    // itself.
    userEvent_ = SDL_RegisterEvents(1);
  }
  void TearDown() override {
    DestroyApplication();
    // The sink captures this fixture's vector and must not outlive it.
    SetMessageBoxSink(nullptr);
  }
  void Push(int code) {
    SDL_Event e{};
    e.type = userEvent_;
    e.user.code = code;
    SDL_PushEvent(&e);
  }
  bool IsUser(const SDL_Event& e) const { return e.type == userEvent_; }

  std::vector<std::string> boxes_;
  uint32_t userEvent_ = 0;
};

TEST_F(ApplicationTest, HookSeesEveryEventBeforeDispatchAndMayHandleIt) {
  TApplication& app = Application();
  std::vector<std::string> log;
  // The hook runs before the handlers; setting handled stops dispatch, which is why "hook 2" has
  // no "first 2" after it.
  app.SetMessageHook([&](const SDL_Event& e, bool& handled) {
    if (!IsUser(e)) return;
    log.push_back("hook " + std::to_string(e.user.code));
    handled = e.user.code == 2;  // the hook swallows event 2
  });
  int removable = 0;
  app.AddEventHandler([&](const SDL_Event& e) {
    if (IsUser(e)) log.push_back("first " + std::to_string(e.user.code));
  });
  // The lambda captures removable by reference, so it reads the id that this assignment stores
  // once AddEventHandler returns.
  removable = app.AddEventHandler([&](const SDL_Event& e) {
    if (!IsUser(e)) return;
    log.push_back("second " + std::to_string(e.user.code));
    // After this the handler is gone, so event 3 reaches only the first handler.
    app.RemoveEventHandler(removable);  // removing itself while dispatching is allowed
  });
  int idleCalls = 0;
  // The first idle call queues three events, all dispatched before the second idle call, and the
  // third call ends the loop.
  app.SetIdleHandler([&](bool& done) {
    ++idleCalls;
    log.push_back("idle");
    if (idleCalls == 1) {
      Push(1);
      Push(2);
      Push(3);
    } else if (idleCalls == 3) {
      app.Terminate();
    }
    // False asks for another idle call at once instead of blocking until an event arrives.
    done = false;  // keep polling: a game loop
  });
  app.Run();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(log, (std::vector<std::string>{"idle", "hook 1", "first 1", "second 1", "hook 2", "hook 3",
                                           "first 3", "idle", "idle"}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ApplicationTest, ExceptionsGoToTheErrorBoxAndTheLoopGoesOn) {
  TApplication& app = Application();
  app.SetMessageHook([&](const SDL_Event& e, bool&) {
    if (IsUser(e) && e.user.code == 1) throw EEngineError("hook failed");
  });
  std::vector<int> dispatched;
  app.AddEventHandler([&](const SDL_Event& e) {
    if (!IsUser(e)) return;
    dispatched.push_back(e.user.code);
    if (e.user.code == 2) throw std::runtime_error("handler failed.");
  });
  int idleCalls = 0;
  app.SetIdleHandler([&](bool& done) {
    done = false;
    ++idleCalls;
    // Expected box text gets its full stop added: "'x' is not a valid integer value."
    if (idleCalls == 1) throw EConvertError("'x' is not a valid integer value");
    if (idleCalls == 2) {
      Push(1);
      Push(2);
    }
    // A thrown value that is not an exception class is shown as "Unknown exception."
    if (idleCalls == 3) throw 42;
    if (idleCalls == 4) app.Terminate();
  });
  // In headless mode the box text is written to stderr as well.
  testing::internal::CaptureStderr();
  app.Run();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(idleCalls, 4);
  // Event 1's hook failed before dispatch, so it was dispatched all the same.
  EXPECT_EQ(dispatched, (std::vector<int>{1, 2}));
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Test Program: 'x' is not a valid integer value.",
                                              "Test Program: hook failed.", "Test Program: handler failed.",
                                              "Test Program: Unknown exception."}));
  EXPECT_NE(err.find("Test Program: hook failed."), std::string::npos);

  // A handler set for caught exceptions replaces the box.
  DestroyApplication();
  std::vector<std::string> caught;
  // With an exception handler set, caught exceptions go to it and no box is shown, so boxes_ keeps
  // its four lines.
  Application().SetExceptionHandler([&](const std::exception& e) { caught.push_back(e.what()); });
  Application().SetIdleHandler([&](bool&) {
    // Terminate comes first so the loop stops once the handler has seen the exception.
    Application().Terminate();
    throw EEngineError("to the handler");
  });
  Application().Run();
  EXPECT_EQ(caught, (std::vector<std::string>{"to the handler"}));
  EXPECT_EQ(boxes_.size(), 4u);
}

TEST_F(ApplicationTest, ErrorBoxEndsTheTextWithAFullStopOnlyWhenItNeedsOne) {
  // A full stop is added only to "no venue"; text that already ends in a stop, a blank or a
  // bracket, and empty text, are shown as they are.
  struct Case {
    const char *message, *shown;
  } cases[] = {
      {"no venue", "no venue."},
      {"already ends.", "already ends."},
      {"TSceneNode.SetParameter, index out of range. ", "TSceneNode.SetParameter, index out of range. "},
      {"count (7)", "count (7)"},
      {"", ""},
  };
  for (const Case& c : cases) Application().ShowException(EEngineError(c.message));
  ASSERT_EQ(boxes_.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(boxes_[i], std::string("Test Program: ") + cases[i].shown);

  // Until a title is set, the caption is the executable's name.
  DestroyApplication();
  // A fresh application with no title uses the test executable's name as its caption.
  EXPECT_EQ(Application().Title(), "test_platform");
}

TEST_F(ApplicationTest, BoxesHaveNoOwnerBeforeTheMainWindowExists) {
  DestroyApplication();
  // Boxes have no owner before Initialize, after it, and again once the main window is destroyed.
  EXPECT_EQ(MessageBoxOwner(), nullptr);
  Application().Initialize();
  EXPECT_EQ(MessageBoxOwner(), nullptr);
  SDL_Window* window =
      Application().CreateMainWindow("Main", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 32, 32, SDL_WINDOW_HIDDEN);
  EXPECT_EQ(MessageBoxOwner(), window);
  Application().DestroyMainWindow();
  EXPECT_EQ(MessageBoxOwner(), nullptr);
}

TEST_F(ApplicationTest, TerminateFromAnotherThreadWakesAWaitingLoop) {
  TApplication& app = Application();
  // No idle handler: the loop sleeps in the wait until Terminate wakes it.
  std::thread stopper([&] {
    SDL_Delay(20);
    app.Terminate();
  });
  app.Run();
  stopper.join();
  EXPECT_TRUE(app.Terminated());
}

TEST_F(ApplicationTest, SigtermAndWindowCloseEndTheLoopThroughQuit) {
  TApplication& app = Application();
  SDL_Window* window = app.CreateMainWindow("Main", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(app.MainWindow(), window);
  // There is only one main window: creating a second one throws.
  EXPECT_THROW(app.CreateMainWindow("Second", 0, 0, 8, 8, SDL_WINDOW_HIDDEN), EEngineError);

  bool quitSeen = false;
  app.SetMessageHook([&](const SDL_Event& e, bool&) { quitSeen |= e.type == SDL_QUIT; });
  app.SetIdleHandler([&](bool& done) {
    done = false;
    // Run ends even though this idle handler keeps asking for more calls.
    std::raise(SIGTERM);  // SDL turns it into SDL_QUIT
  });
  app.Run();
  EXPECT_TRUE(quitSeen);

  // A hook that marks every event handled cannot keep the program from quitting.
  DestroyApplication();
  TApplication& swallowing = Application();
  swallowing.Initialize();
  int hooked = 0;
  // The hook marks SDL_QUIT handled too, yet the loop still terminates.
  swallowing.SetMessageHook([&](const SDL_Event&, bool& handled) {
    ++hooked;
    handled = true;
  });
  swallowing.SetIdleHandler([&](bool& done) {
    done = false;
    std::raise(SIGTERM);
  });
  swallowing.Run();
  EXPECT_TRUE(swallowing.Terminated());
  EXPECT_GE(hooked, 1);

  // Closing the main window (its only window) quits as well.
  DestroyApplication();
  TApplication& second = Application();
  second.Initialize();
  SDL_Window* w = second.CreateMainWindow("Main", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  bool closeSeen = false;
  second.AddEventHandler([&](const SDL_Event& e) {
    closeSeen |= e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE;
  });
  second.SetIdleHandler([&](bool& done) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The handler clears itself during its own call, so the two events are queued only once.
    second.SetIdleHandler(nullptr);
  });
  second.Run();
  EXPECT_TRUE(closeSeen);
}

// A box does not wrap: long messages (a path, a section, a key and the rule) are broken into
// lines that fit, at blanks, after path separators, or hard.
TEST(MessageBox, LongLinesAreBrokenToFitTheBox) {
  const struct {
    std::string text;
    size_t columns;
    std::string shown;
  } cases[] = {
      {"short stays", 20, "short stays"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"first\nsecond line here", 8, "first\nsecond\nline\nhere"},
      {"/tmp/game/user/Engine.ini: bad", 12, "/tmp/game/\nuser/\nEngine.ini:\nbad"},
      {"C:\\Games\\Data\\x.kvb", 10, "C:\\Games\\\nData\\x.kvb"},
      {"abcdefghijklmnop", 5, "abcde\nfghij\nklmno\np"},
      {"", 5, ""},
  };
  // Lines break at blanks, after '/' or '\', and hard otherwise; for example "abcdefghijklmnop" at
  // 5 columns becomes pieces of 5, 5, 5 and 1. Existing newlines are kept.
  for (const auto& c : cases) EXPECT_EQ(WrapMessageText(c.text, c.columns), c.shown) << c.text;
}

TEST(MessageBox, HeadlessReturnsAtOnceToStderrAndSink) {
  setenv("ENGINE_HEADLESS", "1", 1);
  std::vector<std::string> lines;
  SetMessageBoxSink([&](const std::string& line) { lines.push_back(line); });
  testing::internal::CaptureStderr();
  ShowMessageBox("Uncompatible OpenGL version!", "Brisalune", TMessageBoxKind::Error);
  ShowMessageBox("Done", "Info");
  std::string err = testing::internal::GetCapturedStderr();
  SetMessageBoxSink(nullptr);
  // stderr gets each box with a newline; when no kind is passed a default kind is used.
  EXPECT_EQ(err, "Brisalune: Uncompatible OpenGL version!\nInfo: Done\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"Brisalune: Uncompatible OpenGL version!", "Info: Done"}));
  EXPECT_TRUE(IsHeadless());
}

}  // namespace
