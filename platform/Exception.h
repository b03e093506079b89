#pragma once
// The exception classes every layer raises. A message of an engine error starts, as a rule,
// with "TClass.Method: ", so a log line alone says where a data error was found.
#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  // The class name as messages and the crash handlers show it.
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

// Run-time and data errors of the engine and the game.
class EEngineError : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EEngineError"; }
};

// A text that does not convert to the value asked for.
class EConvertError : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EConvertError"; }
};

// A failed assertion: a programming error, with the source file and line in its message.
class EAssertionFailed : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EAssertionFailed"; }
};

// The class name of any exception: ours report their own, others are "std::exception".
inline const char* ExceptionClassName(const std::exception& e) noexcept {
  if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->ClassName();
  return "std::exception";
}
