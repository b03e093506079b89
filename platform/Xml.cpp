/*
 * Implements TXmlDocument and TXmlNode over pugixml. Loading removes a UTF-8 byte-order mark,
 * refuses UTF-16 and transcodes a declared legacy encoding to UTF-8 with iconv. It then notes the
 * layout from the UTF-8 text (line ends, indent unit, empty-tag form) and parses, keeping the
 * declaration, comments and processing instructions. Saving reverses those steps: it serialises
 * with the remembered indent, restores "<a/>", CRLF and the mark, and transcodes to the declared
 * encoding. Characters the encoding cannot hold become character references. Node reads share
 * ReadTyped, whose errors name the file through the node's document and the element through Path.
 */
#include "platform/Xml.h"

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/Convert.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

// Name put in messages for a document without a file name.
const std::string kNoFile = "<memory>";

// Dashes and underscores are dropped and letters lowered, so "UTF-8", "utf_8" and "Utf8" all
// match; an empty name counts as UTF-8, which is what a file without a declared encoding is.
bool IsUtf8Name(std::string_view encoding) {
  std::string e;
  for (char c : encoding)
    if (c != '-' && c != '_') e += AsciiLower(c);
  return e.empty() || e == "utf8";
}

// The encoding named by the XML declaration at the start of the bytes ("" when none).
std::string DeclaredEncoding(std::string_view bytes) {
  // Only a declaration at byte 0 counts, so the caller strips a byte-order mark first. The search
  // for "encoding" stops at "?>", so the word in the body is not taken; e.g. `<?xml version="1.0"
  // encoding = 'iso-8859-2'?>` gives "iso-8859-2".
  if (bytes.substr(0, 5) != "<?xml") return {};
  size_t end = bytes.find("?>");
  std::string_view decl = bytes.substr(0, end);
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  // Steps past the eight letters of "encoding", then blanks, "=", blanks and the opening quote.
  at += 8;
  while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n')) ++at;
  if (at >= decl.size() || decl[at] != '=') return {};
  ++at;
  while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n')) ++at;
  if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
  char quote = decl[at++];
  size_t close = decl.find(quote, at);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(at, close - at));
}

// Owns one iconv descriptor; iconv_open reports failure as (iconv_t)-1, so only a descriptor that
// opened is closed.
class Iconv {
public:
  Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts as much as possible; returns errno of the stop (0 when all input was used).
  int Convert(const char*& in, size_t& inLeft, std::string& out) {
    // Output goes through a fixed buffer: E2BIG only means the buffer filled, so its contents are
    // appended and the loop goes on. Any other error returns with `in` and `inLeft` at the byte
    // conversion stopped on, which the callers use as an offset or to resume.
    char buffer[4096];
    while (inLeft > 0) {
      char* inPtr = const_cast<char*>(in);
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      // errno is taken at once, before the append can change it.
      int err = r == static_cast<size_t>(-1) ? errno : 0;
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      in = inPtr;
      if (err == E2BIG) continue;
      if (err != 0) return err;
    }
    // Flush any shift state.
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // A call with null input writes the sequence that returns a stateful encoding to its initial
    // state.
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    return 0;
  }

private:
  iconv_t cd_;
};

