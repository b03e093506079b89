#pragma once
// What the log's first line says about the running program: the day it was built and its
// version, so a log sent in tells which build wrote it.
#include <string>

// "Build 2025-06-13, version 0.1.0".
std::string BuildLabel();
// The version alone ("0.1.0"), from the build's project version.
const char* BuildVersion();
// The compiler's date ("Jun 13 2025") as "2025-06-13"; the text unchanged when it is not such a
// date.
std::string IsoBuildDate(const std::string& compilerDate);
