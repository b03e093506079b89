/*
 * Splits the sidecar text at each newline and keeps only lines that hold "=", trimming the text on
 * both sides of the first "=" and lower-casing the key; SidecarInt passes a value straight to
 * StrToInt.
 */
#include "engine/resources/Sidecar.h"

#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/TextCase.h"

namespace {
std::string TrimBlanks(const std::string& s) {
  // Only spaces and CR are dropped, tabs stay; an all-blank string comes back empty.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}
}  // namespace

TSidecarLines ReadSidecar(const std::string& sidecarName) {
  std::string text;
  if (!ReadWholeFile(sidecarName, text)) throw Exception("Cannot open file \"" + sidecarName + "\"");
  TSidecarLines lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    // On the last line pos steps one past the end and the loop test stops it, so a final line
    // without a newline is still read.
    pos = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    lines.emplace_back(LowerCase(TrimBlanks(line.substr(0, eq))), TrimBlanks(line.substr(eq + 1)));
  }
  return lines;
}

int SidecarInt(const std::string& value) { return StrToInt(value); }
