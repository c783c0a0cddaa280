/*
 * Builds one plain-text message and, depending on whether an SMTP URL is set, saves it as a file
 * in the outbox folder or has libcurl send it. send() makes the Message-ID first and hands it to
 * the chosen path, so the returned result and the rendered header agree. Both paths take their
 * text from render() and report a failed write, rename or transfer through the MailResult. The
 * settings stay as constructed; the atomic counter behind the file names is the state that changes
 * between calls.
 */
#include "mailer.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>

#include "security.hpp"
#include "utc_time.hpp"

namespace vodozor::service {

namespace {

std::string rfc5322Date() { return formatUtc(std::time(nullptr), "%a, %d %b %Y %H:%M:%S +0000"); }

// UTC time with microseconds, sortable as text: 20261215T115301.123456Z
std::string fileStamp() {
  // One clock reading feeds both parts, so the seconds and the fraction cannot come from different
  // moments.
  const auto now = std::chrono::system_clock::now();
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  const auto seconds = formatUtc(static_cast<std::time_t>(micros / 1000000), "%Y%m%dT%H%M%S");
  char out[96];
  // Zero padding keeps text order equal to time order: 42 microseconds become .000042Z.
  std::snprintf(out, sizeof out, "%s.%06lldZ", seconds.c_str(),
                static_cast<long long>(micros % 1000000));
  return out;
}

std::string domainOf(const std::string& address) {
  const auto at = address.rfind('@');
  std::string domain = at == std::string::npos ? "vodozor.local" : address.substr(at + 1);
  while (!domain.empty() && domain.back() == '>') domain.pop_back();
  return domain.empty() ? "vodozor.local" : domain;
}

// Joins pieces by appending (literal + string trips a false -Wrestrict in GCC 12).
std::string join(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (auto piece : pieces) out.append(piece);
  return out;
}

struct Upload {
  std::string data;
  std::size_t offset = 0;
};

// libcurl calls this until it returns 0. With 20000 bytes of data and a 16384-byte buffer it gives
// 16384, then 3616, then 0; offset never passes the size, so the subtraction cannot wrap.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* context) {
  auto* upload = static_cast<Upload*>(context);
  const std::size_t n = std::min(size * count, upload->data.size() - upload->offset);
  std::copy_n(upload->data.data() + upload->offset, n, buffer);
  upload->offset += n;
  return n;
}

std::string bareAddress(const std::string& from) {
  const auto open = from.find('<');
  const auto close = from.find('>');
  if (open != std::string::npos && close != std::string::npos && close > open) {
    return from.substr(open + 1, close - open - 1);
  }
  return from;
}

}  // namespace

std::string headerSafe(const std::string& value) {
  std::string out;
  for (const char c : value) {
    // Unsigned, since UTF-8 bytes above 0x7f would be negative in a signed char and fail the range
    // test.
    const auto byte = static_cast<unsigned char>(c);
    // No control character (CR, LF, NUL, escape ...) reaches a header line.
    if (byte >= 0x20 && byte != 0x7f) out.push_back(c);
  }
  return out;
}

Mailer::Mailer(std::filesystem::path outboxDir, SmtpSettings smtp, std::string from)
    : outboxDir_(std::move(outboxDir)), smtp_(std::move(smtp)), from_(std::move(from)) {}

std::string Mailer::render(const MailMessage& message, const std::string& messageId) const {
  std::string body;
  // Normalise line ends to CRLF as RFC 5322 asks.
  for (char c : message.body) {
    // Dropping CR and expanding LF turns both \n and \r\n into one CRLF; a CR on its own
    // disappears.
    if (c == '\r') continue;
    if (c == '\n')
      body += "\r\n";
    else
      body.push_back(c);
  }
  std::string out;
  out += "From: " + headerSafe(from_) + "\r\n";
  out += "To: " + headerSafe(message.to) + "\r\n";
  out += "Subject: " + headerSafe(message.subject) + "\r\n";
  out += "Date: " + rfc5322Date() + "\r\n";
  out += "Message-ID: " + messageId + "\r\n";
  out += "X-Vodozor-Type: " + headerSafe(message.type) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=utf-8\r\n";
  // The second CRLF is the empty line that ends the headers, so a new header has to go above this
  // one.
  out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
  out += body;
  if (!body.ends_with("\r\n")) out += "\r\n";
  return out;
}

MailResult Mailer::send(const MailMessage& message) {
  const std::string messageId = join({"<", randomToken(), "@", domainOf(bareAddress(from_)), ">"});
  MailResult result =
      smtp_.url.empty() ? writeOutbox(message, messageId) : sendSmtp(message, messageId);
  // One line saying where the message went; never its content.
  if (result.delivered) {
    std::cerr << "mail: " << message.type << " message to " << headerSafe(message.to) << " -> "
              << result.where << "\n";
  } else {
    std::cerr << "mail: " << message.type << " message to " << headerSafe(message.to)
              << " failed: " << result.error << "\n";
  }
  return result;
}

MailResult Mailer::writeOutbox(const MailMessage& message, const std::string& messageId) {
  MailResult result;
  result.messageId = messageId;
  std::error_code ec;
  std::filesystem::create_directories(outboxDir_, ec);
  // Separates messages stamped in the same microsecond; the count wraps, so 1000002 gives 000002.
  char seq[16];
  std::snprintf(seq, sizeof seq, "%06u", sequence_.fetch_add(1) % 1000000);
  const auto name = fileStamp() + "-" + seq + "-" + headerSafe(message.type) + ".eml";
  const auto path = outboxDir_ / name;
  const auto partial = outboxDir_ / join({".", name, ".part"});
  {
    // Binary mode keeps the CRLFs as rendered, and the block closes the stream before the rename.
    std::ofstream out(partial, std::ios::binary);
    out << render(message, messageId);
    if (!out) {
      result.error = join({"cannot write ", partial.string()});
      return result;
    }
  }
  // Renamed into place so a reader never sees half a message.
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    result.error = ec.message();
    return result;
  }
  result.delivered = true;
  result.where = path.string();
  return result;
}

MailResult Mailer::sendSmtp(const MailMessage& message, const std::string& messageId) {
  MailResult result;
  result.messageId = messageId;
  result.where = smtp_.url;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    result.error = "curl unavailable";
    return result;
  }
  // curl gets this object's address, so it must stay alive until the transfer ends.
  Upload upload{render(message, messageId), 0};
  const std::string from = join({"<", bareAddress(from_), ">"});
  const std::string to = join({"<", headerSafe(message.to), ">"});
  // libcurl keeps the pointer to this list without copying it; guard frees it when the function
  // returns.
  curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> guard(recipients,
                                                                    &curl_slist_free_all);
  curl_easy_setopt(curl.get(), CURLOPT_URL, smtp_.url.c_str());
  if (!smtp_.username.empty()) {
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, smtp_.username.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, smtp_.password.c_str());
  }
  // Credentials never travel over a connection that TLS does not protect.
  curl_easy_setopt(curl.get(), CURLOPT_USE_SSL,
                   static_cast<long>(smtp_.username.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, &readUpload);
  curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
  const CURLcode rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) {
    result.error = curl_easy_strerror(rc);
    return result;
  }
  result.delivered = true;
  return result;
}

}  // namespace vodozor::service
