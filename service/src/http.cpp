/*
 * Decodes the text of an HTTP request, looks up its fields, fills in a reply and picks the handler
 * for a request. Header names compare without regard to ASCII case, through sameName for equality
 * and HeaderNameLess for ordering; both fold with lower, so they agree. parseQuery runs each name
 * and value through percentDecode, while parseMultipart finds its boundary with headerParameter
 * and produces FormPart records of the kind Request's file lookups search. The parsers are all or
 * nothing: malformed input gives nullopt, never a partial result. Router::add changes the routes
 * without a lock, so they must be in place before threads dispatch at once.
 */
#include "http.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vodozor::service {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of parameter `name` in a header value such as `form-data; name="a"; filename="b"`
// (quoted or not); nullopt when absent.
std::optional<std::string> headerParameter(std::string_view value, std::string_view name) {
  std::size_t pos = value.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = trimmed(value.substr(pos + 1));
    const auto eq = rest.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto key = trimmed(rest.substr(0, eq));
    rest = rest.substr(eq + 1);
    std::string parsed;
    std::size_t used = 0;
    if (!rest.empty() && rest.front() == '"') {
      used = 1;
      while (used < rest.size() && rest[used] != '"') {
        // A backslash makes the next character literal, so `"a\"b"` yields `a"b` and the escaped
        // quote does not end the value.
        if (rest[used] == '\\' && used + 1 < rest.size()) ++used;
        parsed.push_back(rest[used++]);
      }
      if (used >= rest.size()) return std::nullopt;  // unterminated quotes
      ++used;
    } else {
      while (used < rest.size() && rest[used] != ';') parsed.push_back(rest[used++]);
      parsed = std::string(trimmed(parsed));
    }
    // Compared only after the value is consumed, so a `;` or `name=` inside an earlier quoted
    // value is not taken for a parameter.
    if (sameName(key, name)) return parsed;
    rest = rest.substr(used);
    const auto next = rest.find(';');
    if (next == std::string_view::npos) return std::nullopt;
    // `rest` is still a view into `value`, so the pointer difference turns the position of the
    // next `;` back into an offset in `value`.
    pos = static_cast<std::size_t>(rest.data() - value.data()) + next;
  }
  return std::nullopt;
}

}  // namespace

// Shorter names sort before longer ones that they begin, and names differing only in ASCII case
// are equivalent keys.
bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

std::string Request::get_header_value(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

// An absent parameter and one with an empty value both give an empty string.
std::string Request::get_param_value(const std::string& name) const {
  const auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

bool Request::is_multipart_form_data() const {
  const auto type = get_header_value("Content-Type");
  // The first 19 characters are exactly the length of the media type, so parameters after it, such
  // as the boundary, do not affect the comparison.
  return sameName(std::string_view(type).substr(0, std::min<std::size_t>(type.size(), 19)),
                  "multipart/form-data");
}

bool Request::has_file(const std::string& name) const {
  return std::any_of(parts.begin(), parts.end(), [&](const FormPart& p) { return p.name == name; });
}

// Returns a copy of the first part with that exact name. An absent name gives a default FormPart,
// so has_file is what tells it from an empty part.
FormPart Request::get_file_value(const std::string& name) const {
  const auto it =
      std::find_if(parts.begin(), parts.end(), [&](const FormPart& p) { return p.name == name; });
  return it == parts.end() ? FormPart{} : *it;
}

void Response::set_header(const std::string& name, const std::string& value) {
  // A value never carries a line break into the reply's head.
  if (value.find_first_of("\r\n") != std::string::npos) return;
  // emplace alone would not replace an existing entry, hence the erase; a refused value returns
  // before this and leaves the old header standing.
  headers.erase(name);
  headers.emplace(name, value);
}

void Response::set_content(std::string content, const std::string& type) {
  body = std::move(content);
  // Drops a file set earlier, so the new body does not stand beside it.
  file.reset();
  set_header("Content-Type", type);
}

std::string Response::get_header_value(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

void Router::add(const std::string& method, const std::string& pattern, Handler handler) {
  // The pattern is compiled once, here; an invalid one throws std::regex_error at registration
  // rather than during a request.
  routes_.push_back(Route{method, std::regex(pattern), std::move(handler)});
}

bool Router::dispatch(Request& req, Response& res) const {
  // HEAD runs the GET handler, while req.method itself still says HEAD.
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  for (const auto& route : routes_) {
    if (route.method != method) continue;
    // The pattern must match the whole path, and the first match in order of registration wins.
    // The captures are iterators into req.path, so a handler must not change the path while it
    // uses them.
    if (std::regex_match(req.path, req.matches, route.pattern)) {
      route.handler(req, res);
      return true;
    }
  }
  return false;
}

std::optional<std::string> percentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must exist: in `a%4` the escape starts at 1 and 1 + 2 reaches the size 3, so
      // the text is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // For example `%C3` gives 12 * 16 + 3 = 195, one raw byte; whether the bytes form valid
      // UTF-8 is not checked here.
      const char decoded = static_cast<char>(hi * 16 + lo);
      if (decoded == '\0') return std::nullopt;
      out.push_back(decoded);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<std::multimap<std::string, std::string>> parseQuery(const std::string& query) {
  std::multimap<std::string, std::string> params;
  std::size_t start = 0;
  while (start <= query.size()) {
    auto end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    // Splitting comes before decoding, so `%26` and `%3D` stay data. `a=1&&b` gives a = "1" and b
    // = "", the empty piece being skipped; repeated names are all kept.
    const auto pair = query.substr(start, end - start);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      auto name = percentDecode(pair.substr(0, eq), true);
      auto value = percentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1), true);
      if (!name || !value) return std::nullopt;
      params.emplace(std::move(*name), std::move(*value));
    }
    start = end + 1;
  }
  return params;
}

