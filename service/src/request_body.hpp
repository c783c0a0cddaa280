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
// An address as sent to sign in or ask for a code: trimmed and lowercased; 400 invalid_email
// when longer than an address can be (so no key or lookup ever holds more).
std::string emailKey(const std::string& text);
// Trimmed and lowercased; 400 invalid_email unless it reads as local@domain.tld.
std::string normaliseEmail(const std::string& text);

}  // namespace vodozor::service
