// Outgoing e-mail: one RFC 5322 message either written to the outbox folder (the default) or
// handed to an SMTP server through libcurl.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

namespace vodozor::service {

struct SmtpSettings {
  std::string url;  // for example smtps://mail.example.org:465; empty means the outbox
  std::string username;
  std::string password;
};

struct MailMessage {
  std::string to;
  std::string subject;
  std::string body;  // plain text
  std::string type;  // verification, password_reset, email_change, warning, contact
};

struct MailResult {
  bool delivered = false;
  std::string messageId;
  std::string where;  // file path or SMTP URL, for the log line
  std::string error;
};

class Mailer {
 public:
  Mailer(std::filesystem::path outboxDir, SmtpSettings smtp, std::string from);
  MailResult send(const MailMessage& message);

 private:
  std::string render(const MailMessage& message, const std::string& messageId) const;
  MailResult writeOutbox(const MailMessage& message, const std::string& messageId);
  MailResult sendSmtp(const MailMessage& message, const std::string& messageId);

  std::filesystem::path outboxDir_;
  SmtpSettings smtp_;
  std::string from_;
  std::atomic<unsigned> sequence_{0};
};

// Removes CR and LF so a value cannot add header lines.
std::string headerSafe(const std::string& value);

}  // namespace vodozor::service
