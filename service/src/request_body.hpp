// Reading request bodies: failures become ApiError values that answer 4xx with a `detail` code.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "http.hpp"

namespace vodozor::service {

struct ApiError {
  int status = 400;
  std::string detail;
  long long retryAfter = 0;  // seconds, for 429
};

using Json = nlohmann::json;

// The body as a JSON object (400 invalid_json / invalid_body otherwise).
Json jsonObject(const Request& req);
// A JSON body or, for multipart/form-data, its text parts as strings.
Json formOrJson(const Request& req);

std::string requiredString(const Json& body, const std::string& key);
std::optional<std::string> optionalString(const Json& body, const std::string& key);
std::optional<bool> optionalBool(const Json& body, const std::string& key);
// Whole numbers; text holding a whole number is accepted (multipart fields are text).
std::optional<long long> optionalInteger(const Json& body, const std::string& key);
std::optional<double> optionalNumber(const Json& body, const std::string& key);

std::string trim(const std::string& text);
std::string lowercase(std::string text);
// Unicode case folding with compatibility forms folded too (NFKC_Casefold): "Ärger@X.de",
// "ärger@x.de" and a full-width "ＡＲ..." give one text; nullopt when `text` is not UTF-8.
std::optional<std::string> foldCase(const std::string& text);
// An address as sent to sign in or ask for a code: trimmed and case-folded; 400 invalid_email
// when longer than an address can be (so no key or lookup ever holds more) or not UTF-8.
std::string emailKey(const std::string& text);
// Trimmed and case-folded; 400 invalid_email unless it reads as local@domain.tld.
std::string normaliseEmail(const std::string& text);
// A name as stored: without control characters (C0, C1, DEL) or the invisible characters that
// turn the direction of text (U+061C, U+200E/F, U+202A-202E, U+2066-2069), then trimmed; 400
// invalid_<key> when not UTF-8, empty or longer than `max` bytes.
std::string cleanName(const std::string& text, const std::string& key, std::size_t max);

}  // namespace vodozor::service
