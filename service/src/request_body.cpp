/*
 * Turns request bodies and the text in them into checked values, throwing an ApiError with a 4xx
 * status for what does not fit. A handler first gets a JSON object from jsonObject or formOrJson,
 * then reads its fields through requiredString and the optional readers, and passes names and
 * addresses on to cleanName, emailKey or normaliseEmail. The functions share no state, so nothing
 * but that sequence ties them together.
 */
#include "request_body.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vodozor::service {

namespace {

ApiError invalid(const std::string& key) { return ApiError{400, "invalid_" + key}; }

}  // namespace

namespace {

struct Shape {
  int deepest = 0;         // nesting of arrays and objects
  std::size_t values = 0;  // about one per value: containers, commas and colons
};

// The shape of a JSON text, found in one pass before parsing. Writing a deeply nested value back
// out would recurse without limit, and every parsed value takes tens of bytes: bodies deeper or
// with more values than any stored record needs are refused before they are parsed.
Shape shapeOf(const std::string& text) {
  Shape shape;
  int depth = 0;
  // Brackets, commas and colons inside a string are plain text and must not count. The escape flag
  // keeps a quote after a backslash from ending the string early.
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // For {"a":[1,2]} this ends with deepest 2 and values 4: two containers, one colon and one
      // comma.
      shape.deepest = std::max(shape.deepest, ++depth);
      ++shape.values;
    } else if (c == '}' || c == ']') {
      // Unbalanced text can take the depth below zero; it is no valid JSON, so the parse in
      // jsonObject refuses it.
      --depth;
    } else if (c == ',' || c == ':') {
      ++shape.values;
    }
  }
  return shape;
}

}  // namespace

Json jsonObject(const Request& req) {
  constexpr int kMaxDepth = 64;
  constexpr std::size_t kMaxValues = 200'000;
  const auto shape = shapeOf(req.body);
  // Exactly 64 levels pass and the 65th is refused.
  if (shape.deepest > kMaxDepth) throw ApiError{400, "json_too_deep"};
  if (shape.values > kMaxValues) throw ApiError{413, "json_too_large"};
  // The plain parser runs in time linear in the body.
  Json body = Json::parse(req.body, nullptr, false);
  // With exceptions turned off, the parser reports bad syntax as a discarded value, so this test
  // has to come before any other use of the body.
  if (body.is_discarded()) throw ApiError{400, "invalid_json"};
  // An array, number or string at the top level is valid JSON but has no keys for the field
  // readers.
  if (!body.is_object()) throw ApiError{400, "invalid_body"};
  return body;
}

// Form values arrive as strings, so of the typed readers only optionalInteger can take one;
// optionalBool and optionalNumber answer invalid_<key> for it.
Json formOrJson(const Request& req) {
  if (!req.is_multipart_form_data()) return jsonObject(req);
  Json body = Json::object();
  for (const auto& part : req.parts) {
    // A part with a filename is an upload and is left out of the object. When a name is repeated,
    // the last part wins.
    if (part.filename.empty()) body[part.name] = part.content;
  }
  return body;
}

std::string requiredString(const Json& body, const std::string& key) {
  auto value = optionalString(body, key);
  // An absent key and a null both end here, while a value of the wrong type has already thrown
  // invalid_<key>. An empty string counts as present.
  if (!value) throw ApiError{400, "missing_" + key};
  return *value;
}

std::optional<std::string> optionalString(const Json& body, const std::string& key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw invalid(key);
  return it->get<std::string>();
}

std::optional<bool> optionalBool(const Json& body, const std::string& key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_boolean()) throw invalid(key);
  return it->get<bool>();
}

std::optional<long long> optionalInteger(const Json& body, const std::string& key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number_float()) {
    const double d = it->get<double>();
    // Below 9e15 a double still holds whole numbers exactly, so the cast loses nothing: 3.0 gives
    // 3, while 3.5 is refused.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) {
      return static_cast<long long>(d);
    }
    throw invalid(key);
  }
  if (it->is_string()) {
    const auto text = trim(it->get<std::string>());
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text and fit: " 12 " gives 12, while "12a", "+5", an empty
    // field and an overflowing number are refused.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
  }
  throw invalid(key);
}

std::optional<double> optionalNumber(const Json& body, const std::string& key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw invalid(key);
  const double value = it->get<double>();
  if (!std::isfinite(value)) throw invalid(key);
  return value;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string lowercase(std::string text) {
  // Only ASCII letters change; bytes from 0x80 up are kept, so UTF-8 text stays intact.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

std::optional<std::string> foldCase(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const auto* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  // Checked first: ICU would replace ill-formed bytes rather than refuse them.
  std::int32_t offset = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (offset < length) {
    UChar32 c = 0;
    // Moves the offset past one code point and sets c negative when the bytes are ill-formed.
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, length, c);
    if (c < 0) return std::nullopt;
  }
  const auto folded = fold->normalize(icu::UnicodeString::fromUTF8(text), status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out;
  folded.toUTF8String(out);
  return out;
}

std::string emailKey(const std::string& text) {
  if (text.size() > 1024) throw ApiError{400, "invalid_email"};
  const auto email = foldCase(trim(text));
  // The length is measured again because folding can make the text longer. The shape is not
  // checked here, unlike in normaliseEmail.
  if (!email || email->empty() || email->size() > 254) throw ApiError{400, "invalid_email"};
  return *email;
}

std::string normaliseEmail(const std::string& text) {
  if (text.size() > 1024) throw ApiError{400, "invalid_email"};
  const auto folded = foldCase(trim(text));
  if (!folded) throw ApiError{400, "invalid_email"};
  const std::string& email = *folded;
  const auto at = email.find('@');
  const bool shaped = email.size() <= 254 && at != std::string::npos && at > 0 &&
                      email.find('@', at + 1) == std::string::npos &&
                      email.find('.', at + 2) != std::string::npos && email.back() != '.';
  // Tested on the folded text, because compatibility folding can turn a full-width '<' or similar
  // character into the plain one.
  const bool clean = std::none_of(email.begin(), email.end(), [](unsigned char c) {
    return c <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == 127;
  });
  if (!shaped || !clean) throw ApiError{400, "invalid_email"};
  return email;
}

std::string cleanName(const std::string& text, const std::string& key, std::size_t max) {
  auto invisible = [](UChar32 c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
  };
  std::string kept;
  std::int32_t offset = 0;
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 1 << 16));
  // The 65536-byte cap keeps the offsets within 32 bits and bounds the loop whatever `max` is.
  if (text.size() > static_cast<std::size_t>(length)) throw ApiError{400, "invalid_" + key};
  while (offset < length) {
    const auto start = offset;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, length, c);
    if (c < 0) throw ApiError{400, "invalid_" + key};
    if (!invisible(c))
      kept.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start));
  }
  // Trimmed only now, since a removed character may have hidden a blank at either end; `max`
  // likewise applies to what is left.
  auto name = trim(kept);
  if (name.empty() || name.size() > max) throw ApiError{400, "invalid_" + key};
  return name;
}

}  // namespace vodozor::service
