#include "core/Console.h"

#include "core/FileServices.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace {

TConsole* g_console = nullptr;

// Everything the crash paths need, prepared while the program is sound, so the signal handler
// reads only this block and makes only async-signal-safe calls.
struct CrashState {
  int logFd = -1;
  volatile sig_atomic_t muted = 0;
  // Set around a copy, shared by both paths: a failure during a copy makes no second copy.
  volatile sig_atomic_t copying = 0;
  char logPath[PATH_MAX] = {};
  // user folder + "ErrorLog" / "ExceptionLog"; empty when they do not fit.
  char errorPrefix[PATH_MAX] = {};
  char exceptionPrefix[PATH_MAX] = {};
};
CrashState g_crash;

constexpr int kSignals[5] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// ---- async-signal-safe helpers ----

size_t SafeLen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

void SafeWriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Appends src to dst (capacity cap, always terminated); false when it did not fit.
bool SafeAppend(char* dst, size_t cap, const char* src) {
  size_t len = SafeLen(dst);
  size_t add = SafeLen(src);
  if (len + add + 1 > cap) return false;
  for (size_t i = 0; i <= add; ++i) dst[len + i] = src[i];
  return true;
}

void SafeDecimal(char* out, long value) {
  char tmp[24];
  int i = 0;
  bool negative = value < 0;
  unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    tmp[i++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  int o = 0;
  if (negative) out[o++] = '-';
  while (i) out[o++] = tmp[--i];
  out[o] = 0;
}

// As printf's %p prints it.
void SafePointer(char* out, const void* p) {
  auto v = reinterpret_cast<uintptr_t>(p);
  if (!v) {
    std::memcpy(out, "(nil)", 6);
    return;
  }
  char tmp[20];
  int i = 0;
  while (v) {
    tmp[i++] = "0123456789abcdef"[v & 15];
    v >>= 4;
  }
  int o = 0;
  out[o++] = '0';
  out[o++] = 'x';
  while (i) out[o++] = tmp[--i];
  out[o] = 0;
}

// Copies the file src to the first of prefix + ext, prefix + "1" + ext, prefix + "2" + ext, ...
// that does not exist yet. O_EXCL makes "does not exist" and "never overwrite" one step.
// Names are joined, never formatted, so a "%" in a folder name is just a character. The name
// written goes to madeName (capacity madeCap) when one is given; it stays empty when no copy
// was made.
void SafeCopyToFreeName(const char* src, const char* prefix, const char* ext, char* madeName = nullptr,
                        size_t madeCap = 0) {
  if (madeName && madeCap) madeName[0] = 0;
  if (!*src || !*prefix) return;
  for (long n = 0; n < 1000000; ++n) {
    char candidate[PATH_MAX + 32] = {};
    char number[24] = {};
    if (n > 0) SafeDecimal(number, n);
    if (!SafeAppend(candidate, sizeof(candidate), prefix) || !SafeAppend(candidate, sizeof(candidate), number) ||
        !SafeAppend(candidate, sizeof(candidate), ext))
      return;
    int out = ::open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
      if (errno == EEXIST) continue;
      if (errno == EINTR) {
        --n;
        continue;
      }
      return;
    }
    int in = ::open(src, O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
      char buffer[4096];
      for (;;) {
        ssize_t got = ::read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        SafeWriteAll(out, buffer, static_cast<size_t>(got));
      }
      ::close(in);
    }
    ::close(out);
    if (madeName && madeCap && !SafeAppend(madeName, madeCap, candidate)) madeName[0] = 0;
    return;
  }
}

// The code address of the fault when the context gives one, else the address the signal names.
const void* FaultAddress(const siginfo_t* info, void* context) {
#if defined(__x86_64__)
  if (context) return reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  if (context) return reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#endif
  return info ? info->si_addr : nullptr;
}

int ErrorCodeOfSignal(int sig) {
  switch (sig) {
  case SIGFPE: return reDivByZero;
  case SIGILL: return rePrivInstruction;
  // Our builds abort on a failed library check (_GLIBCXX_ASSERTIONS), a range check as a rule.
  case SIGABRT: return reRangeError;
  default: return reAccessViolation;
  }
}

