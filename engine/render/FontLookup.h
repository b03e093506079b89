#pragma once
// The system's font file for a family and style, as fontconfig matches it (the closest face it
// has: "sans-serif" bold gives DejaVu Sans Bold here). Empty when fontconfig cannot start or
// finds no file. Used by the debug drawing's outline font and the GUI's system fonts.
#include <string>

std::string FindFontFile(const std::string& family, bool bold, bool italic);
