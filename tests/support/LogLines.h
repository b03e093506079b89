#pragma once
// The console's lines, caught for a test that checks what was logged.
#include <string>
#include <vector>

#include "core/Console.h"

struct TCaughtLogLines : IConsoleOutListener {
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  bool Contains(const std::string& part) const {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};