void RuntimeErrorSignal(int sig, siginfo_t* info, void* context) {
  char number[24], address[24];
  SafeDecimal(number, ErrorCodeOfSignal(sig));
  SafePointer(address, FaultAddress(info, context));
  char text[128] = {};
  SafeAppend(text, sizeof(text), "Runtime Error ");
  SafeAppend(text, sizeof(text), number);
  SafeAppend(text, sizeof(text), " at address ");
  SafeAppend(text, sizeof(text), address);

  if (g_crash.logFd >= 0 && !g_crash.muted) {
    SafeWriteAll(g_crash.logFd, "Runtime Error: ", 15);
    SafeWriteAll(g_crash.logFd, text, SafeLen(text));
    SafeWriteAll(g_crash.logFd, "\n", 1);
  }
  if (!g_crash.copying) {
    g_crash.copying = 1;
    SafeCopyToFreeName(g_crash.logPath, g_crash.errorPrefix, ".txt");
    g_crash.copying = 0;
  }
  // No window from a signal handler: the box's text goes to stderr.
  SafeWriteAll(STDERR_FILENO, "Runtime Error: ", 15);
  SafeWriteAll(STDERR_FILENO, text, SafeLen(text));
  SafeWriteAll(STDERR_FILENO, "\n", 1);
  ::_exit(1);
}

// ---- the ordinary crash path ----

// The caption of the crash box: the program's name.
std::string CrashCaption() {
  const std::string title = ExecutableTitle();
  return title.empty() ? std::string("Error") : title;
}

// logText is the developer's report (class, address) for the log and stderr; playerText what
// the box says: what is wrong and, where the data names it, which file.
[[noreturn]] void EndProgram(const char* category, const std::string& logText, const std::string& playerText,
                             const char* copyPrefix, const char* caption) {
  // A failure while ending (a throw from the box, say) must not start the report again.
  static bool ending = false;
  if (ending) ::_exit(1);
  ending = true;
  if (g_console) {
    g_console->Log(category, logText, true);
  } else if (g_crash.logFd >= 0 && !g_crash.muted) {
    // The console was unwound by this very exception; its log is still open.
    std::string line = std::string(category) + ": " + logText + "\n";
    SafeWriteAll(g_crash.logFd, line.data(), line.size());
  }
  char copy[PATH_MAX + 32] = {};
  if (!g_crash.copying && g_crash.logFd >= 0) {
    g_crash.copying = 1;
    SafeCopyToFreeName(g_crash.logPath, copyPrefix, ".txt", copy, sizeof(copy));
    g_crash.copying = 0;
  }
  // The entry is logged and copied already; the box need not log it again. The report goes
  // to stderr as well, so it is not lost when no log exists (the log file could not be made)
  // or the box cannot appear; once: a box that cannot be shown adds nothing there. Headless,
  // the box's own words follow, as every headless box's do.
  SetMessageBoxSink(nullptr);
  const std::string line = std::string(caption) + ": " + logText + "\n";
  SafeWriteAll(STDERR_FILENO, line.data(), line.size());
  std::string boxText = playerText;
  if (copy[0]) boxText += std::string("\n\nThe details are kept in ") + copy;
  ShowMessageBox(boxText, CrashCaption(), TMessageBoxKind::Error,
                 IsHeadless() ? TMessageBoxFallback::Stderr : TMessageBoxFallback::None);
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(1);
}

std::string Demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

std::string ClassNameOf(const std::exception& e) {
  if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->ClassName();
  return Demangled(typeid(e).name());
}

[[noreturn]] void UnhandledAt(const std::exception& e, const void* address) {
  std::string message = e.what();
  if (auto* ours = dynamic_cast<const Exception*>(&e)) message = ours->Message();
  EndProgram("Unhandled exception",
             Format("%s at address %p with message: %s", ClassNameOf(e).c_str(), address, message.c_str()), message,
             g_crash.exceptionPrefix, "Unhandled exception");
}

[[noreturn]] void UnknownAt(const std::string& className, const void* address) {
  EndProgram("Unhandled exception", Format("unknown exception %s at address %p", className.c_str(), address),
             "The program stopped on an unexpected error.", g_crash.exceptionPrefix, "Unhandled exception");
}

[[noreturn]] void ReportCurrent(const void* address) {
  std::exception_ptr current = std::current_exception();
  if (!current) UnknownAt("(none)", address);
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    UnhandledAt(e, address);
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    UnknownAt(type ? Demangled(type->name()) : std::string("(unknown)"), address);
  }
}

void TerminateHandler() { ReportCurrent(__builtin_return_address(0)); }

void CopyInto(char* dst, size_t cap, const std::string& a, const char* b = "") {
  dst[0] = 0;
  if (!SafeAppend(dst, cap, a.c_str()) || !SafeAppend(dst, cap, b)) dst[0] = 0;
}

// The extension of a file name: from its last "." after the last separator; empty when none.
size_t ExtensionStart(const std::string& name) {
  size_t dot = name.rfind('.');
  size_t sep = name.find_last_of("/\\");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name.size();
  return dot;
}

} // namespace

TConsole* Console() { return g_console; }