// Decodes one UTF-8 sequence; returns its length (0 when malformed).
size_t DecodeUtf8(const char* p, size_t left, uint32_t& code) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // Length from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; a
  // continuation byte or a higher lead gives 0. E.g. C3 A9: 0xC3>>5 is 6, so 2 bytes, code
  // (0x03<<6)|0x29 = 0xE9.
  size_t len = u[0] < 0x80 ? 1 : (u[0] >> 5) == 6 ? 2 : (u[0] >> 4) == 14 ? 3 : (u[0] >> 3) == 30 ? 4 : 0;
  if (len == 0 || len > left) return 0;
  code = len == 1 ? u[0] : len == 2 ? (u[0] & 0x1F) : len == 3 ? (u[0] & 0x0F) : (u[0] & 0x07);
  for (size_t i = 1; i < len; ++i) {
    if ((u[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (u[i] & 0x3F);
  }
  return len;
}

// pugi's error offset is in bytes of UTF-8, but columns count characters: continuation bytes
// (10xxxxxx) do not advance the column, so an error right after "é" at a line's start is column 2.
void LineAndColumn(std::string_view text, size_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
}

// The indentation unit of a file: the leading blanks of the first indented element line.
std::string DetectIndent(std::string_view text) {
  // Only lines after a newline are looked at; the first whose leading blanks are followed by "<"
  // decides, e.g. "<a>\n  <b/>" gives two spaces. With no indented line the unit is a tab.
  size_t pos = 0;
  while ((pos = text.find('\n', pos)) != std::string_view::npos) {
    ++pos;
    size_t start = pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos > start && pos < text.size() && text[pos] == '<') return std::string(text.substr(start, pos - start));
  }
  return "\t";
}

// Calls found(pos) with the position of the "/" of each "/>" that closes an empty element, in
// order, until it returns true. Text, attribute values, comments, CDATA, processing
// instructions and declarations are passed over.
template <typename F>
void ScanEmptyTagEnds(std::string_view xml, F&& found) {
  size_t i = 0;
  // Moves past the end marker, or to the end of the text when it never comes.
  auto skipPast = [&](std::string_view end) {
    const size_t stop = xml.find(end, i);
    i = stop == std::string_view::npos ? xml.size() : stop + end.size();
  };
  while (i < xml.size()) {
    if (xml[i] != '<') {
      ++i;
    } else if (xml.substr(i, 4) == "<!--") {
      skipPast("-->");
    } else if (xml.substr(i, 9) == "<![CDATA[") {
      skipPast("]]>");
    } else if (xml.substr(i, 2) == "<?" || xml.substr(i, 2) == "<!") {
      // Other declarations such as DOCTYPE end at their first ">".
      skipPast(">");
    } else {
      // An element tag: quotes are the only place a ">" may stand inside it.
      char quote = 0;
      // Scanning starts after "<"; closing tags pass through here too, but never end in "/>".
      for (++i; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          // A "/" just before an unquoted ">" marks an empty element; when found returns false, i
          // moves past ">" and the scan goes on.
          if (xml[i - 1] == '/' && found(i - 1)) return;
          ++i;
          break;
        }
      }
    }
  }
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the file closes its empty elements as "<a/>" rather than "<a />": its first empty
// element decides; a file without one takes the library's form.
bool DetectTightEmptyTags(std::string_view text) {
  bool tight = false;
  // The callback stops the scan at the first empty element, so only that one decides.
  ScanEmptyTagEnds(text, [&](size_t slash) {
    tight = slash > 0 && !IsXmlBlank(text[slash - 1]);
    return true;
  });
  return tight;
}

// The library's " />" ending of empty elements as "/>".
std::string TightenEmptyTags(const std::string& xml) {
  // `copied` is the first byte not yet copied. For each " />" the text up to the space is copied
  // and the space skipped, e.g. "<a />": slash 3 copies "<a", copied becomes 3, and the tail "/>"
  // follows, giving "<a/>".
  std::string out;
  out.reserve(xml.size());
  size_t copied = 0;
  ScanEmptyTagEnds(xml, [&](size_t slash) {
    if (slash > 0 && xml[slash - 1] == ' ') {
      out.append(xml, copied, slash - 1 - copied);
      copied = slash;
    }
    return false;
  });
  out.append(xml, copied, std::string::npos);
  return out;
}

// pugi looks names up as C strings, so views are copied into terminated strings.
std::string S(std::string_view v) { return std::string(v); }

}  // namespace

// ---------------- TXmlNode ----------------

const std::string& TXmlNode::FileName() const { return document_ ? document_->FileName() : kNoFile; }

// Names are gathered leaf first until the document node, so a null node gives "". The loop runs
// from the root down; level is the depth from the root and i the distance from the leaf. Only
// levels at least 4 from both ends are replaced by one "/...": ten levels r0..r9 give
// "r0/r1/r2/r3/.../r6/r7/r8/r9", while eight show in full.
std::string TXmlNode::Path() const {
  std::vector<const char*> names;
  for (pugi::xml_node n = node_; n && n.type() == pugi::node_element; n = n.parent()) names.push_back(n.name());
  // A deep element keeps its first and last levels: the message stays readable.
  constexpr size_t kEnds = 4;
  std::string path;
  for (size_t i = names.size(); i-- > 0;) {
    const size_t level = names.size() - 1 - i;
    if (level >= kEnds && i >= kEnds) {
      if (level == kEnds) path += "/...";
      continue;
    }
    if (!path.empty()) path += '/';
    path += names[i];
  }
  return path;
}

