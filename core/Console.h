#pragma once
// The process-wide log: one text file in the user folder, rewritten at every start, one
// "Category: message" line per entry. Every subsystem logs through the global console.
#include <string>

class IConsoleOutListener {
public:
  virtual ~IConsoleOutListener() = default;
  virtual void WriteLine(const std::string& text) = 0;
};

class TConsole;
// The console of the process, or nullptr before one exists (tests, tools).
TConsole* Console();

// Logs through the console when one exists; without a console nothing is written.
void ConsoleLog(const std::string& category, const std::string& message);
