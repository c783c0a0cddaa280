// The service's multipart/form-data parser: the first line of the input is the Content-Type
// header, the rest the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "http.hpp"

using namespace vodozor::service;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto eol = input.find('\n');
  if (eol == std::string::npos) return 0;
  const std::string contentType = input.substr(0, eol);
  const std::string body = input.substr(eol + 1);
  const auto parts = parseMultipart(contentType, body);
  if (parts) {
    if (parts->size() > 64) __builtin_trap();
    std::size_t bytes = 0;
    for (const auto& part : *parts) {
      if (part.name.empty() && part.filename.empty() && part.content.empty()) continue;
      bytes += part.name.size() + part.filename.size() + part.content.size();
    }
    if (bytes > body.size()) __builtin_trap();  // parts are pieces of the body
  }
  return 0;
}
