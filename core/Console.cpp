#include "core/Console.h"

// Minimal console until the log file lands: no console exists, logging is a no-op.
TConsole* Console() { return nullptr; }

void ConsoleLog(const std::string&, const std::string&) {}
