/*
 * Supplies the steps that request handlers share: turning results and exceptions into JSON
 * replies, parsing ids, building search conditions, counting attempts per client and sending
 * logged mail. Helpers signal a refusal by throwing ApiError, which replyFailure turns into the
 * status, detail and optional Retry-After header of the reply. Per-address limits depend on a
 * chain in which peerAddress picks the address and countedAddress reduces it to the form used in
 * keys. The Context methods read the options, limiter, mailer and database held by that one
 * object.
 */
#include "context.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iostream>

#include "../utc_time.hpp"

namespace vodozor::service::detail {

const std::set<std::string> kLanguages = {"en", "fr", "de", "it", "es", "ru", "pl"};

std::string dump(const Json& value) {
  // With the replace handler, invalid UTF-8 in a string becomes a replacement character. The
  // default handler would throw, and replyFailure builds its replies through here with nothing
  // around it to catch that.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void reply(Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(dump(body), "application/json");
}

void replyFailure(const Request& req, Response& res) {
  try {
    // Rethrows the exception the caller is handling so that the clauses below can sort it by type.
    // The std::exception clause has to stay last: Json::exception derives from it and would
    // otherwise answer 500 instead of 400.
    throw;
  } catch (const ApiError& e) {
    if (e.retryAfter > 0) res.set_header("Retry-After", std::to_string(e.retryAfter));
    reply(res, e.status, {{"detail", e.detail}});
  } catch (const Json::exception&) {
    reply(res, 400, {{"detail", "invalid_body"}});
  } catch (const DatabaseInvalidValue&) {
    reply(res, 400, {{"detail", "invalid_body"}});
  } catch (const DatabaseBusy&) {
    // Another process holds the database: the client may try again shortly.
    res.set_header("Retry-After", "1");
    reply(res, 503, {{"detail", "service_busy"}});
  } catch (const std::exception& e) {
    std::cerr << "request failed: " << req.method << " " << req.path << ": " << e.what() << "\n";
    reply(res, 500, {{"detail", "internal_error"}});
  }
}

std::string isoTime(Clock::time_point tp) {
  return formatUtc(Clock::to_time_t(tp), "%Y-%m-%dT%H:%M:%SZ");
}

std::int64_t epochSeconds(Clock::time_point tp) {
  return std::chrono::duration_cast<std::chrono::seconds>(tp.time_since_epoch()).count();
}

Json nullableText(const Statement& row, int column) {
  return row.isNull(column) ? Json(nullptr) : Json(row.text(column));
}

Json nullableInteger(const Statement& row, int column) {
  return row.isNull(column) ? Json(nullptr) : Json(row.integer(column));
}

std::int64_t pathId(const Request& req) {
  std::int64_t id = 0;
  // str() returns a temporary; binding it to a const reference keeps it alive, so the pointers
  // given to from_chars stay valid.
  const auto& text = req.matches[1].str();
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // Both tests are needed: ec catches an empty or overflowing number, while the end check catches
  // trailing text, as in "12a", where from_chars succeeds after two characters.
  if (ec != std::errc() || end != text.data() + text.size()) throw ApiError{404, "not_found"};
  return id;
}

std::string likePattern(const std::string& search) {
  std::string out = "%";
  for (char c : search) {
    // Escapes the wildcards and the escape character itself, so they match literally: 50%_a
    // becomes %50\%\_a%.
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "%";
}

std::string likeAny(const std::vector<std::string>& columns) {
  std::string out;
  for (const auto& column : columns) {
    if (!out.empty()) out += " OR ";
    // Column names are pasted into the SQL as they are, so they must come from code and not from a
    // request; only the pattern is a bound parameter. No columns give an empty string, which is
    // not a usable condition.
    out += "lower(" + column + ") LIKE lower(CAST(? AS TEXT)) ESCAPE '\\'";
  }
  return out;
}

void sortByName(Json& list) {
  auto folded = [](const Json& item) {
    auto name = item.value("name", std::string());
    for (auto& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
  };
  std::vector<std::pair<std::string, Json>> keyed;
  // Moving the item here is fine whatever the argument order: std::move is only a cast, and folded
  // has returned its own copy of the name before the pair takes the item over.
  for (auto& item : list) keyed.emplace_back(folded(item), std::move(item));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Json sorted = Json::array();
  for (auto& [key, item] : keyed) sorted.push_back(std::move(item));
  list = std::move(sorted);
}

std::string recordName(const Json& body, const std::string& key, std::size_t max) {
  return cleanName(requiredString(body, key), key, max);
}

DatabaseSettings databaseSettings(const ServerOptions& options) {
  DatabaseSettings settings;
  settings.url = options.database.empty() ? "sqlite:" + (options.dataDir / "vodozor.db").string()
                                          : options.database;
  settings.busyMillis = static_cast<int>(options.databaseBusyTimeout.count());
  settings.readers = options.databaseReaders;
  settings.connections = options.databaseConnections;
  return settings;
}

void Context::limit(const std::string& key, int max) {
  // A positive wait means the limit is reached; it travels in the ApiError and ends up as the
  // Retry-After header.
  if (auto wait = limiter->hit(key, max, opt.limits.window, now()); wait > 0) {
    throw ApiError{429, "too_many_requests", wait};
  }
}

std::string Context::baseUrl(const Request& req) const {
  if (!opt.publicUrl.empty()) return opt.publicUrl;
  const auto host = req.get_header_value("Host");
  // Host is chosen by the client and becomes part of a URL, so only characters of host names,
  // ports and bracketed IPv6 addresses pass. Anything else, or a missing header, falls back to the
  // configured host and port.
  const bool clean =
      !host.empty() && host.size() < 256 &&
      std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']';
      });
  return "http://" + (clean ? host : opt.host + ":" + std::to_string(port));
}

std::string countedAddress(const std::string& address) {
  in6_addr v6{};
  // IPv4 text has no colon and leaves here, as does text that inet_pton cannot parse.
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1) {
    return address;
  }
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    // The mapped form keeps the IPv4 address in its last four bytes. Returning it in dotted form
    // gives a client one key, whether it arrives over an IPv4 or an IPv6 socket.
    return inet_ntop(AF_INET, &v6.s6_addr[12], text.data(), text.size()) ? text.data() : address;
  }
  // One subscriber holds a whole /64: its interface identifiers cost nothing to change.
  std::fill(std::begin(v6.s6_addr) + 8, std::end(v6.s6_addr), 0);
  if (!inet_ntop(AF_INET6, &v6, text.data(), text.size())) return address;
  return std::string(text.data()) + "/64";
}

