/*
 * Makes data-file errors readable. EscapedText keeps printable ASCII and well-formed multi-byte
 * UTF-8, checked by Utf8SequenceLength, and writes every other byte as \xNN. RethrowNamingFile
 * runs inside a catch block: it rethrows the active exception with the file name put in front of
 * the message once, and keeps the class when it is Exception, EEngineError or EConvertError.
 */
#include "platform/DataError.h"

#include <cstdint>

#include "platform/Exception.h"
#include "platform/Format.h"

namespace {
// The length of the well-formed UTF-8 sequence of two or more bytes at text[at], or 0.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t length = 0;
  uint32_t code = 0;
  // These lead-byte ranges leave out C0 and C1, whose sequences are always overlong, and F5 and
  // above.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the text is not well formed.
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not text.
  static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}
}  // namespace

std::string EscapedText(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    const auto c = static_cast<uint8_t>(raw[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += raw[i++];
    } else if (const size_t n = c >= 0x80 ? Utf8SequenceLength(raw, i) : 0) {
      out.append(raw, i, n);
      i += n;
    } else {
      out += Format("\\x%02X", unsigned(c));
      ++i;
    }
  }
  return out;
}

void RethrowNamingFile(const std::string& fileName) {
  try {
    // This rethrows the exception in flight; outside a catch block it would call std::terminate.
    throw;
  } catch (const EAssertionFailed&) {
    throw;
  } catch (const Exception& e) {
    // A message that already names the file passes unchanged, so nested NamingFile calls add the
    // prefix only once.
    if (fileName.empty() || e.Message().find(fileName) != std::string::npos) throw;
    const std::string message = fileName + ": " + e.Message();
    if (dynamic_cast<const EConvertError*>(&e)) throw EConvertError(message);
    if (dynamic_cast<const EEngineError*>(&e)) throw EEngineError(message);
    // Any other Exception subclass comes back as a plain Exception with the prefixed message.
    throw Exception(message);
  }
}
