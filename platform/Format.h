#pragma once
// printf-style formatting into a std::string (the messages of the engine are format patterns).
#include <string>

std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