std::optional<std::vector<FormPart>> parseMultipart(const std::string& contentType,
                                                    const std::string& body, std::size_t maxParts) {
  const auto boundary = headerParameter(contentType, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  const std::string delimiter = "--" + *boundary;
  const std::string_view text(body);
  // The first delimiter opens the body (a preamble before it is allowed and ignored).
  std::size_t pos = text.starts_with(delimiter) ? 0 : text.find("\r\n" + delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  // `pos` now stands just past the delimiter, the state each round of the loop starts from; the
  // extra 2 covers the line break before it.
  pos += text.starts_with(delimiter) ? delimiter.size() : delimiter.size() + 2;
  std::vector<FormPart> parts;
  for (;;) {
    if (text.substr(pos, 2) == "--") return parts;  // the closing delimiter
    // Whitespace may follow a delimiter before its line ends.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (text.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const auto headEnd = text.find("\r\n\r\n", pos);
    const auto next = text.find("\r\n" + delimiter, pos);
    if (next == std::string_view::npos) return std::nullopt;
    // With maxParts 2, a third part fails the whole body instead of being dropped.
    if (parts.size() >= maxParts) return std::nullopt;
    FormPart part;
    std::string_view head;
    std::string_view content;
    if (text.substr(pos, 2) == "\r\n") {
      content = text.substr(pos + 2, next - pos - 2);  // a part without headers
    } else {
      // The blank line ends the head before the next delimiter's own line break begins.
      if (headEnd == std::string_view::npos || headEnd + 4 > next) return std::nullopt;
      head = text.substr(pos, headEnd - pos);
      content = text.substr(headEnd + 4, next - headEnd - 4);
    }
    bool named = false;
    while (!head.empty()) {
      const auto eol = head.find("\r\n");
      const auto line = head.substr(0, eol);
      head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      const auto name = trimmed(line.substr(0, colon));
      const auto value = trimmed(line.substr(colon + 1));
      if (sameName(name, "Content-Disposition")) {
        const auto firstWord = trimmed(value.substr(0, value.find(';')));
        if (!sameName(firstWord, "form-data")) return std::nullopt;
        auto fieldName = headerParameter(value, "name");
        if (!fieldName) return std::nullopt;
        part.name = std::move(*fieldName);
        // A missing filename and an empty one both end up as "".
        part.filename = headerParameter(value, "filename").value_or("");
        named = true;
      } else if (sameName(name, "Content-Type")) {
        part.contentType = std::string(value);
      }
    }
    // Every part needs a form-data disposition with a name, so a part without headers also fails
    // the body.
    if (!named) return std::nullopt;
    part.content = std::string(content);
    parts.push_back(std::move(part));
    // Skips the line break and the delimiter, so the next round sees either the closing `--` or
    // the end of the delimiter's line.
    pos = next + 2 + delimiter.size();
  }
}

}  // namespace vodozor::service
