#pragma once
// Errors about damaged data files. A player or designer who sees an error must be able to tell
// which file is broken, and bytes read from a damaged file must not reach a message box or the
// log as they are (control characters, invalid UTF-8).
#include <string>
#include <string_view>

// raw as message text: printable ASCII and well-formed UTF-8 sequences stay as they are, every
// other byte becomes "\xNN".
std::string EscapedText(std::string_view raw);

// Only inside a catch block: raises the exception being handled again. An Exception whose
// message does not contain fileName yet comes back with "<fileName>: " in front of its message,
// of the same class (Exception, EEngineError or EConvertError); an assertion failure and every
// other exception pass unchanged.
[[noreturn]] void RethrowNamingFile(const std::string& fileName);

// Runs read and names fileName in any data error it raises (see RethrowNamingFile).
template <class Read>
decltype(auto) NamingFile(const std::string& fileName, Read&& read) {
  try {
    return read();
  } catch (...) {
    RethrowNamingFile(fileName);
  }
}