void TXmlNode::RaiseError(std::string_view attribute, const std::string& problem) const {
  const std::string& file = FileName();
  // Gives e.g. `file: element "a/b", attribute "x": problem`; the attribute part only appears when
  // one is named.
  std::string where = Format("%s: element \"%s\"", file.empty() ? kNoFile.c_str() : file.c_str(), Path().c_str());
  if (!attribute.empty()) where += Format(", attribute \"%.*s\"", static_cast<int>(attribute.size()), attribute.data());
  throw EEngineError(where + ": " + problem);
}

void TXmlNode::CheckNesting(int depth, std::string_view reader) const {
  // Depth 100 still passes; 101 raises the subclass, so wrapping readers can pass it on unchanged.
  if (depth <= kMaxXmlNesting) return;
  const std::string& file = FileName();
  throw EXmlNestingError(Format("%.*s: %s: element \"%s\": nested more than %d levels deep", int(reader.size()),
                                reader.data(), file.empty() ? kNoFile.c_str() : file.c_str(), Path().c_str(),
                                kMaxXmlNesting));
}

bool TXmlNode::HasAttribute(std::string_view name) const { return static_cast<bool>(node_.attribute(S(name).c_str())); }

std::vector<std::pair<std::string, std::string>> TXmlNode::Attributes() const {
  std::vector<std::pair<std::string, std::string>> list;
  for (pugi::xml_attribute a : node_.attributes()) list.emplace_back(a.name(), a.value());
  return list;
}

namespace {

// One typed read: missing -> default (or error when required), bad -> error.
template <typename T, typename TryFn>
T ReadTyped(const TXmlNode& node, std::string_view attribute, const char* value, bool present, T def, bool required,
            TryFn tryFn, const char* kind) {
  // Missing gives the default, or "missing value" when required. A present value that does not
  // convert is an error even for the non-required reads; its text is escaped in the message.
  if (!present) {
    if (required) node.RaiseError(attribute, "missing value");
    return def;
  }
  T result{};
  if (!tryFn(value, result))
    node.RaiseError(attribute, Format("'%s' is not a valid %s", EscapedText(value).c_str(), kind));
  return result;
}

}  // namespace

// Read* on a null node finds no attribute and so returns the default. Required* first tells a
// missing element from a missing attribute, then calls ReadTyped with present true.
#define XML_ATTR_READERS(Type, Name, TryFn, Kind)                                                       \
  Type TXmlNode::Read##Name(std::string_view attribute, Type def) const {                              \
    pugi::xml_attribute a = node_.attribute(S(attribute).c_str());                                     \
    return ReadTyped<Type>(*this, attribute, a.value(), static_cast<bool>(a), def, false, TryFn, Kind); \
  }                                                                                                    \
  Type TXmlNode::Required##Name(std::string_view attribute) const {                                    \
    if (!node_) RaiseError(attribute, "element missing");                                              \
    pugi::xml_attribute a = node_.attribute(S(attribute).c_str());                                     \
    if (!a) RaiseError(attribute, "attribute missing");                                                \
    return ReadTyped<Type>(*this, attribute, a.value(), true, Type{}, true, TryFn, Kind);              \
  }

XML_ATTR_READERS(int32_t, Integer, TryStrToInt, "integer value")
XML_ATTR_READERS(float, Float, TryStrToFloat, "floating point value")
XML_ATTR_READERS(double, Double, TryStrToDouble, "floating point value")
XML_ATTR_READERS(bool, Bool, TryStrToBool, "boolean value")

std::string TXmlNode::ReadString(std::string_view attribute, std::string_view def) const {
  // Never raises: any text, the empty one included, is returned as it stands.
  pugi::xml_attribute a = node_.attribute(S(attribute).c_str());
  return a ? std::string(a.value()) : std::string(def);
}

std::string TXmlNode::RequiredString(std::string_view attribute) const {
  if (!node_) RaiseError(attribute, "element missing");
  pugi::xml_attribute a = node_.attribute(S(attribute).c_str());
  if (!a) RaiseError(attribute, "attribute missing");
  return a.value();
}

