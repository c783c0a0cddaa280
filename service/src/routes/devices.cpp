/*
 * Recognises a returning device by a signed cookie, without storing anything on the server.
 * setDeviceCookie joins a random token and a keyed digest with a dot; knownDevice recomputes the
 * digest and returns the token only when it matches. Both must be given the same spelling of the
 * e-mail address, and a changed codeKey makes earlier cookies unknown.
 */
#include "devices.hpp"

namespace vodozor::service::detail {

namespace {

// The signature binds the device to one account: a cookie of another account, or one altered,
// names no known device.
std::string signature(const Context& c, const std::string& email, const std::string& device) {
  // The "device" prefix keeps these digests distinct from others made with codeKey.
  return keyedDigest("device\n" + email + "\n" + device, c.codeKey);
}

std::string cookieValue(const Request& req, const std::string& name) {
  const auto header = req.get_header_value("Cookie");
  std::size_t at = 0;
  while (at < header.size()) {
    const auto end = std::min(header.find(';', at), header.size());
    const auto pair = trim(header.substr(at, end - at));
    // Requiring "=" right after the name rejects cookies whose longer name merely starts with it.
    if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 &&
        pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

std::optional<std::string> knownDevice(const Context& c, const Request& req,
                                       const std::string& email) {
  const auto value = cookieValue(req, kDeviceCookie);
  const auto dot = value.find('.');
  // A missing cookie arrives as an empty string and leaves here too, for want of a dot.
  if (value.size() > 256 || dot == std::string::npos) return std::nullopt;
  const auto device = value.substr(0, dot);
  if (device.empty() || !constantTimeEqual(value.substr(dot + 1), signature(c, email, device))) {
    return std::nullopt;
  }
  return device;
}

void setDeviceCookie(const Context& c, Response& res, const std::string& email) {
  const auto device = randomToken();
  // Browsers refuse Secure cookies set over plain HTTP, so the attribute depends on the public
  // URL.
  const bool secure = c.opt.publicUrl.starts_with("https://");
  res.set_header("Set-Cookie", std::string(kDeviceCookie) + "=" + device + "." +
                                   signature(c, email, device) +
                                   "; Path=/api/auth; Max-Age=31536000; HttpOnly; SameSite=Strict" +
                                   (secure ? "; Secure" : ""));
}

}  // namespace vodozor::service::detail
