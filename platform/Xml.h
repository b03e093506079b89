#pragma once
// XML documents on pugixml, the base of every XML file format of the engine and the game.
//
// TXmlDocument owns the parsed tree and remembers the file it came from, so every error names
// the file. TXmlNode is a cheap, copyable handle to one element of a document (it must not
// outlive the document); a null node stands for "no such element".
//
// Encodings: a file whose XML declaration names a legacy 8-bit encoding (encoding="windows-1250",
// "iso-8859-2", ...) is transcoded to UTF-8 with iconv on reading, and saving writes it back in
// the encoding its declaration names then. Characters that encoding cannot hold are written as
// character references (&#NNN;). All text handed in and out of these classes is UTF-8.
//
// Formatting: comments, processing instructions and the declaration are kept; saving indents
// with the unit the loaded file used (a tab by default) and keeps CRLF line ends, a UTF-8
// byte-order mark and empty elements closed as "<a/>" when the file had them (the library's
// own form is "<a />"), so a file in that layout is written back byte for byte.
//
// Values: typed reads go through the locale-independent conversions of platform/Convert.h.
// A missing attribute or child gives the caller's default, or for the Required* variants an
// EEngineError; a value that is present but does not convert is always an EEngineError
// naming file, element and attribute. Floating-point writes use FloatToStr (15 significant
// digits), Booleans write "true"/"false".
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Exception.h"

class TXmlDocument;

// Readers that follow nested elements by recursion (scene nodes, GUI components, model nodes
// and bones) refuse elements nested deeper than this: no file of ours comes near it, and a
// damaged or hand-made file far deeper would run the reader out of stack. The parser itself
// (pugixml) is not recursive, nor is the rest of this layer.
inline constexpr int kMaxXmlNesting = 100;

// The error of a file nested too deep; a reader that wraps its children's errors passes it on
// as it is, so it keeps its one line.
class EXmlNestingError : public EEngineError {
public:
  using EEngineError::EEngineError;
};

// How a document is laid out on disk, as read from its file; a document made anew has the
// defaults. A writer that builds a new document in place of a file it read takes the file's.
struct TXmlLayout {
  std::string indent = "\t";
  bool crlf = false;
  bool bom = false;
  bool tightEmptyTags = false;  // "<a/>" rather than "<a />"
};

class TXmlNode {
public:
  TXmlNode() = default;
  TXmlNode(pugi::xml_node node, const TXmlDocument* document) : node_(node), document_(document) {}

  bool IsNull() const { return !node_; }
  explicit operator bool() const { return static_cast<bool>(node_); }
  std::string Name() const { return node_.name(); }
  // "Root/Parent/Element" for messages.
  std::string Path() const;
  pugi::xml_node Pugi() const { return node_; }
  const TXmlDocument* Document() const { return document_; }
  // The document's file name ("" for a document not from a file).
  const std::string& FileName() const;

  // ---- attributes ----
  bool HasAttribute(std::string_view name) const;
  std::vector<std::pair<std::string, std::string>> Attributes() const;
  std::string ReadString(std::string_view attribute, std::string_view def = {}) const;
  int32_t ReadInteger(std::string_view attribute, int32_t def) const;
  float ReadFloat(std::string_view attribute, float def) const;
  double ReadDouble(std::string_view attribute, double def) const;
  bool ReadBool(std::string_view attribute, bool def) const;
  std::string RequiredString(std::string_view attribute) const;
  int32_t RequiredInteger(std::string_view attribute) const;
  float RequiredFloat(std::string_view attribute) const;
  double RequiredDouble(std::string_view attribute) const;
  bool RequiredBool(std::string_view attribute) const;

  // ---- text of this element, and of a child element ----
  std::string Text() const;
  // The text of the first child element of that name; default when there is no such child.
  std::string ChildString(std::string_view child, std::string_view def = {}) const;
  int32_t ChildInteger(std::string_view child, int32_t def) const;
  float ChildFloat(std::string_view child, float def) const;
  double ChildDouble(std::string_view child, double def) const;
  bool ChildBool(std::string_view child, bool def) const;
  std::string RequiredChildString(std::string_view child) const;
  int32_t RequiredChildInteger(std::string_view child) const;
  float RequiredChildFloat(std::string_view child) const;
  double RequiredChildDouble(std::string_view child) const;
  bool RequiredChildBool(std::string_view child) const;