std::string Context::clientAddress(const Request& req) const {
  return countedAddress(peerAddress(req));
}

std::string Context::peerAddress(const Request& req) const {
  const auto& proxies = opt.trustedProxies;
  // The header is read only when the direct peer is a listed proxy; from other peers it is
  // ignored.
  if (std::find(proxies.begin(), proxies.end(), req.remote_addr) == proxies.end()) {
    return req.remote_addr;
  }
  // The proxy appends the address it saw; earlier entries came from the client.
  const auto forwarded = req.get_header_value("X-Forwarded-For");
  const auto comma = forwarded.rfind(',');
  const auto last = trim(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1));
  // 45 characters is the longest textual IPv6 address. An entry with brackets or other foreign
  // characters is dropped in favour of the proxy's own address.
  const bool address = !last.empty() && last.size() <= 45 &&
                       std::all_of(last.begin(), last.end(), [](unsigned char c) {
                         return std::isxdigit(c) || c == '.' || c == ':';
                       });
  return address ? last : req.remote_addr;
}

bool Context::sendMail(std::optional<std::int64_t> userId, const MailMessage& message) {
  // Nothing is mailed about writes that could still be lost (a code that was never stored).
  db->durable();
  // Sending comes before the lock, so a slow mail server does not hold up other users of the
  // database.
  const auto result = mailer->send(message);
  auto lock = db->lock();
  Transaction tx(*db);
  // The generated id links the event row below to this log row; one transaction commits the two
  // together. Mail tied to no account, such as the contact form's, stores a null user_id.
  const auto emailId =
      db->prepare(
            "INSERT INTO email_logs (user_id, email_type, status, subject, recipient_email, "
            "message_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id")
          .bindAll({userId ? SqlValue(*userId) : SqlValue(nullptr), message.type,
                    std::string(result.delivered ? "sent" : "dropped"), message.subject, message.to,
                    result.messageId, isoTime(now())})
          .returningId();
  db->prepare(
        "INSERT INTO email_events (email_id, event_type, timestamp, reason) VALUES (?, ?, ?, ?)")
      .bindAll({emailId, std::string(result.delivered ? "processed" : "dropped"), isoTime(now()),
                result.delivered ? SqlValue(nullptr) : SqlValue(result.error)})
      .run();
  tx.commit();
  return result.delivered;
}

}  // namespace vodozor::service::detail
