// What every endpoint group of the account service shares: the service object with its state,
// the authentication check, JSON replies and errors, and small helpers for request data.
// Each routes/*.cpp registers one group of endpoints; service.cpp starts, stops and wires them.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <thread>

#include "../database.hpp"
#include "../mailer.hpp"
#include "../rate_limiter.hpp"
#include "../request_body.hpp"
#include "../security.hpp"
#include "../transport.hpp"
#include "vodozor/service/server.hpp"

namespace vodozor::service::detail {

using httplib::Request;
using httplib::Response;
using Clock = std::chrono::system_clock;

constexpr int kPageSize = 20;
constexpr std::size_t kMaxNameLength = 150;
constexpr std::size_t kMaxPasswordLength = 1024;
constexpr std::size_t kMinPasswordLength = 8;
extern const std::set<std::string> kLanguages;
extern const char* const kUserColumns;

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
// Text fields of stored records: trimmed, non-empty, bounded.
std::string recordName(const Json& body, const std::string& key = "name", std::size_t max = 100);
// A folder id from a body (null or an integer) as a column value.
SqlValue folderValue(const Json& folderId);
// A body that only moves a record to another folder.
bool onlyFolderId(const Json& body);
// The diver profile a new account starts with.
Json defaultProfile();
// How the database of `options` is opened.
DatabaseSettings databaseSettings(const ServerOptions& options);

struct Auth {
  std::int64_t userId = 0;
  std::int64_t sessionId = 0;
  bool superuser = false;
};

class Service final : public Server {
 public:
  explicit Service(ServerOptions options)
      : opt_(std::move(options)),
        http_(TransportLimits{opt_.connections, opt_.maxBodyBytes}),
        decodes_(std::clamp(opt_.avatarDecodes, 1, 64)) {}
  ~Service() override { stop(); }

  bool open(std::string& error);
  int port() const override { return port_; }
  void stop() override {
    http_.stopServing();
    if (thread_.joinable()) thread_.join();
  }

 private:
  Clock::time_point now() const { return opt_.clock ? opt_.clock() : Clock::now(); }
  PasswordCost cost() const { return {opt_.passwordOpsLimit, opt_.passwordMemLimit}; }

  // A handler whose ApiError becomes its 4xx reply and whose other failures answer 500.
  template <class F>
  httplib::Server::Handler wrap(F handler);
  // A member handler, wrapped the same way.
  httplib::Server::Handler bind(void (Service::*method)(const Request&, Response&)) {
    return wrap([this, method](const Request& req, Response& res) { (this->*method)(req, res); });
  }
  void limit(const std::string& key, int max);

  Auth authenticate(const Request& req);
  Auth superuser(const Request& req);
  std::string baseUrl(const Request& req) const;
  // The client's address: the peer's, or the one a trusted proxy forwarded.
  std::string clientAddress(const Request& req) const;
  Json userJson(std::int64_t id, const std::string& base);
  // A new session; a refreshed one keeps the sign-in time of the session it replaces.
  Json loginResult(std::int64_t userId, std::int64_t lifetimeSeconds, const std::string& base,
                   std::optional<std::int64_t> signedInAt = std::nullopt);
  std::string issueCode(std::int64_t userId, const std::string& purpose,
                        const std::string& newEmail = {});
  std::optional<std::string> checkCode(std::int64_t userId, const std::string& purpose,
                                       const std::string& code);
  std::optional<std::int64_t> userIdByEmail(const std::string& email);
  void checkPassword(const std::string& password);
  std::string hashOrFail(const std::string& password);
  bool sendMail(std::optional<std::int64_t> userId, const MailMessage& message);
  void sendCode(std::int64_t userId, const std::string& to, const std::string& type,
                const std::string& code);
  // Replaces the pending code of `purpose` of the account `findUser` names (it runs inside the
  // code's transaction), then mails the new code to `email`.
  void mailNewCode(const std::string& email, const std::string& purpose, const std::string& type,
                   const std::function<std::int64_t()>& findUser);
  void storeAvatar(std::int64_t userId, const Request& req, const Json& form);
  void removeAvatarFiles(const std::string& key);
  // The account's picture key ("" without one); nullopt for an unknown account.
  std::optional<std::string> avatarKeyOf(std::int64_t userId);
  // Deletes the account and its pictures; sessions, codes, profile, tanks, plans, folders,
  // shares and e-mail logs go with it.
  void deleteUser(std::int64_t userId, const std::string& avatarKey);
  void ownFolder(const char* table, std::int64_t userId, const Json& folderId);
  // 409 quota_exceeded when the user already has `max` rows in `table`. Inside a transaction:
  // holds the account until it ends, so parallel creations cannot pass the quota together.
  void checkQuota(const char* table, std::int64_t userId, int max);
  // A plan document as stored; 413 document_too_large past the storage limit.
  std::string storedDocument(const Json& document) const;
  Json profileOf(std::int64_t userId);
  // 404 unless the row `id` of `table` belongs to the user.
  void requireOwned(const std::string& table, std::int64_t id, std::int64_t userId);
  // Sets the folder of an owned item after checking the folder is the user's.
  void moveToFolder(const char* table, const char* folderTable, std::int64_t id,
                    std::int64_t userId, const Json& folderId);
  // DELETE of an owned row addressed by the path id.
  httplib::Server::Handler deleteOwned(const std::string& table);

  void signup(const Request& req, Response& res);
  void login(const Request& req, Response& res);
  void verifyEmail(const Request& req, Response& res);
  void resendVerification(const Request& req, Response& res);
  void forgotPassword(const Request& req, Response& res);
  void resetPassword(const Request& req, Response& res);
  void changePassword(const Request& req, Response& res);
  void requestEmailChange(const Request& req, Response& res);
  void confirmEmailChange(const Request& req, Response& res);
  void updateDiverProfile(const Request& req, Response& res);
  void contact(const Request& req, Response& res);

  void routes();
  // Checks made on a request's head, before its body is read.
  void screen(const Request& req);
  void authRoutes();
  void accountRoutes();
  void profileRoutes();
  void tankRoutes();
  void planRoutes();
  void folderRoutes(const std::string& path, const char* table, const char* itemTable);
  void shareRoutes();
  void adminRoutes();
  void contactRoutes();

  ServerOptions opt_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Mailer> mailer_;
  std::unique_ptr<RateLimiter> limiter_;
  Transport http_;
  std::thread thread_;
  int port_ = 0;
  std::string dummyHash_;
  std::set<std::string> allowedHosts_;   // Host names served; empty: any
  std::counting_semaphore<64> decodes_;  // avatar decodes running at once
  std::string codeKey_;                  // keys the stored hashes of e-mailed codes
};

template <class F>
httplib::Server::Handler Service::wrap(F handler) {
  return [this, handler](const Request& req, Response& res) {
    try {
      handler(req, res);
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
  };
}

}  // namespace vodozor::service::detail