void ConsoleLog(const std::string& category, const std::string& message) {
  if (g_console) g_console->Log(category, message, true);
}

TConsole::TConsole(bool withLogFile, std::string userFolder, std::string title, bool installHandlers) {
  if (userFolder.empty() && FileServices()) userFolder = FileServices()->UserFolder();
  if (!userFolder.empty() && userFolder.back() != '/') userFolder += '/';
  if (title.empty()) title = ExecutableTitle();
  userFolder_ = userFolder;
  if (withLogFile) {
    logFileName_ = userFolder_ + title + "Log.txt";
    fd_ = ::open(logFileName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
      throw ELogFileError("Cannot create the log file " + logFileName_ + ": " + std::strerror(errno));
  }

  if (g_crash.logFd >= 0 && !g_console) ::close(g_crash.logFd); // a retired console's log
  g_console = this;
  g_crash.logFd = fd_;
  g_crash.muted = 0;
  g_crash.copying = 0;
  CopyInto(g_crash.logPath, sizeof(g_crash.logPath), logFileName_);
  CopyInto(g_crash.errorPrefix, sizeof(g_crash.errorPrefix), userFolder_, "ErrorLog");
  CopyInto(g_crash.exceptionPrefix, sizeof(g_crash.exceptionPrefix), userFolder_, "ExceptionLog");
  // Message boxes shown by any layer go to the log as well.
  SetMessageBoxSink([](const std::string& line) { ConsoleLog("MessageBox", line); });

  if (installHandlers) {
    previousTerminate_ = std::set_terminate(TerminateHandler);
    // A stack overflow is a SIGSEGV too: give the handler a stack of its own unless one is set.
    static char alternateStack[64 * 1024];
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
      stack_t ss {};
      ss.ss_sp = alternateStack;
      ss.ss_size = sizeof(alternateStack);
      ::sigaltstack(&ss, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = RuntimeErrorSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a fault inside the handler ends the process the default way.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int i = 0; i < 5; ++i) ::sigaction(kSignals[i], &action, &previousActions_[i]);
    handlersInstalled_ = true;
  }
}

TConsole::~TConsole() {
  if (g_console == this && fd_ >= 0 && std::uncaught_exceptions() > 0) {
    // Unwound by an exception that a main's catch-all will report: the crash paths keep the
    // log file and the handlers (the process is ending). A later console closes the file.
    g_console = nullptr;
    SetMessageBoxSink(nullptr);
    return;
  }
  if (handlersInstalled_) {
    for (int i = 0; i < 5; ++i) ::sigaction(kSignals[i], &previousActions_[i], nullptr);
    std::set_terminate(previousTerminate_);
  }
  if (g_console == this) {
    SetMessageBoxSink(nullptr);
    g_console = nullptr;
    g_crash.logFd = -1;
    g_crash.logPath[0] = 0;
    g_crash.errorPrefix[0] = 0;
    g_crash.exceptionPrefix[0] = 0;
  }
  if (fd_ >= 0) ::close(fd_);
}

void TConsole::Log(const std::string& category, const std::string& message, bool flush) {
  WriteLine(category + ": " + message, flush);
}

void TConsole::WriteLine(const std::string& text, bool flush) {
  if (muted_) return;
  if (fd_ >= 0) {
    std::string line = text + "\n";
    SafeWriteAll(fd_, line.data(), line.size());
  }
  if (outListener_) outListener_->WriteLine(text);
}

void TConsole::SetMuted(bool muted) {
  muted_ = muted;
  if (g_console == this) g_crash.muted = muted ? 1 : 0;
}

void TConsole::SaveLogCopy(const std::string& name) {
  if (fd_ < 0) return;
  std::string prefix, extension;
  if (name.empty()) {
    prefix = userFolder_ + "Log";
    extension = ".txt";
  } else {
    size_t dot = ExtensionStart(name);
    prefix = name.substr(0, dot);
    extension = name.substr(dot);
  }
  SafeCopyToFreeName(logFileName_.c_str(), prefix.c_str(), extension.c_str());
}

void HandleUnhandledException(const std::exception& e) { UnhandledAt(e, __builtin_return_address(0)); }

void HandleCurrentException() { ReportCurrent(__builtin_return_address(0)); }

void HandleRuntimeError(int errorCode, const void* address) {
  EndProgram("Runtime Error", Format("Runtime Error %d at address %p", errorCode, address),
             Format("The program stopped on an internal error (Runtime Error %d).", errorCode), g_crash.errorPrefix,
             "Runtime Error");
}

void RuntimeError(int errorCode) { HandleRuntimeError(errorCode, __builtin_return_address(0)); }
