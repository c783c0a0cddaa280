// What every unit of the account service works with: the options, database, mailer, rate
// limiter and clock in one small context, the error-to-reply wrapping of handlers, and the JSON
// and request helpers they share. Each routes/*.cpp unit lists the routes of one resource;
// service.cpp starts, stops and wires them.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <vector>

#include "../http.hpp"
#include "../mailer.hpp"
#include "../rate_limiter.hpp"
#include "../request_body.hpp"
#include "../security.hpp"
#include "../store/database.hpp"
#include "vodozor/service/server.hpp"

namespace vodozor::service::detail {

using Clock = std::chrono::system_clock;

constexpr int kPageSize = 20;
constexpr std::size_t kMaxNameLength = 150;
constexpr std::size_t kMaxPasswordLength = 1024;
constexpr std::size_t kMinPasswordLength = 8;
extern const std::set<std::string> kLanguages;

std::string dump(const Json& value);
void reply(Response& res, int status, const Json& body);
std::string isoTime(Clock::time_point tp);
std::int64_t epochSeconds(Clock::time_point tp);
Json nullableText(const Statement& row, int column);
Json nullableInteger(const Statement& row, int column);
// The numeric id captured by the route's first group (404 when it does not fit).
std::int64_t pathId(const Request& req);
// A LIKE pattern (ESCAPE '\') matching `search` anywhere.
std::string likePattern(const std::string& search);
// `column LIKE ?` for each column, joined by OR, ignoring ASCII case on every backend (one
// likePattern parameter per column).
std::string likeAny(const std::vector<std::string>& columns);
// Orders JSON records by their "name", ASCII case ignored, keeping the order of equal names.
void sortByName(Json& list);
// Text fields of stored records: cleaned as names are (cleanName), non-empty, bounded.
std::string recordName(const Json& body, const std::string& key = "name", std::size_t max = 100);
// An address as the per-address limits count it: an IPv6 address by its /64 network
// ("2001:db8:1:2::/64"), an IPv4-mapped one as IPv4, any other text as it is.
std::string countedAddress(const std::string& address);
// How the database of `options` is opened.
DatabaseSettings databaseSettings(const ServerOptions& options);

struct Context {
  explicit Context(ServerOptions options)
      : opt(std::move(options)),
        decodes(std::clamp(opt.avatarDecodes, 1, 64)),
        hashes(std::clamp(opt.passwordHashes, 1, 64)) {}

  ServerOptions opt;
  std::unique_ptr<Database> db;
  std::unique_ptr<Mailer> mailer;
  std::unique_ptr<RateLimiter> limiter;
  std::string codeKey;                  // keys the stored hashes of e-mailed codes
  std::string dummyHash;                // checked for unknown accounts: a login takes as long
  std::counting_semaphore<64> decodes;  // avatar decodes running at once
  std::counting_semaphore<64> hashes;   // argon2id hashes and checks running at once
  std::atomic<int> hashWaiters{0};      // requests waiting for one of those turns
  int port = 0;

  Clock::time_point now() const { return opt.clock ? opt.clock() : Clock::now(); }
  PasswordCost cost() const { return {opt.passwordOpsLimit, opt.passwordMemLimit}; }
  // Counts one attempt against `key`; 429 with Retry-After past `max` in the window.
  void limit(const std::string& key, int max);
  std::string baseUrl(const Request& req) const;
  // The client's address as the per-address limits count it (countedAddress of the peer's, or
  // of the one a trusted proxy forwarded).
  std::string clientAddress(const Request& req) const;
  // The peer's address, or the one a trusted proxy forwarded.
  std::string peerAddress(const Request& req) const;
  // Runs `work` (an argon2id hash or check) in one of the `passwordHashes` turns: waits in a
  // queue of at most `passwordQueue` for at most `passwordWait`, else 503 service_busy.
  template <class F>
  auto passwordWork(F work) {
    if (!hashes.try_acquire()) {
      if (hashWaiters.fetch_add(1) >= opt.passwordQueue) {
        hashWaiters.fetch_sub(1);
        throw ApiError{503, "service_busy", 1};
      }
      const bool turn = hashes.try_acquire_for(opt.passwordWait);
      hashWaiters.fetch_sub(1);
      if (!turn) throw ApiError{503, "service_busy", 1};
    }
    struct Release {
      std::counting_semaphore<64>& turns;
      ~Release() { turns.release(); }
    } release{hashes};
    return work();
  }
  // Sends a message and records it in the e-mail log; false when it could not be delivered.
  bool sendMail(std::optional<std::int64_t> userId, const MailMessage& message);

  // A handler whose ApiError becomes its 4xx reply and whose other failures answer 500. No
  // reply goes out before the commit that holds the request's writes (and any uncommitted
  // writes it read) has succeeded; when that commit fails the reply is 500 (503 when the
  // database was held elsewhere) whatever the handler answered.
  template <class F>
  Handler wrap(F handler);
  Handler wrap(void (*handler)(Context&, const Request&, Response&)) {
    return wrap([this, handler](const Request& req, Response& res) { handler(*this, req, res); });
  }
};

// Answers the exception being handled: an ApiError with its status and detail, a malformed
// body 400, a database held elsewhere 503, any other standard exception 500 (logged). Call only
// inside a catch block; exceptions of no standard type are thrown on.
void replyFailure(const Request& req, Response& res);

template <class F>
Handler Context::wrap(F handler) {
  return [this, handler](const Request& req, Response& res) {
    Database::RequestScope scope(*db);
    try {
      handler(req, res);
    } catch (...) {
      replyFailure(req, res);
    }
    try {
      scope.durable();
    } catch (...) {
      replyFailure(req, res);
    }
  };
}

// The routes of each resource.
void authRoutes(Context& c, Router& http);
void accountRoutes(Context& c, Router& http);
void profileRoutes(Context& c, Router& http);
void tankRoutes(Context& c, Router& http);
void planRoutes(Context& c, Router& http);
void shareRoutes(Context& c, Router& http);
void adminRoutes(Context& c, Router& http);
void contactRoutes(Context& c, Router& http);
// Folders of `itemTable` rows, kept in `table`, under `path`.
void folderRoutes(Context& c, Router& http, const std::string& path, const char* table,
                  const char* itemTable);

}  // namespace vodozor::service::detail
