// A pull reader over JSON text that has already been checked to be well formed (callers run
// nlohmann::json::accept first, so that malformed text is refused as a whole before any field is
// read). Records are read from it field by field without building a document. It stays safe on
// any text: a token it does not expect throws JsonReadError instead of reading past the end.
// Private to the engine's JSON and dispatch sources.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vodozor::json_read {

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // The first character of the next value after whitespace: '{', '[', '"', 't', 'f', 'n', '-' or
  // a digit; '\0' at the end of the text.
  char peek();

  // Objects: beginObject(), then while (nextKey(key)) { read or skip the value }.
  void beginObject();
  // The next member's key (a view valid until the next call), or false after the closing brace.
  bool nextKey(std::string_view& key);
  // Arrays: beginArray(), then while (nextItem()) { read or skip the item }.
  void beginArray();
  bool nextItem();

  // The next number's text, e.g. "-1.5e3".
  std::string_view numberToken();
  void readString(std::string& out);
  bool readBoolean();
  void readNull();
  // Skips the next value whatever it holds (nesting is followed without recursion).
  void skipValue();
  // Skips the next value and returns its text.
  std::string_view valueText();

  std::size_t position() const { return at_; }
  void seek(std::size_t position) { at_ = position; }

 private:
  void skipSpace();
  void expect(char c);
  void skipString();
  // Decodes the string starting after its opening quote; returns a view of the text itself when
  // it holds no escape, else of `scratch`.
  std::string_view stringBody(std::string& scratch);
  [[noreturn]] void broken() const;

  std::string_view text_;
  std::size_t at_ = 0;
  std::string key_;
};

// The value of a number token as nlohmann reads it: whole-number text within 64 bits as an
// integer (signed when negative), anything else by strtod.
struct NumberValue {
  enum class Kind { integer, unsignedInteger, floating } kind = Kind::floating;
  long long integer = 0;
  unsigned long long unsignedInteger = 0;
  double floating = 0;
  double asDouble() const;
};

NumberValue numberValue(std::string_view token);

}  // namespace vodozor::json_read