// pugi's child_value: the value of the first text or CDATA child, "" when there is none.
std::string TXmlNode::Text() const { return node_.child_value(); }

// The text of the child is converted, so an empty child element is tried as a value rather than
// taken as missing. The empty attribute name makes the error name only the child element.
#define XML_CHILD_READERS(Type, Name, TryFn, Kind)                                                    \
  Type TXmlNode::Child##Name(std::string_view child, Type def) const {                               \
    TXmlNode c = Child(child);                                                                       \
    if (!c) return def;                                                                              \
    return ReadTyped<Type>(c, {}, c.node_.child_value(), true, def, false, TryFn, Kind);             \
  }                                                                                                  \
  Type TXmlNode::RequiredChild##Name(std::string_view child) const {                                 \
    TXmlNode c = RequiredChild(child);                                                               \
    return ReadTyped<Type>(c, {}, c.node_.child_value(), true, Type{}, true, TryFn, Kind);           \
  }

XML_CHILD_READERS(int32_t, Integer, TryStrToInt, "integer value")
XML_CHILD_READERS(float, Float, TryStrToFloat, "floating point value")
XML_CHILD_READERS(double, Double, TryStrToDouble, "floating point value")
XML_CHILD_READERS(bool, Bool, TryStrToBool, "boolean value")

std::string TXmlNode::ChildString(std::string_view child, std::string_view def) const {
  TXmlNode c = Child(child);
  return c ? c.Text() : std::string(def);
}

std::string TXmlNode::RequiredChildString(std::string_view child) const { return RequiredChild(child).Text(); }

TXmlNode TXmlNode::Child(std::string_view name) const {
  // Only element nodes count: text, comments and instructions in between are passed over.
  for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && (name.empty() || name == c.name())) return TXmlNode(c, document_);
  return {};
}

TXmlNode TXmlNode::RequiredChild(std::string_view name) const {
  TXmlNode c = Child(name);
  if (!c) RaiseError({}, Format("child element \"%.*s\" missing", static_cast<int>(name.size()), name.data()));
  return c;
}

std::vector<TXmlNode> TXmlNode::Children(std::string_view name) const {
  std::vector<TXmlNode> list;
  for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && (name.empty() || name == c.name())) list.emplace_back(c, document_);
  return list;
}

size_t TXmlNode::ChildCount(std::string_view name) const {
  size_t n = 0;
  for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && (name.empty() || name == c.name())) ++n;
  return n;
}

TXmlNode TXmlNode::NextSibling(std::string_view name) const {
  for (pugi::xml_node c = node_.next_sibling(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && (name.empty() || name == c.name())) return TXmlNode(c, document_);
  return {};
}

TXmlNode TXmlNode::Parent() const {
  // The document node is not an element, so the root's Parent is a null node.
  pugi::xml_node p = node_.parent();
  return p && p.type() == pugi::node_element ? TXmlNode(p, document_) : TXmlNode();
}

TXmlNode TXmlNode::AddChild(std::string_view name) {
  return TXmlNode(node_.append_child(S(name).c_str()), document_);
}

void TXmlNode::SetText(std::string_view text) {
  while (pugi::xml_node c = node_.first_child()) node_.remove_child(c);
  node_.append_child(pugi::node_pcdata).set_value(S(text).c_str());
}

void TXmlNode::WriteString(std::string_view attribute, std::string_view value) {
  std::string name = S(attribute);
  pugi::xml_attribute a = node_.attribute(name.c_str());
  // An existing attribute is set where it stands, so the attribute order is kept; a new one goes
  // last.
  if (!a) a = node_.append_attribute(name.c_str());
  a.set_value(S(value).c_str());
}

void TXmlNode::WriteInteger(std::string_view attribute, int64_t value) { WriteString(attribute, IntToStr(value)); }
void TXmlNode::WriteFloat(std::string_view attribute, double value) { WriteString(attribute, FloatToStr(value)); }
void TXmlNode::WriteBool(std::string_view attribute, bool value) { WriteString(attribute, BoolToStr(value)); }

namespace {

// The text a single-precision value is written with, given the text there now (null: none).
std::string SingleText(const char* current, float value) {
  float old = 0.0f;
  // The current text stays when it reads back as the same float with the same sign. The sign test
  // is needed because 0.0f == -0.0f, so "0" is not kept for -0. NaN never equals itself, so it is
  // always rewritten. E.g. "0.50" reads as 0.5, so writing 0.5 keeps "0.50".
  if (current && TryStrToFloat(current, old) && old == value && std::signbit(old) == std::signbit(value)) return current;
  return SingleToStr(value);
}

}  // namespace

void TXmlNode::WriteSingle(std::string_view attribute, float value) {
  pugi::xml_attribute a = node_.attribute(S(attribute).c_str());
  WriteString(attribute, SingleText(a ? a.value() : nullptr, value));
}

void TXmlNode::WriteChildSingle(std::string_view child, float value) {
  const TXmlNode c = Child(child);
  // The text is held in a local so its c_str stays valid; a missing child passes null so no text
  // is compared.
  const std::string current = c ? c.Text() : std::string();
  WriteChildString(child, SingleText(c ? current.c_str() : nullptr, value));
}

void TXmlNode::WriteChildString(std::string_view child, std::string_view text) {
  // Only the first child of that name is written; later ones are left as they are.
  TXmlNode c = Child(child);
  if (!c) c = AddChild(child);
  c.SetText(text);
}

void TXmlNode::RemoveAttribute(std::string_view attribute) { node_.remove_attribute(S(attribute).c_str()); }

void TXmlNode::RemoveChild(const TXmlNode& child) { node_.remove_child(child.node_); }

// ---------------- TXmlDocument ----------------

TXmlDocument::TXmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}

