#pragma once
// The process-wide log: one text file in the user folder, rewritten at every start, one
// "Category: message" line per entry. Every subsystem logs through the global console.
//
// The console also owns the two crash paths that end the program in an orderly way:
//  - an exception that nothing caught (HandleUnhandledException, HandleCurrentException, and
//    the std::terminate handler): "Unhandled exception" line, copy of the log to
//    "ExceptionLog.txt" (or the next free numbered name), message box, exit code 1.
//    The log line ("... at address ... with message: ...") always goes to stderr as well;
//    the box, captioned with the program's name, says only what a player can act on: the
//    exception's message (which names the file and what is wrong in it) and where the copy of
//    the log is. Headless, those words follow the line on stderr; a box that cannot be shown
//    (no display) adds nothing there, so the report is on stderr once;
//  - a run-time error (HandleRuntimeError, RuntimeError, and the handlers for SIGSEGV, SIGBUS,
//    SIGFPE, SIGILL and SIGABRT, which a failed library check such as _GLIBCXX_ASSERTIONS
//    raises): "Runtime Error" line, copy to "ErrorLog.txt", message box (stderr only from a
//    signal; the box names the error's number, the address stays in the log), exit code 1. Numbers of the signals: SIGSEGV and SIGBUS 216, SIGFPE 200,
//    SIGILL 218, SIGABRT 201 (in our builds an abort is a failed library range check).
//    The signal handler makes only async-signal-safe calls, on an alternate stack.
//    Under AddressSanitizer nothing needs setting: the sanitizer lets these handlers replace
//    its own (allow_user_segv_handler, on by default).
// Both end the process with _exit(1): nothing after them runs, not even static destructors.
//
// How a main installs them:
//   int main() {
//     try {
//       ... create the file services, then the console (it installs the handlers), run ...
//     } catch (...) {
//       HandleCurrentException();   // logs (when a console exists), copies, tells, exit 1
//     }
//   }
// A console unwound by the exception on its way to that catch-all keeps its log file open for
// the report, so the entry and the copy are made all the same. Letting the exception leave
// main uncaught works as well (the terminate handler reports it, nothing is unwound), but
// only once a console has installed the handlers.
// When the log file cannot be created, TConsole's constructor raises ELogFileError before
// installing anything; the catch-all above reports it on stderr (and in the message box) and
// ends the program with exit code 1.
//
// Main thread only; the console has no lock.
#include "platform/Exception.h"

#include <csignal>
#include <exception>
#include <string>

class IConsoleOutListener {
public:
  virtual ~IConsoleOutListener() = default;
  virtual void WriteLine(const std::string& text) = 0;
};

// The log file could not be created.
class ELogFileError : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "ELogFileError"; }
};

class TConsole {
public:
  // withLogFile: creates (truncating) userFolder + title + "Log.txt". An empty userFolder
  // takes the file services' user folder; an empty title the executable's base name.
  // installHandlers: installs the terminate and signal handlers (restored on destruction).
  // Registers itself as Console(). Raises ELogFileError when the log file cannot be created.
  explicit TConsole(bool withLogFile, std::string userFolder = {}, std::string title = {},
                    bool installHandlers = true);
  ~TConsole();
  TConsole(const TConsole&) = delete;
  TConsole& operator=(const TConsole&) = delete;

  // WriteLine(category + ": " + message).
  void Log(const std::string& category, const std::string& message, bool flush = true);
  // Nothing while muted; otherwise the line goes to the log file (when opened), then to the
  // out listener. Every line is handed to the system at once, whatever flush says, so a crash
  // copy holds everything logged before it.
  void WriteLine(const std::string& text, bool flush = true);
  // Copies the log to name, or to the first free of name with 1, 2, 3, ... inserted before its
  // extension; an empty name means user folder + "Log.txt". Never overwrites a file. Nothing
  // when no log file is open.
  void SaveLogCopy(const std::string& name);

  void SetOutListener(IConsoleOutListener* listener) { outListener_ = listener; }
  IConsoleOutListener* OutListener() const { return outListener_; }
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }
  bool Opened() const { return fd_ >= 0; }
  const std::string& LogFileName() const { return logFileName_; }
  const std::string& UserFolder() const { return userFolder_; }

private:
  std::string userFolder_;
  std::string logFileName_;
  int fd_ = -1;
  bool muted_ = false;
  bool handlersInstalled_ = false;
  IConsoleOutListener* outListener_ = nullptr;
  std::terminate_handler previousTerminate_ = nullptr;
  struct sigaction previousActions_[5] {};
};

// The console of the process, or nullptr before one exists (tests, tools).
TConsole* Console();

// Logs through the console when one exists; without a console nothing is written.
void ConsoleLog(const std::string& category, const std::string& message);

// Run-time error numbers.
constexpr int reDivByZero = 200;
constexpr int reRangeError = 201;
constexpr int reInvalidPtr = 204;
constexpr int reIntOverflow = 215;
constexpr int reAccessViolation = 216;
constexpr int rePrivInstruction = 218;

// The crash paths. None returns; each ends the process with exit code 1. They work without a
// console too (no log line, no copy).
[[noreturn]] void HandleUnhandledException(const std::exception& e);
// For a catch-all: reports the exception in flight (std::exception or any other type).
[[noreturn]] void HandleCurrentException();
[[noreturn]] void HandleRuntimeError(int errorCode, const void* address);
// A failed run-time check at the caller: HandleRuntimeError(errorCode, caller's address).
[[noreturn]] __attribute__((noinline)) void RuntimeError(int errorCode);

// Checked helpers for the builds that keep range and overflow checks.
inline void RangeCheck(bool inRange) {
  if (!inRange) RuntimeError(reRangeError);
}
template <typename T>
T CheckedAdd(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) RuntimeError(reIntOverflow);
  return r;
}
template <typename T>
T CheckedMul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) RuntimeError(reIntOverflow);
  return r;
}
