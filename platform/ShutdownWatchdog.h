#pragma once
// A last resort for SIGTERM and SIGINT: a frame stuck in a driver call (or in any loop of its
// own) never gets back to the event loop, where the signal's quit request waits. The watchdog
// ends the process when such a signal arrived while the loop ran and the loop has not returned
// within the grace time. Whenever the loop is alive it returns first, and the program's orderly
// shutdown runs as usual.
//
// The signal handler only records the signal (async-signal-safe) and passes it on to the
// handler that was there before (SDL's, which queues the quit request); a watchdog thread does
// the waiting. Signals while no loop runs are left to that handler alone.
//
// TApplication::Run calls the two loop functions; the first LoopStarted installs the handler
// and starts the thread (once per process).

// Seconds a running loop has to return after the signal.
inline constexpr double ShutdownGraceSeconds = 5.0;

void ShutdownWatchdogLoopStarted();
void ShutdownWatchdogLoopReturned();