void TXmlDocument::LoadFromFile(const std::string& fileName) {
  std::string bytes;
  // The file's name goes on to LoadFromString, so parse errors name it.
  if (!ReadWholeFile(fileName, bytes)) throw Exception(Format("File not found: %s", fileName.c_str()));
  LoadFromString(bytes, fileName);
}

void TXmlDocument::LoadFromString(std::string_view bytes, const std::string& fileName) {
  const std::string name = fileName.empty() ? kNoFile : fileName;
  auto fail = [&](const std::string& problem) {
    throw EEngineError(Format("TXmlDocument.Load: %s: %s", name.c_str(), problem.c_str()));
  };
  // The tree is emptied first, so a load that fails leaves no elements from before.
  doc_->reset();
  fileName_ = fileName;
  // The mark is remembered for saving and removed so the declaration check finds "<?xml" at byte
  // 0.
  bom_ = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom_) bytes.remove_prefix(3);
  // FF FE and FE FF are the UTF-16 byte-order marks.
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
    fail("UTF-16 files are not supported");

  std::string utf8;
  const std::string encoding = DeclaredEncoding(bytes);
  if (!IsUtf8Name(encoding)) {
    // An encoding iconv does not know fails here, at iconv_open.
    Iconv cv("UTF-8", encoding);
    if (!cv.ok()) fail(Format("unsupported encoding \"%s\"", encoding.c_str()));
    const char* in = bytes.data();
    size_t left = bytes.size();
    // The offset counts from after any mark: 10 bytes with 3 left unconverted name byte 7.
    if (cv.Convert(in, left, utf8) != 0)
      fail(Format("byte %zu is not valid in encoding \"%s\"", bytes.size() - left, encoding.c_str()));
  } else {
    utf8 = std::string(bytes);
  }
  // One CRLF anywhere makes the whole file save with CRLF; it is checked before parsing because
  // pugi's default parsing turns line ends into LF.
  crlf_ = utf8.find("\r\n") != std::string::npos;
  indent_ = DetectIndent(utf8);
  tightEmptyTags_ = DetectTightEmptyTags(utf8);

  // pugi's default flags drop the declaration, comments, processing instructions and DOCTYPE;
  // these flags keep them so they are saved again.
  const unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                         pugi::parse_doctype;
  pugi::xml_parse_result result = doc_->load_buffer(utf8.data(), utf8.size(), flags, pugi::encoding_utf8);
  if (!result) {
    int line, column;
    LineAndColumn(utf8, static_cast<size_t>(result.offset), line, column);
    fail(Format("%s at line %d, column %d", result.description(), line, column));
  }
  // A text of only a declaration or comments parses but is refused.
  if (!doc_->document_element()) fail("no root element");
}

