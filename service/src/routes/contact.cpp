// The contact form: stored, then mailed to the contact address.
#include "sessions.hpp"

namespace vodozor::service::detail {

void contact(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = normaliseEmail(requiredString(body, "email"));
  const auto subject = trim(requiredString(body, "subject"));
  const auto message = requiredString(body, "message");
  // Sizes are in bytes, so non-ASCII text reaches the bound sooner. The subject is judged and
  // stored trimmed; the message is trimmed only to detect a blank one.
  if (subject.empty() || subject.size() > 200) throw ApiError{400, "invalid_subject"};
  if (trim(message).empty() || message.size() > 10000) throw ApiError{400, "invalid_message"};
  // Counted after validation, so a rejected form uses up none of the address's attempts.
  c.limit("contact:" + c.clientAddress(req), c.opt.limits.contactPerAddress);
  {
    // The block releases the lock before sendMail, which takes it again only once the mail has
    // gone out.
    auto lock = c.db->lock();
    c.db->prepare(
            "INSERT INTO contact_messages (email, subject, message, platform, created_at) "
            "VALUES (?, ?, ?, ?, ?)")
        .bindAll(
            {email, subject, message, req.get_header_value("X-App-Platform"), isoTime(c.now())})
        .run();
  }
  // The result is ignored: the row is already written, so the reply stays "received" even when
  // delivery fails.
  c.sendMail(std::nullopt, {c.opt.contactAddress, "Contact form: " + subject,
                            "From: " + email + "\n\n" + message + "\n", "contact"});
  reply(res, 200, {{"status", "received"}});
}

void contactRoutes(Context& c, Router& http) { http.Post("/api/contact/?", c.wrap(contact)); }

}  // namespace vodozor::service::detail
