#pragma once
// A string list's text: its lines, each ended by a line break, and back.
#include <string>
#include <string_view>
#include <vector>

// "\r\n", "\r" and "\n" each end a line; text after the last line break is a line of its own,
// so a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// Each line followed by lineBreak.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineBreak);
