#include "vodozor/json/writer.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vodozor::json_write {

namespace {

constexpr double kWholeBelow = 1e15;

}  // namespace

void Writer::separate() {
  if (needsComma_) out_ += ',';
  needsComma_ = false;
}

void Writer::beginObject() {
  separate();
  out_ += '{';
}

void Writer::endObject() {
  out_ += '}';
  needsComma_ = true;
}

void Writer::beginArray() {
  separate();
  out_ += '[';
}

void Writer::endArray() {
  out_ += ']';
  needsComma_ = true;
}

void Writer::key(std::string_view name) {
  text(name);
  out_ += ':';
  needsComma_ = false;
}

void Writer::plainKey(std::string_view name) {
  separate();
  out_ += '"';
  out_.append(name);
  out_ += "\":";
}

void Writer::null() {
  separate();
  out_ += "null";
  needsComma_ = true;
}

void Writer::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  needsComma_ = true;
}

void Writer::number(int value) {
  separate();
  char buffer[16];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, static_cast<std::size_t>(written.ptr - buffer));
  needsComma_ = true;
}

void Writer::number(double value) {
  if (!std::isfinite(value)) {
    finite_ = false;
    null();
    return;
  }
  separate();
  char buffer[64];
  const char* end = nullptr;
  const double magnitude = std::fabs(value);
  if (magnitude < kWholeBelow && magnitude == std::trunc(magnitude)) {
    // A whole number: its digits and ".0", which is what nlohmann's conversion gives for every
    // whole number below 10^15 (its shortest digits are the number's own, written without an
    // exponent up to 15 digits), without the general digit search.
    char* at = buffer;
    if (std::signbit(value)) *at++ = '-';
    at = std::to_chars(at, buffer + sizeof buffer, static_cast<long long>(magnitude)).ptr;
    *at++ = '.';
    *at++ = '0';
    end = at;
  } else {
    // nlohmann's own shortest round-trip conversion, so that the digits match its dump.
    end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
  }
  out_.append(buffer, static_cast<std::size_t>(end - buffer));
  needsComma_ = true;
}

void Writer::text(std::string_view value) {
  separate();
  bool plain = true;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      plain = false;
      break;
    }
  }
  if (plain) {
    out_ += '"';
    out_.append(value);
    out_ += '"';
  } else {
    // Escapes and non-ASCII text (invalid UTF-8 replaced) exactly as nlohmann writes them.
    out_ += nlohmann::json(std::string(value))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  needsComma_ = true;
}

}  // namespace vodozor::json_write
