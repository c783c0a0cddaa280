/*
 * Walks JSON text with one shared position, at_, which each read leaves just past what it
 * consumed. A caller must therefore read or skip each value before asking for the next key or
 * item. Strings are returned as views where possible and decoded into a buffer only when they hold
 * an escape. Number tokens stay text until numberValue picks an integer or floating form for them.
 * Unexpected input ends in broken(), which throws.
 */
#include "cursor.hpp"

#include <cerrno>
#include <cstdlib>

#include "vodozor/json/read.hpp"

namespace vodozor::json_read {

namespace {

// Each continuation byte carries six bits, the lead byte the rest: 0x20AC becomes E2 82 AC. The
// caller has already joined or refused surrogates, so none arrives here.
void appendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void Cursor::broken() const { throw JsonReadError("", "is not valid JSON"); }

void Cursor::skipSpace() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++at_;
  }
}

// Moves at_ onto the character it returns, so callers can step over that character with a plain
// ++at_.
char Cursor::peek() {
  skipSpace();
  return at_ < text_.size() ? text_[at_] : '\0';
}

void Cursor::expect(char c) {
  if (peek() != c) broken();
  ++at_;
}

void Cursor::beginObject() { expect('{'); }
void Cursor::beginArray() { expect('['); }

bool Cursor::nextKey(std::string_view& key) {
  char c = peek();
  if (c == '}') {
    ++at_;
    return false;
  }
  // The first member has no comma before it, so one is taken only if present.
  if (c == ',') {
    ++at_;
    c = peek();
  }
  if (c != '"') broken();
  ++at_;
  key = stringBody(key_);
  expect(':');
  return true;
}

bool Cursor::nextItem() {
  const char c = peek();
  if (c == ']') {
    ++at_;
    return false;
  }
  if (c == ',') ++at_;
  // Text that ends inside an array is refused here, before the caller's loop tries to read another
  // item.
  if (peek() == '\0') broken();
  return true;
}

// Takes the longest run of characters a number can hold, without checking their order; the grammar
// rests on the check made before reading.
std::string_view Cursor::numberToken() {
  skipSpace();
  const std::size_t start = at_;
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if ((c < '0' || c > '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') break;
    ++at_;
  }
  if (at_ == start) broken();
  return text_.substr(start, at_ - start);
}

// Expects at_ just after the opening quote and leaves it just after the closing one.
std::string_view Cursor::stringBody(std::string& scratch) {
  const std::size_t start = at_;
  while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\\') ++at_;
  if (at_ >= text_.size()) broken();
  if (text_[at_] == '"') {
    ++at_;
    return text_.substr(start, at_ - 1 - start);
  }
  // The first backslash ends the plain scan. What came before it is copied, which also clears
  // leftovers from an earlier key, and at_ stays on the backslash so the loop below decodes it.
  scratch.assign(text_.substr(start, at_ - start));
  while (true) {
    if (at_ >= text_.size()) broken();
    const char c = text_[at_++];
    if (c == '"') return scratch;
    if (c != '\\') {
      scratch += c;
      continue;
    }
    if (at_ >= text_.size()) broken();
    const char escaped = text_[at_++];
    switch (escaped) {
      case '"':
        scratch += '"';
        break;
      case '\\':
        scratch += '\\';
        break;
      case '/':
        scratch += '/';
        break;
      case 'b':
        scratch += '\b';
        break;
      case 'f':
        scratch += '\f';
        break;
      case 'n':
        scratch += '\n';
        break;
      case 'r':
        scratch += '\r';
        break;
      case 't':
        scratch += '\t';
        break;
      case 'u': {
        const auto unit = [this]() {
          if (at_ + 4 > text_.size()) broken();
          unsigned long value = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(text_[at_++]);
            if (digit < 0) broken();
            value = value * 16 + static_cast<unsigned long>(digit);
          }
          return value;
        };
        unsigned long code = unit();
        // Characters above 0xFFFF arrive as two escapes, high half first. For D83D DE00 the sum is
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its partner is refused.
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') broken();
          at_ += 2;
          const unsigned long low = unit();
          if (low < 0xDC00 || low > 0xDFFF) broken();
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
          broken();
        }
        appendUtf8(scratch, code);
        break;
      }
      default:
        broken();
    }
  }
}