std::string TXmlDocument::Encoding() const {
  // Read from the tree, not from the loaded bytes, so a declaration set by Create or edited later
  // decides the saved encoding.
  for (pugi::xml_node n = doc_->first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_declaration) return n.attribute("encoding").value();
  return {};
}

std::string TXmlDocument::SaveToString() const {
  std::ostringstream out;
  // pugi writes UTF-8 with LF line ends and the remembered indent unit; the remembered layout is
  // then put back step by step.
  doc_->save(out, indent_.c_str(), pugi::format_indent, pugi::encoding_utf8);
  std::string utf8 = std::move(out).str();
  if (tightEmptyTags_) utf8 = TightenEmptyTags(utf8);
  if (crlf_) {
    std::string withCr;
    withCr.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
      // Every LF gets a CR before it.
      if (c == '\n') withCr += '\r';
      withCr += c;
    }
    utf8 = std::move(withCr);
  }
  std::string bytes = bom_ ? "\xEF\xBB\xBF" : "";
  const std::string encoding = Encoding();
  if (IsUtf8Name(encoding)) return bytes + utf8;

  // Each Convert stops at a character the target encoding cannot hold, with `in` at its first
  // byte. That character is written as a reference and conversion resumes after it: U+010D ("č")
  // into iso-8859-1 becomes "&#269;".
  Iconv cv(encoding, "UTF-8");
  if (!cv.ok())
    throw EEngineError(Format("TXmlDocument.Save: %s: unsupported encoding \"%s\"",
                              fileName_.empty() ? kNoFile.c_str() : fileName_.c_str(), encoding.c_str()));
  const char* in = utf8.data();
  size_t left = utf8.size();
  while (left > 0) {
    if (cv.Convert(in, left, bytes) == 0) break;
    // A character the encoding cannot hold: write it as a character reference.
    uint32_t code = 0;
    size_t len = DecodeUtf8(in, left, code);
    if (len == 0) {  // pugi only hands out UTF-8; a malformed byte is dropped
      len = 1;
      code = 0xFFFD;
    }
    bytes += Format("&#%u;", code);
    in += len;
    left -= len;
  }
  return bytes;
}

void TXmlDocument::SaveToFile(const std::string& fileName) {
  WriteFileAtomically(fileName, SaveToString());
  // Only reached when writing succeeded, so a failed save keeps the old file name.
  fileName_ = fileName;
}

TXmlNode TXmlDocument::Create(std::string_view rootName, std::string_view encoding) {
  // The layout returns to the defaults (tab, LF, no mark, "<a />"); the file name is left as it
  // was.
  doc_->reset();
  crlf_ = false;
  bom_ = false;
  tightEmptyTags_ = false;
  // Not `indent_ = "\t"`: GCC 12 at -O2 warns (-Wrestrict) that the literal may overlap the
  // string's own buffer, which it cannot; a character fill takes another path.
  indent_.assign(1, '\t');
  pugi::xml_node decl = doc_->append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  // With no encoding named the declaration has none, and saving writes UTF-8.
  if (!encoding.empty()) decl.append_attribute("encoding") = S(encoding).c_str();
  return TXmlNode(doc_->append_child(S(rootName).c_str()), this);
}

TXmlLayout TXmlDocument::Layout() const { return {indent_, crlf_, bom_, tightEmptyTags_}; }

void TXmlDocument::SetLayout(const TXmlLayout& layout) {
  // An empty indent becomes a tab.
  indent_ = layout.indent.empty() ? std::string(1, '\t') : layout.indent;
  crlf_ = layout.crlf;
  bom_ = layout.bom;
  tightEmptyTags_ = layout.tightEmptyTags;
}

TXmlNode TXmlDocument::DocumentElement() const { return TXmlNode(doc_->document_element(), this); }

TXmlNode TXmlDocument::RequiredDocumentElement(std::string_view name) const {
  TXmlNode root = DocumentElement();
  // Names compare exactly; with no root the message shows "" as found.
  if (!root || root.Name() != name)
    throw EEngineError(Format("TXmlDocument: %s: root element \"%.*s\" expected, found \"%s\"",
                              fileName_.empty() ? kNoFile.c_str() : fileName_.c_str(), static_cast<int>(name.size()),
                              name.data(), root ? root.Name().c_str() : ""));
  return root;
}
