// The contact form: stored, then mailed to the contact address.
#include "common.hpp"

namespace vodozor::service::detail {

void Service::contact(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = normaliseEmail(requiredString(body, "email"));
  const auto subject = trim(requiredString(body, "subject"));
  const auto message = requiredString(body, "message");
  if (subject.empty() || subject.size() > 200) throw ApiError{400, "invalid_subject"};
  if (trim(message).empty() || message.size() > 10000) throw ApiError{400, "invalid_message"};
  limit("contact:" + clientAddress(req), opt_.limits.contactPerAddress);
  {
    auto lock = db_->lock();
    db_->prepare(
           "INSERT INTO contact_messages (email, subject, message, platform, created_at) "
           "VALUES (?, ?, ?, ?, ?)")
        .bindAll({email, subject, message, req.get_header_value("X-App-Platform"), isoTime(now())})
        .run();
  }
  sendMail(std::nullopt, {opt_.contactAddress, "Contact form: " + subject,
                          "From: " + email + "\n\n" + message + "\n", "contact"});
  reply(res, 200, {{"status", "received"}});
}

void Service::contactRoutes() { http_.Post("/api/contact/?", bind(&Service::contact)); }

}  // namespace vodozor::service::detail
