// Device cookies: a browser that signed in to an account before carries a signed cookie for
// it, and its failed logins and code tries are counted on that device's own counters, apart
// from those of unknown devices, so strangers' failures never lock the owner's known device out.
#pragma once

#include "context.hpp"

namespace vodozor::service::detail {

constexpr const char* kDeviceCookie = "vodozor_device";

// The device a request's cookie names, when the cookie was issued for `email` by this service
// (its signature checks); nullopt otherwise. The text is the device's random identifier.
std::optional<std::string> knownDevice(const Context& c, const Request& req,
                                       const std::string& email);
// Sets a new device cookie for `email` on the reply (signed, HttpOnly, SameSite=Strict, Secure
// when the public URL is https, for the authentication paths, one year).
void setDeviceCookie(const Context& c, Response& res, const std::string& email);

}  // namespace vodozor::service::detail