  // ---- children (elements only; names compare exactly) ----
  // The first child element of that name (any name when empty), or a null node.
  TXmlNode Child(std::string_view name = {}) const;
  // As Child, but a missing child raises EEngineError naming file and element.
  TXmlNode RequiredChild(std::string_view name) const;
  // All child elements of that name (all when empty), in document order.
  std::vector<TXmlNode> Children(std::string_view name = {}) const;
  size_t ChildCount(std::string_view name = {}) const;
  // The next sibling element of that name (any name when empty), or a null node.
  TXmlNode NextSibling(std::string_view name = {}) const;
  TXmlNode Parent() const;

  // ---- writing ----
  TXmlNode AddChild(std::string_view name);
  // Replaces the element's content with one text node.
  void SetText(std::string_view text);
  void WriteString(std::string_view attribute, std::string_view value);
  void WriteInteger(std::string_view attribute, int64_t value);
  void WriteFloat(std::string_view attribute, double value);
  // A single-precision value: text already there that reads as this very float stays as it is
  // (an untouched value keeps its spelling, "0.50" included); otherwise the float's shortest
  // text (SingleToStr), never the widened double's noise.
  void WriteSingle(std::string_view attribute, float value);
  void WriteBool(std::string_view attribute, bool value);
  // Adds or replaces a child element holding only text.
  void WriteChildString(std::string_view child, std::string_view text);
  // As WriteSingle, for a child element's text.
  void WriteChildSingle(std::string_view child, float value);
  void RemoveAttribute(std::string_view attribute);
  void RemoveChild(const TXmlNode& child);

  // The EEngineError for a bad value of this element (attribute may be empty).
  [[noreturn]] void RaiseError(std::string_view attribute, const std::string& problem) const;
  // For a reader at its depth-th level of recursion (1 for the outermost element it follows):
  // beyond kMaxXmlNesting raises EXmlNestingError "<reader>: <file>: element "<path>": nested
  // more than 100 levels deep".
  void CheckNesting(int depth, std::string_view reader) const;

private:
  pugi::xml_node node_;
  const TXmlDocument* document_ = nullptr;
};

class TXmlDocument {
public:
  TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // Reads and parses a file. A missing file raises Exception("File not found: <file>"); a
  // parse or encoding error raises EEngineError naming the file, line and column.
  void LoadFromFile(const std::string& fileName);
  // Parses bytes as if read from a file of that name (the name is only for messages).
  void LoadFromString(std::string_view bytes, const std::string& fileName = {});
  // Writes the document in its declared encoding, through a temporary file renamed over the
  // old one. The document's file name becomes fileName. A failure raises Exception.
  void SaveToFile(const std::string& fileName);
  // The bytes SaveToFile would write.
  std::string SaveToString() const;

  // Starts an empty document with an XML declaration (version 1.0, the given encoding, none
  // for UTF-8) and a root element; returns the root.
  TXmlNode Create(std::string_view rootName, std::string_view encoding = {});

  const std::string& FileName() const { return fileName_; }
  TXmlLayout Layout() const;
  void SetLayout(const TXmlLayout& layout);
  // The encoding the declaration names ("" when none; then the file is UTF-8).
  std::string Encoding() const;
  TXmlNode DocumentElement() const;
  // DocumentElement, checked to exist and have that name; else EEngineError naming the file.
  TXmlNode RequiredDocumentElement(std::string_view name) const;
  pugi::xml_document& Pugi() { return *doc_; }

private:
  std::unique_ptr<pugi::xml_document> doc_;
  std::string fileName_;
  std::string indent_ = "\t";
  bool crlf_ = false;
  bool bom_ = false;
  bool tightEmptyTags_ = false;
};