void Cursor::readString(std::string& out) {
  expect('"');
  // A local buffer rather than key_, so the key view from nextKey stays valid while its value is
  // read.
  std::string scratch;
  const std::string_view body = stringBody(scratch);
  // Equal pointers mean the string was decoded into scratch, which can be moved out; otherwise the
  // body is a view of the text and must be copied.
  if (body.data() == scratch.data()) {
    out = std::move(scratch);
  } else {
    out.assign(body);
  }
}

bool Cursor::readBoolean() {
  const char c = peek();
  // substr stops at the end of the text, so a cut-off word simply compares unequal.
  if (c == 't' && text_.substr(at_, 4) == "true") {
    at_ += 4;
    return true;
  }
  if (c == 'f' && text_.substr(at_, 5) == "false") {
    at_ += 5;
    return false;
  }
  broken();
}

void Cursor::readNull() {
  if (peek() != 'n' || text_.substr(at_, 4) != "null") broken();
  at_ += 4;
}

void Cursor::skipString() {
  ++at_;
  while (at_ < text_.size()) {
    const char c = text_[at_++];
    if (c == '"') return;
    // Steps over the escaped character unseen, so an escaped quote does not end the string. If
    // that passes the end of the text, the loop stops and broken() throws.
    if (c == '\\') ++at_;
  }
  broken();
}

// Counts open brackets instead of recursing, so deep nesting uses no stack. For {"a":[1,2]} depth
// goes 1, 2, 1, 0 and the loop ends; a plain value leaves depth at 0 and ends after one pass.
void Cursor::skipValue() {
  std::size_t depth = 0;
  do {
    const char c = peek();
    switch (c) {
      case '{':
      case '[':
        ++depth;
        ++at_;
        break;
      case '}':
      case ']':
        // At depth 0 a closing bracket, like a comma or colon below, means there is no value to
        // skip.
        if (depth == 0) broken();
        --depth;
        ++at_;
        break;
      case ',':
      case ':':
        if (depth == 0) broken();
        ++at_;
        break;
      case '"':
        skipString();
        break;
      case 't':
        readBoolean();
        break;
      case 'f':
        readBoolean();
        break;
      case 'n':
        readNull();
        break;
      case '\0':
        broken();
      default:
        numberToken();
        break;
    }
  } while (depth > 0);
}

std::string_view Cursor::valueText() {
  // Whitespace is passed before start is taken, so the returned text begins at the value itself.
  skipSpace();
  const std::size_t start = at_;
  skipValue();
  return text_.substr(start, at_ - start);
}

double NumberValue::asDouble() const {
  switch (kind) {
    case Kind::integer:
      return static_cast<double>(integer);
    case Kind::unsignedInteger:
      return static_cast<double>(unsignedInteger);
    case Kind::floating:
      break;
  }
  return floating;
}

NumberValue numberValue(std::string_view token) {
  // strtod and strtoull need a terminated copy; numbers are short.
  char small[64];
  std::string large;
  const char* text = small;
  // Strictly less leaves room for the terminator: 63 characters fit, 64 go to the string.
  if (token.size() < sizeof small) {
    token.copy(small, token.size());
    small[token.size()] = '\0';
  } else {
    large.assign(token);
    text = large.c_str();
  }
  NumberValue value;
  const bool whole = token.find_first_of(".eE") == std::string_view::npos;
  if (whole) {
    char* end = nullptr;
    // The parsers set errno on overflow but do not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    if (!token.empty() && token.front() == '-') {
      const long long parsed = std::strtoll(text, &end, 10);
      if (errno == 0) {
        value.kind = NumberValue::Kind::integer;
        value.integer = parsed;
        return value;
      }
    } else {
      const unsigned long long parsed = std::strtoull(text, &end, 10);
      if (errno == 0) {
        value.kind = NumberValue::Kind::unsignedInteger;
        value.unsignedInteger = parsed;
        return value;
      }
    }
  }
  // Reached by text with a point or exponent, so 1e3 is floating, and by whole numbers too large
  // for 64 bits, such as 18446744073709551616.
  value.kind = NumberValue::Kind::floating;
  value.floating = std::strtod(text, nullptr);
  return value;
}

}  // namespace vodozor::json_read
