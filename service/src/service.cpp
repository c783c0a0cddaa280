// The HTTP API of the account service: accounts and sessions, stored data, shares,
// administration, e-mail, CORS and abuse limits.
#include <httplib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "avatar.hpp"
#include "database.hpp"
#include "mailer.hpp"
#include "rate_limiter.hpp"
#include "request_body.hpp"
#include "security.hpp"
#include "vodozor/service/server.hpp"

namespace vodozor::service {

namespace {

using httplib::Request;
using httplib::Response;
using Clock = std::chrono::system_clock;

constexpr int kPageSize = 20;
constexpr std::size_t kMaxNameLength = 150;
constexpr std::size_t kMaxPasswordLength = 1024;
constexpr std::size_t kMinPasswordLength = 8;
const std::set<std::string> kLanguages = {"en", "fr", "de", "it", "es", "ru", "pl"};

enum class Kind { Number, Boolean, System };
struct ProfileField {
  const char* name;
  Kind kind;
  Json fallback;
};
// The diver profile a new account starts with: the planner's default settings, metric.
const std::vector<ProfileField>& profileFields() {
  static const std::vector<ProfileField> fields = {
      {"measurement_system", Kind::System, "metric"},
      {"sac_rate", Kind::Number, 20},
      {"deco_sac_rate", Kind::Number, 15},
      {"gf_low", Kind::Number, 30},
      {"gf_high", Kind::Number, 70},
      {"active_ppo2", Kind::Number, 1.4},
      {"deco_ppo2", Kind::Number, 1.6},
      {"descent_speed", Kind::Number, 18},
      {"ascent_speed", Kind::Number, 9},
      {"ascent_speed_between_deco_stops", Kind::Number, 3},
      {"last_stop_depth", Kind::Number, 3},
      {"deco_stops_distance", Kind::Number, 3},
      {"gas_switch_duration", Kind::Number, 1},
      {"switch_deco_gas_on_mod", Kind::Boolean, true},
      {"switch_deco_gas_at_first_stop", Kind::Boolean, false},
      {"round_stops_to_minutes", Kind::Boolean, true},
      {"descent_included_in_bottom_time", Kind::Boolean, false},
  };
  return fields;
}

Json defaultProfile() {
  Json profile = Json::object();
  for (const auto& f : profileFields()) profile[f.name] = f.fallback;
  return profile;
}

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void reply(Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(dump(body), "application/json");
}

std::string isoTime(Clock::time_point tp) {
  const std::time_t t = Clock::to_time_t(tp);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::int64_t epochSeconds(Clock::time_point tp) {
  return std::chrono::duration_cast<std::chrono::seconds>(tp.time_since_epoch()).count();
}

Json nullableText(const Statement& row, int column) {
  return row.isNull(column) ? Json(nullptr) : Json(row.text(column));
}

std::int64_t pathId(const Request& req) {
  std::int64_t id = 0;
  const auto& text = req.matches[1].str();
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) throw ApiError{404, "not_found"};
  return id;
}

std::string likePattern(const std::string& search) {
  std::string out = "%";
  for (char c : search) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "%";
}

// Text fields of stored records: trimmed, non-empty, bounded.
std::string recordName(const Json& body, const std::string& key = "name", std::size_t max = 100) {
  const std::string name = trim(requiredString(body, key));
  if (name.empty() || name.size() > max) throw ApiError{400, "invalid_" + key};
  return name;
}

struct Auth {
  std::int64_t userId = 0;
  std::int64_t sessionId = 0;
  bool superuser = false;
};

const char* kUserColumns =
    "id, email, name, language, is_email_verified, is_active, is_superuser, "
    "accepted_responsibility, avatar_key, last_login, date_joined";

class Service final : public Server {
 public:
  explicit Service(ServerOptions options) : opt_(std::move(options)) {}
  ~Service() override { stop(); }

  bool open(std::string& error);
  int port() const override { return port_; }
  void stop() override {
    if (http_.is_running()) http_.stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  Clock::time_point now() const { return opt_.clock ? opt_.clock() : Clock::now(); }
  PasswordCost cost() const { return {opt_.passwordOpsLimit, opt_.passwordMemLimit}; }

  template <class F>
  httplib::Server::Handler wrap(F handler);
  void routes();
  void limit(const std::string& key, int max);

  Auth authenticate(const Request& req);
  Auth superuser(const Request& req);
  std::string baseUrl(const Request& req) const;
  Json userJson(std::int64_t id, const std::string& base);
  Json loginResult(std::int64_t userId, std::int64_t lifetimeSeconds, const std::string& base);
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
  void storeAvatar(std::int64_t userId, const Request& req, const Json& form);
  void removeAvatarFiles(const std::string& key);
  void ownFolder(const char* table, std::int64_t userId, const Json& folderId);
  Json profileOf(std::int64_t userId);
  Json adminUserSummary(const Statement& row);
  Json emailSummary(const Statement& row);

  // Handlers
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
  void planRoutes();
  void tankRoutes();
  void folderRoutes(const std::string& path, const char* table, const char* itemTable);
  void adminRoutes();

  ServerOptions opt_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Mailer> mailer_;
  RateLimiter limiter_;
  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
  std::string dummyHash_;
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
    } catch (const std::exception& e) {
      std::cerr << "request failed: " << req.method << " " << req.path << ": " << e.what() << "\n";
      reply(res, 500, {{"detail", "internal_error"}});
    }
  };
}

void Service::limit(const std::string& key, int max) {
  if (auto wait = limiter_.hit(key, max, opt_.limits.window, now()); wait > 0) {
    throw ApiError{429, "too_many_requests", wait};
  }
}

bool Service::open(std::string& error) {
  if (!initSecurity()) {
    error = "libsodium cannot be initialised";
    return false;
  }
  if (opt_.dataDir.empty()) {
    error = "no data directory given";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(opt_.dataDir / "avatars", ec);
  if (ec) {
    error = "cannot create " + opt_.dataDir.string() + ": " + ec.message();
    return false;
  }
  try {
    db_ = std::make_unique<Database>(opt_.dataDir / "vodozor.db");
  } catch (const DatabaseError& e) {
    error = std::string("database: ") + e.what();
    return false;
  }
  mailer_ = std::make_unique<Mailer>(
      opt_.dataDir / "outbox", SmtpSettings{opt_.smtpUrl, opt_.smtpUsername, opt_.smtpPassword},
      opt_.mailFrom);
  // Unknown accounts are checked against this hash so a login takes as long either way.
  dummyHash_ = hashPassword(randomToken(), cost()).value_or("");
  routes();
  http_.set_payload_max_length(opt_.maxBodyBytes);
  http_.set_tcp_nodelay(true);  // replies are written in pieces: avoid the delayed-ACK stall
  port_ = opt_.port == 0 ? http_.bind_to_any_port(opt_.host)
                         : (http_.bind_to_port(opt_.host, opt_.port) ? opt_.port : -1);
  if (port_ <= 0) {
    error = "cannot listen on " + opt_.host + ":" + std::to_string(opt_.port);
    return false;
  }
  thread_ = std::thread([this] { http_.listen_after_bind(); });
  // stop() only reaches a server that is already running: wait for it.
  for (int i = 0; i < 5000 && !http_.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string Service::baseUrl(const Request& req) const {
  if (!opt_.publicUrl.empty()) return opt_.publicUrl;
  const auto host = req.get_header_value("Host");
  const bool clean =
      !host.empty() && host.size() < 256 &&
      std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']';
      });
  return "http://" + (clean ? host : opt_.host + ":" + std::to_string(port_));
}

Auth Service::authenticate(const Request& req) {
  const auto header = req.get_header_value("Authorization");
  if (!header.starts_with("Bearer ") || header.size() > 512)
    throw ApiError{401, "not_authenticated"};
  const auto hash = digest(trim(header.substr(7)));
  auto st = db_->prepare(
      "SELECT s.id, s.user_id, u.is_superuser, u.is_active FROM sessions s JOIN users u ON "
      "u.id = s.user_id WHERE s.token_hash = ? AND s.revoked = 0 AND s.expires_at > ?");
  st.bindAll({hash, epochSeconds(now())});
  if (!st.step()) throw ApiError{401, "invalid_token"};
  if (st.integer(3) == 0) throw ApiError{401, "account_inactive"};
  return Auth{st.integer(1), st.integer(0), st.integer(2) != 0};
}

Auth Service::superuser(const Request& req) {
  auto auth = authenticate(req);
  if (!auth.superuser) throw ApiError{403, "forbidden"};
  return auth;
}

Json Service::userJson(std::int64_t id, const std::string& base) {
  auto st = db_->prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?");
  st.bind(1, id);
  if (!st.step()) throw ApiError{404, "user_not_found"};
  Json user = {{"id", st.integer(0)},
               {"email", st.text(1)},
               {"name", st.text(2)},
               {"language", st.text(3)},
               {"is_email_verified", st.integer(4) != 0},
               {"is_superuser", st.integer(6) != 0},
               {"accepted_responsibility", st.integer(7) != 0},
               {"date_joined", st.text(10)}};
  if (!st.isNull(8)) {
    const auto prefix = base + "/api/media/avatars/" + st.text(8);
    user["avatar"] = {{"small", prefix + "-small.jpg"},
                      {"medium", prefix + "-medium.jpg"},
                      {"large", prefix + "-large.jpg"}};
  }
  return user;
}

Json Service::loginResult(std::int64_t userId, std::int64_t lifetimeSeconds,
                          const std::string& base) {
  const auto token = randomToken();
  const auto issued = now();
  const auto expires = issued + std::chrono::seconds(lifetimeSeconds);
  // Ended sessions are never looked up again: drop them so the table stays small.
  db_->prepare("DELETE FROM sessions WHERE user_id = ? AND (revoked = 1 OR expires_at <= ?)")
      .bindAll({userId, epochSeconds(issued)})
      .run();
  db_->prepare(
         "INSERT INTO sessions (user_id, token_hash, expires_at, created_at) VALUES (?, ?, ?, ?)")
      .bindAll({userId, digest(token), epochSeconds(expires), epochSeconds(issued)})
      .run();
  db_->prepare("UPDATE users SET last_login = ? WHERE id = ?")
      .bindAll({isoTime(issued), userId})
      .run();
  return {{"token", token}, {"user", userJson(userId, base)}, {"expires_at", isoTime(expires)}};
}

std::string Service::issueCode(std::int64_t userId, const std::string& purpose,
                               const std::string& newEmail) {
  const auto code = randomCode();
  // A new code replaces every earlier one of the same kind.
  db_->prepare("DELETE FROM codes WHERE user_id = ? AND purpose = ?")
      .bindAll({userId, purpose})
      .run();
  db_->prepare(
         "INSERT INTO codes (user_id, purpose, code_hash, new_email, expires_at) "
         "VALUES (?, ?, ?, ?, ?)")
      .bindAll({userId, purpose, digest(code),
                newEmail.empty() ? SqlValue(nullptr) : SqlValue(newEmail),
                epochSeconds(now() + opt_.codeLifetime)})
      .run();
  return code;
}

// The newest pending code of this purpose. A wrong try is counted (and committed by the caller's
// transaction before the error goes out); after `codeAttempts` wrong tries the code is dead.
std::optional<std::string> Service::checkCode(std::int64_t userId, const std::string& purpose,
                                              const std::string& code) {
  auto st = db_->prepare(
      "SELECT id, code_hash, new_email, expires_at, attempts FROM codes WHERE user_id = ? AND "
      "purpose = ? AND used = 0 ORDER BY id DESC LIMIT 1");
  st.bindAll({userId, purpose});
  if (!st.step()) throw ApiError{400, "invalid_verification_token"};
  const auto id = st.integer(0);
  if (st.integer(4) >= opt_.codeAttempts) throw ApiError{400, "invalid_verification_token"};
  if (st.integer(3) <= epochSeconds(now())) throw ApiError{400, "link_expired"};
  if (!constantTimeEqual(st.text(1), digest(trim(code)))) {
    db_->prepare("UPDATE codes SET attempts = attempts + 1 WHERE id = ?").bind(1, id).run();
    return std::nullopt;
  }
  std::optional<std::string> newEmail = st.isNull(2) ? std::string() : st.text(2);
  db_->prepare("UPDATE codes SET used = 1 WHERE id = ?").bind(1, id).run();
  return newEmail;
}

std::optional<std::int64_t> Service::userIdByEmail(const std::string& email) {
  auto st = db_->prepare("SELECT id FROM users WHERE email = ?");
  st.bind(1, email);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

void Service::checkPassword(const std::string& password) {
  if (password.size() < kMinPasswordLength) throw ApiError{400, "password_too_weak"};
  if (password.size() > kMaxPasswordLength) throw ApiError{400, "password_too_long"};
}

std::string Service::hashOrFail(const std::string& password) {
  auto hash = hashPassword(password, cost());
  if (!hash) throw std::runtime_error("password hashing failed");
  return *hash;
}

bool Service::sendMail(std::optional<std::int64_t> userId, const MailMessage& message) {
  const auto result = mailer_->send(message);
  auto lock = db_->lock();
  Transaction tx(*db_);
  db_->prepare(
         "INSERT INTO email_logs (user_id, email_type, status, subject, recipient_email, "
         "message_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bindAll({userId ? SqlValue(*userId) : SqlValue(nullptr), message.type,
                std::string(result.delivered ? "sent" : "dropped"), message.subject, message.to,
                result.messageId, isoTime(now())})
      .run();
  const auto emailId = db_->lastInsertId();
  db_->prepare(
         "INSERT INTO email_events (email_id, event_type, timestamp, reason) VALUES (?, ?, ?, ?)")
      .bindAll({emailId, std::string(result.delivered ? "processed" : "dropped"), isoTime(now()),
                result.delivered ? SqlValue(nullptr) : SqlValue(result.error)})
      .run();
  tx.commit();
  return result.delivered;
}

void Service::sendCode(std::int64_t userId, const std::string& to, const std::string& type,
                       const std::string& code) {
  std::string subject;
  std::string intro;
  if (type == "verification") {
    subject = "Your Vodozor verification code";
    intro = "Use this code to verify your e-mail address:";
  } else if (type == "password_reset") {
    subject = "Your Vodozor password reset code";
    intro = "Use this code to set a new password:";
  } else {
    subject = "Confirm your new Vodozor e-mail address";
    intro = "Use this code to confirm your new e-mail address:";
  }
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(opt_.codeLifetime).count();
  const std::string body = "Hello,\n\n" + intro + "\n\n" + code + "\n\nThe code expires in " +
                           std::to_string(minutes) +
                           " minutes. If you did not ask for it, you can ignore this message.\n\n"
                           "Vodozor\n";
  if (!sendMail(userId, {to, subject, body, type})) throw ApiError{503, "email_delivery_failed"};
}

void Service::removeAvatarFiles(const std::string& key) {
  std::error_code ec;
  for (const char* size : {"small", "medium", "large"}) {
    std::filesystem::remove(opt_.dataDir / "avatars" / (key + "-" + size + ".jpg"), ec);
  }
}

// Decodes, crops and stores an uploaded picture, then points the account at it.
void Service::storeAvatar(std::int64_t userId, const Request& req, const Json& form) {
  const auto file = req.get_file_value("avatar");
  if (file.content.size() > opt_.maxAvatarBytes) throw ApiError{413, "avatar_too_large"};
  std::optional<CropRect> crop;
  const auto x = optionalInteger(form, "crop_x");
  const auto y = optionalInteger(form, "crop_y");
  const auto w = optionalInteger(form, "crop_width");
  const auto h = optionalInteger(form, "crop_height");
  if (x || y || w || h) {
    if (!(x && y && w && h) || std::llabs(*x) > 1 << 20 || std::llabs(*y) > 1 << 20 ||
        std::llabs(*w) > 1 << 20 || std::llabs(*h) > 1 << 20) {
      throw ApiError{400, "invalid_crop"};
    }
    crop = CropRect{static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*w),
                    static_cast<int>(*h)};
  }
  AvatarImages images;
  switch (makeAvatar(file.content, crop, images)) {
    case AvatarError::InvalidImage:
      throw ApiError{400, "invalid_image"};
    case AvatarError::InvalidCrop:
      throw ApiError{400, "invalid_crop"};
    case AvatarError::None:
      break;
  }
  const auto key = randomToken();
  const auto dir = opt_.dataDir / "avatars";
  for (const auto& [size, bytes] :
       {std::pair{"small", &images.small}, std::pair{"medium", &images.medium},
        std::pair{"large", &images.large}}) {
    std::ofstream out(dir / (key + "-" + size + ".jpg"), std::ios::binary);
    out << *bytes;
    if (!out) {
      removeAvatarFiles(key);
      throw std::runtime_error("cannot store avatar");
    }
  }
  auto lock = db_->lock();
  auto st = db_->prepare("SELECT avatar_key FROM users WHERE id = ?");
  st.bind(1, userId);
  std::string old = st.step() && !st.isNull(0) ? st.text(0) : "";
  db_->prepare("UPDATE users SET avatar_key = ? WHERE id = ?").bindAll({key, userId}).run();
  if (!old.empty()) removeAvatarFiles(old);
}

void Service::ownFolder(const char* table, std::int64_t userId, const Json& folderId) {
  if (folderId.is_null()) return;
  if (!folderId.is_number_integer()) throw ApiError{400, "invalid_folder_id"};
  auto st = db_->prepare(std::string("SELECT 1 FROM ") + table + " WHERE id = ? AND user_id = ?");
  st.bindAll({folderId.get<std::int64_t>(), userId});
  if (!st.step()) throw ApiError{404, "folder_not_found"};
}

Json Service::profileOf(std::int64_t userId) {
  auto st = db_->prepare("SELECT data FROM diver_profiles WHERE user_id = ?");
  st.bind(1, userId);
  Json profile = defaultProfile();
  if (st.step()) {
    const Json stored = Json::parse(st.text(0));
    profile.update(stored);
  }
  return profile;
}

// ---- accounts -------------------------------------------------------------------------------

void Service::signup(const Request& req, Response& res) {
  limit("signup:" + req.remote_addr, opt_.limits.signupsPerAddress);
  const Json form = formOrJson(req);
  const auto email = normaliseEmail(requiredString(form, "email"));
  const auto name = requiredString(form, "name");
  if (name.empty() || name.size() > kMaxNameLength) throw ApiError{400, "invalid_name"};
  const auto password = requiredString(form, "password");
  checkPassword(password);
  auto language = optionalString(form, "language").value_or("en");
  if (!kLanguages.contains(language)) throw ApiError{400, "invalid_language"};
  {
    auto lock = db_->lock();
    if (userIdByEmail(email)) throw ApiError{409, "email_already_registered"};
  }
  const auto hash = hashOrFail(password);
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = db_->lock();
    Transaction tx(*db_);
    if (userIdByEmail(email)) throw ApiError{409, "email_already_registered"};
    db_->prepare(
           "INSERT INTO users (email, name, password_hash, language, date_joined) "
           "VALUES (?, ?, ?, ?, ?)")
        .bindAll({email, name, hash, language, isoTime(now())})
        .run();
    userId = db_->lastInsertId();
    db_->prepare("INSERT INTO diver_profiles (user_id, data) VALUES (?, ?)")
        .bindAll({userId, dump(defaultProfile())})
        .run();
    code = issueCode(userId, "verify");
    tx.commit();
  }
  if (req.has_file("avatar")) {
    try {
      storeAvatar(userId, req, form);
    } catch (const ApiError&) {
      // A refused picture must not leave a half-made account behind.
      auto lock = db_->lock();
      db_->prepare("DELETE FROM users WHERE id = ?").bind(1, userId).run();
      throw;
    }
  }
  sendCode(userId, email, "verification", code);
  reply(res, 201, {{"email", email}, {"status", "verification_sent"}});
}

void Service::login(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = lowercase(trim(requiredString(body, "email")));
  const auto password = requiredString(body, "password");
  const bool remember = optionalBool(body, "remember_me").value_or(false);
  limit("login-addr:" + req.remote_addr, opt_.limits.loginPerAddress);
  limit("login:" + email, opt_.limits.loginPerAccount);
  std::string hash = dummyHash_;
  std::optional<std::int64_t> userId;
  bool verified = false;
  bool active = false;
  {
    auto lock = db_->lock();
    auto st = db_->prepare(
        "SELECT id, password_hash, is_email_verified, is_active FROM users WHERE email = ?");
    st.bind(1, email);
    if (st.step()) {
      userId = st.integer(0);
      hash = st.text(1);
      verified = st.integer(2) != 0;
      active = st.integer(3) != 0;
    }
  }
  const bool matches = password.size() <= kMaxPasswordLength && verifyPassword(password, hash);
  if (!userId || !matches) throw ApiError{401, "invalid_credentials"};
  if (!verified) throw ApiError{403, "email_not_verified"};
  if (!active) throw ApiError{403, "account_inactive"};
  limiter_.forget("login:" + email);
  const auto lifetime = remember ? opt_.rememberedSessionLifetime : opt_.sessionLifetime;
  auto lock = db_->lock();
  Transaction tx(*db_);
  auto result = loginResult(*userId, lifetime.count(), baseUrl(req));
  tx.commit();
  reply(res, 200, result);
}

void Service::verifyEmail(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = lowercase(trim(requiredString(body, "email")));
  const auto code = requiredString(body, "code");
  limit("code-addr:" + req.remote_addr, opt_.limits.codeChecksPerAddress);
  limit("code:" + email, opt_.limits.codeChecksPerAccount);
  auto lock = db_->lock();
  Transaction tx(*db_);
  auto st = db_->prepare("SELECT id, is_email_verified, is_active FROM users WHERE email = ?");
  st.bind(1, email);
  if (!st.step()) throw ApiError{404, "user_not_found"};
  const auto userId = st.integer(0);
  if (st.integer(1) != 0) throw ApiError{409, "email_already_verified"};
  if (st.integer(2) == 0) throw ApiError{403, "account_inactive"};
  if (!checkCode(userId, "verify", code)) {
    tx.commit();
    throw ApiError{400, "invalid_verification_token"};
  }
  db_->prepare("UPDATE users SET is_email_verified = 1 WHERE id = ?").bind(1, userId).run();
  auto result = loginResult(userId, opt_.sessionLifetime.count(), baseUrl(req));
  tx.commit();
  reply(res, 200, result);
}

void Service::resendVerification(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = lowercase(trim(requiredString(body, "email")));
  limit("resend:" + email, opt_.limits.resendsPerAccount);
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = db_->lock();
    Transaction tx(*db_);
    auto st = db_->prepare("SELECT id, is_email_verified FROM users WHERE email = ?");
    st.bind(1, email);
    if (!st.step()) throw ApiError{404, "user_not_found"};
    userId = st.integer(0);
    if (st.integer(1) != 0) throw ApiError{409, "email_already_verified"};
    code = issueCode(userId, "verify");
    tx.commit();
  }
  sendCode(userId, email, "verification", code);
  reply(res, 200, {{"status", "verification_sent"}});
}

void Service::forgotPassword(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = lowercase(trim(requiredString(body, "email")));
  limit("resend:" + email, opt_.limits.resendsPerAccount);
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = db_->lock();
    Transaction tx(*db_);
    const auto id = userIdByEmail(email);
    if (!id) throw ApiError{404, "user_not_found"};
    userId = *id;
    code = issueCode(userId, "reset");
    tx.commit();
  }
  sendCode(userId, email, "password_reset", code);
  reply(res, 200, {{"status", "reset_code_sent"}});
}

void Service::resetPassword(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = lowercase(trim(requiredString(body, "email")));
  const auto code = requiredString(body, "code");
  const auto password = requiredString(body, "new_password");
  limit("code-addr:" + req.remote_addr, opt_.limits.codeChecksPerAddress);
  limit("code:" + email, opt_.limits.codeChecksPerAccount);
  checkPassword(password);
  const auto hash = hashOrFail(password);
  auto lock = db_->lock();
  Transaction tx(*db_);
  const auto userId = userIdByEmail(email);
  if (!userId) throw ApiError{404, "user_not_found"};
  if (!checkCode(*userId, "reset", code)) {
    tx.commit();
    throw ApiError{400, "invalid_verification_token"};
  }
  // The code reached the mailbox, which proves the address as well.
  db_->prepare("UPDATE users SET password_hash = ?, is_email_verified = 1 WHERE id = ?")
      .bindAll({hash, *userId})
      .run();
  db_->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ?").bind(1, *userId).run();
  tx.commit();
  reply(res, 200, {{"status", "password_reset"}});
}

void Service::changePassword(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto current = requiredString(body, "current_password");
  const auto next = requiredString(body, "new_password");
  Auth auth;
  std::string hash;
  {
    auto lock = db_->lock();
    auth = authenticate(req);
    auto st = db_->prepare("SELECT password_hash FROM users WHERE id = ?");
    st.bind(1, auth.userId);
    if (!st.step()) throw ApiError{401, "invalid_token"};
    hash = st.text(0);
  }
  limit("password:" + std::to_string(auth.userId), opt_.limits.loginPerAccount);
  // 400, not 401: a wrong current password must not end the session.
  if (current.size() > kMaxPasswordLength || !verifyPassword(current, hash)) {
    throw ApiError{400, "invalid_credentials"};
  }
  checkPassword(next);
  const auto newHash = hashOrFail(next);
  auto lock = db_->lock();
  Transaction tx(*db_);
  db_->prepare("UPDATE users SET password_hash = ? WHERE id = ?")
      .bindAll({newHash, auth.userId})
      .run();
  db_->prepare("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id != ?")
      .bindAll({auth.userId, auth.sessionId})
      .run();
  tx.commit();
  reply(res, 200, {{"status", "password_changed"}});
}

void Service::requestEmailChange(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = normaliseEmail(requiredString(body, "new_email"));
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = db_->lock();
    userId = authenticate(req).userId;
    limit("resend:user:" + std::to_string(userId), opt_.limits.resendsPerAccount);
    Transaction tx(*db_);
    if (auto owner = userIdByEmail(email)) {
      throw ApiError{*owner == userId ? 400 : 409,
                     *owner == userId ? "email_unchanged" : "email_already_registered"};
    }
    code = issueCode(userId, "email_change", email);
    tx.commit();
  }
  sendCode(userId, email, "email_change", code);
  reply(res, 200, {{"status", "code_sent"}});
}

void Service::confirmEmailChange(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto code = requiredString(body, "code");
  limit("code-addr:" + req.remote_addr, opt_.limits.codeChecksPerAddress);
  std::string oldEmail;
  std::string newEmail;
  std::int64_t userId = 0;
  {
    auto lock = db_->lock();
    userId = authenticate(req).userId;
    limit("code:user:" + std::to_string(userId), opt_.limits.codeChecksPerAccount);
    Transaction tx(*db_);
    auto checked = checkCode(userId, "email_change", code);
    if (!checked) {
      tx.commit();
      throw ApiError{400, "invalid_verification_token"};
    }
    newEmail = *checked;
    if (userIdByEmail(newEmail)) throw ApiError{409, "email_already_registered"};
    auto st = db_->prepare("SELECT email FROM users WHERE id = ?");
    st.bind(1, userId);
    st.step();
    oldEmail = st.text(0);
    db_->prepare("UPDATE users SET email = ? WHERE id = ?").bindAll({newEmail, userId}).run();
    tx.commit();
  }
  sendMail(userId, {oldEmail, "Your Vodozor e-mail address was changed",
                    "Hello,\n\nThe e-mail address of your Vodozor account was changed to " +
                        newEmail + ".\nIf you did not do this, contact us at once.\n\nVodozor\n",
                    "warning"});
  reply(res, 200, {{"new_email", newEmail}});
}

void Service::updateDiverProfile(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  auto lock = db_->lock();
  const auto auth = authenticate(req);
  Json profile = profileOf(auth.userId);
  for (const auto& field : profileFields()) {
    auto it = body.find(field.name);
    if (it == body.end()) continue;
    const bool ok =
        (field.kind == Kind::Number && it->is_number() && std::isfinite(it->get<double>()) &&
         it->get<double>() >= 0) ||
        (field.kind == Kind::Boolean && it->is_boolean()) ||
        (field.kind == Kind::System && it->is_string() && (*it == "metric" || *it == "imperial"));
    if (!ok) throw ApiError{400, std::string("invalid_") + field.name};
    profile[field.name] = *it;
  }
  db_->prepare("INSERT OR REPLACE INTO diver_profiles (user_id, data) VALUES (?, ?)")
      .bindAll({auth.userId, dump(profile)})
      .run();
  reply(res, 200, profile);
}

void Service::contact(const Request& req, Response& res) {
  const Json body = jsonObject(req);
  const auto email = normaliseEmail(requiredString(body, "email"));
  const auto subject = trim(requiredString(body, "subject"));
  const auto message = requiredString(body, "message");
  if (subject.empty() || subject.size() > 200) throw ApiError{400, "invalid_subject"};
  if (trim(message).empty() || message.size() > 10000) throw ApiError{400, "invalid_message"};
  limit("contact:" + req.remote_addr, opt_.limits.contactPerAddress);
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

// ---- stored data ----------------------------------------------------------------------------

void Service::folderRoutes(const std::string& path, const char* table, const char* itemTable) {
  const std::string t = table;
  const std::string items = itemTable;
  const std::string countKey = items == "plans" ? "plan_count" : "tank_count";
  http_.Get(path, wrap([this, t, items, countKey](const Request& req, Response& res) {
              auto lock = db_->lock();
              const auto auth = authenticate(req);
              auto st = db_->prepare("SELECT f.id, f.name, (SELECT COUNT(*) FROM " + items +
                                     " i WHERE i.folder_id = f.id) FROM " + t +
                                     " f WHERE f.user_id = ? ORDER BY f.name COLLATE NOCASE, f.id");
              st.bind(1, auth.userId);
              Json list = Json::array();
              while (st.step()) {
                Json folder = {{"id", st.integer(0)}, {"name", st.text(1)}};
                folder[countKey] = st.integer(2);
                list.push_back(folder);
              }
              reply(res, 200, list);
            }));
  http_.Post(path, wrap([this, t, countKey](const Request& req, Response& res) {
               const Json body = jsonObject(req);
               const auto name = recordName(body);
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               db_->prepare("INSERT INTO " + t + " (user_id, name) VALUES (?, ?)")
                   .bindAll({auth.userId, name})
                   .run();
               reply(res, 201, {{"id", db_->lastInsertId()}, {"name", name}, {countKey, 0}});
             }));
  http_.Put(path + R"(/(\d{1,18}))", wrap([this, t](const Request& req, Response& res) {
              const Json body = jsonObject(req);
              const auto name = recordName(body);
              auto lock = db_->lock();
              const auto auth = authenticate(req);
              db_->prepare("UPDATE " + t + " SET name = ? WHERE id = ? AND user_id = ?")
                  .bindAll({name, pathId(req), auth.userId})
                  .run();
              if (db_->changes() == 0) throw ApiError{404, "not_found"};
              reply(res, 200, {{"id", pathId(req)}, {"name", name}});
            }));
  http_.Delete(path + R"(/(\d{1,18}))", wrap([this, t](const Request& req, Response& res) {
                 auto lock = db_->lock();
                 const auto auth = authenticate(req);
                 // Items in the folder stay, without a folder (ON DELETE SET NULL).
                 db_->prepare("DELETE FROM " + t + " WHERE id = ? AND user_id = ?")
                     .bindAll({pathId(req), auth.userId})
                     .run();
                 if (db_->changes() == 0) throw ApiError{404, "not_found"};
                 reply(res, 200, {{"status", "deleted"}});
               }));
}

struct TankFields {
  Json data;
  bool hasFolder = false;
  Json folderId;
};

TankFields readTank(const Json& body) {
  TankFields tank;
  tank.data["name"] = recordName(body);
  auto number = [&](const char* key, double min, double max) {
    const auto value = optionalNumber(body, key);
    if (!value || *value < min || *value > max) throw ApiError{400, std::string("invalid_") + key};
    tank.data[key] = body.at(key);
  };
  number("o2", 1, 100);
  number("he", 0, 99);
  if (body.at("o2").get<double>() + body.at("he").get<double>() > 100) {
    throw ApiError{400, "invalid_he"};
  }
  number("volume", 0.1, 1000);
  number("start_pressure", 0, 1000);
  number("reserve_pressure", 0, 1000);
  const auto count = optionalInteger(body, "tank_count").value_or(1);
  if (count < 1 || count > 100) throw ApiError{400, "invalid_tank_count"};
  tank.data["tank_count"] = count;
  tank.data["is_bottom_gas"] = optionalBool(body, "is_bottom_gas").value_or(true);
  tank.data["is_deco_gas"] = optionalBool(body, "is_deco_gas").value_or(false);
  if (body.contains("folder_id")) {
    tank.hasFolder = true;
    tank.folderId = body.at("folder_id");
  }
  return tank;
}

bool onlyFolderId(const Json& body) { return body.size() == 1 && body.contains("folder_id"); }

void Service::tankRoutes() {
  auto tankJson = [](const Statement& st) {
    Json tank = Json::parse(st.text(2));
    tank["id"] = st.integer(0);
    tank["folder_id"] = st.isNull(1) ? Json(nullptr) : Json(st.integer(1));
    return tank;
  };
  http_.Get("/api/saved-tanks", wrap([this, tankJson](const Request& req, Response& res) {
              auto lock = db_->lock();
              const auto auth = authenticate(req);
              auto st = db_->prepare(
                  "SELECT id, folder_id, data FROM saved_tanks WHERE user_id = ? ORDER BY "
                  "json_extract(data, '$.name') COLLATE NOCASE, id");
              st.bind(1, auth.userId);
              Json list = Json::array();
              while (st.step()) list.push_back(tankJson(st));
              reply(res, 200, list);
            }));
  http_.Get(R"(/api/saved-tanks/(\d{1,18}))",
            wrap([this, tankJson](const Request& req, Response& res) {
              auto lock = db_->lock();
              const auto auth = authenticate(req);
              auto st = db_->prepare(
                  "SELECT id, folder_id, data FROM saved_tanks WHERE id = ? AND user_id = ?");
              st.bindAll({pathId(req), auth.userId});
              if (!st.step()) throw ApiError{404, "not_found"};
              reply(res, 200, tankJson(st));
            }));
  http_.Post("/api/saved-tanks", wrap([this](const Request& req, Response& res) {
               const auto tank = readTank(jsonObject(req));
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               ownFolder("tank_folders", auth.userId, tank.folderId);
               db_->prepare("INSERT INTO saved_tanks (user_id, folder_id, data) VALUES (?, ?, ?)")
                   .bindAll({auth.userId,
                             tank.folderId.is_null() ? SqlValue(nullptr)
                                                     : SqlValue(tank.folderId.get<std::int64_t>()),
                             dump(tank.data)})
                   .run();
               reply(res, 201, {{"id", db_->lastInsertId()}});
             }));
  http_.Put(
      R"(/api/saved-tanks/(\d{1,18}))", wrap([this](const Request& req, Response& res) {
        const Json body = jsonObject(req);
        const bool move = onlyFolderId(body);
        const auto tank = move ? TankFields{Json(), true, body.at("folder_id")} : readTank(body);
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        const auto id = pathId(req);
        auto exists = db_->prepare("SELECT 1 FROM saved_tanks WHERE id = ? AND user_id = ?");
        exists.bindAll({id, auth.userId});
        if (!exists.step()) throw ApiError{404, "not_found"};
        Transaction tx(*db_);
        if (tank.hasFolder) {
          ownFolder("tank_folders", auth.userId, tank.folderId);
          db_->prepare("UPDATE saved_tanks SET folder_id = ? WHERE id = ?")
              .bindAll({tank.folderId.is_null() ? SqlValue(nullptr)
                                                : SqlValue(tank.folderId.get<std::int64_t>()),
                        id})
              .run();
        }
        if (!move) {
          db_->prepare("UPDATE saved_tanks SET data = ? WHERE id = ?")
              .bindAll({dump(tank.data), id})
              .run();
        }
        tx.commit();
        reply(res, 200, {{"id", id}});
      }));
  http_.Delete(R"(/api/saved-tanks/(\d{1,18}))", wrap([this](const Request& req, Response& res) {
                 auto lock = db_->lock();
                 const auto auth = authenticate(req);
                 db_->prepare("DELETE FROM saved_tanks WHERE id = ? AND user_id = ?")
                     .bindAll({pathId(req), auth.userId})
                     .run();
                 if (db_->changes() == 0) throw ApiError{404, "not_found"};
                 reply(res, 200, {{"status", "deleted"}});
               }));
  folderRoutes("/api/saved-tank-folders", "tank_folders", "saved_tanks");
}

struct PlanFields {
  std::string name;
  Json document;
  SqlValue circuitType = nullptr;
  SqlValue maxDepth = nullptr;
  SqlValue bottomTime = nullptr;
  SqlValue totalRuntime = nullptr;
};

// The document is kept as sent; the list columns are read from it.
PlanFields readPlan(Json body) {
  PlanFields plan;
  plan.name = recordName(body, "name", 200);
  auto number = [&](const char* key) -> SqlValue {
    const auto value = optionalNumber(body, key);
    return value ? SqlValue(*value) : SqlValue(nullptr);
  };
  plan.maxDepth = number("max_depth");
  plan.bottomTime = number("bottom_time");
  plan.totalRuntime = number("total_runtime");
  if (auto circuit = optionalString(body, "circuit_type")) {
    if (*circuit != "open" && *circuit != "closed") throw ApiError{400, "invalid_circuit_type"};
    plan.circuitType = *circuit;
  }
  body.erase("id");
  body.erase("folder_id");
  body.erase("folder_name");
  plan.document = std::move(body);
  return plan;
}

Json columnValue(const Statement& st, int column) {
  return st.isNull(column) ? Json(nullptr) : Json(st.real(column));
}

void Service::planRoutes() {
  http_.Get(
      "/api/dive-plans", wrap([this](const Request& req, Response& res) {
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        auto st = db_->prepare(
            "SELECT p.id, p.name, p.folder_id, f.name, p.circuit_type, p.max_depth, p.bottom_time, "
            "p.total_runtime, p.created_at, p.updated_at FROM plans p LEFT JOIN plan_folders f ON "
            "f.id = p.folder_id WHERE p.user_id = ? ORDER BY p.id DESC");
        st.bind(1, auth.userId);
        Json list = Json::array();
        while (st.step()) {
          list.push_back({{"id", st.integer(0)},
                          {"name", st.text(1)},
                          {"folder_id", st.isNull(2) ? Json(nullptr) : Json(st.integer(2))},
                          {"folder_name", nullableText(st, 3)},
                          {"circuit_type", st.isNull(4) ? Json("open") : Json(st.text(4))},
                          {"max_depth", columnValue(st, 5)},
                          {"bottom_time", columnValue(st, 6)},
                          {"total_runtime", columnValue(st, 7)},
                          {"created_at", st.text(8)},
                          {"updated_at", st.text(9)}});
        }
        reply(res, 200, list);
      }));
  http_.Get(
      R"(/api/dive-plans/(\d{1,18}))", wrap([this](const Request& req, Response& res) {
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        auto st = db_->prepare(
            "SELECT p.id, p.name, p.folder_id, f.name, p.document, p.created_at, p.updated_at FROM "
            "plans p LEFT JOIN plan_folders f ON f.id = p.folder_id WHERE p.id = ? AND p.user_id = "
            "?");
        st.bindAll({pathId(req), auth.userId});
        if (!st.step()) throw ApiError{404, "not_found"};
        Json plan = Json::parse(st.text(4));
        plan["id"] = st.integer(0);
        plan["name"] = st.text(1);
        plan["folder_id"] = st.isNull(2) ? Json(nullptr) : Json(st.integer(2));
        plan["folder_name"] = nullableText(st, 3);
        plan["created_at"] = st.text(5);
        plan["updated_at"] = st.text(6);
        reply(res, 200, plan);
      }));
  http_.Post(
      "/api/dive-plans", wrap([this](const Request& req, Response& res) {
        const Json body = jsonObject(req);
        const Json folderId = body.value("folder_id", Json(nullptr));
        auto plan = readPlan(body);
        const auto stamp = isoTime(now());
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        ownFolder("plan_folders", auth.userId, folderId);
        db_->prepare(
               "INSERT INTO plans (user_id, folder_id, name, circuit_type, max_depth, bottom_time, "
               "total_runtime, document, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?)")
            .bindAll(
                {auth.userId,
                 folderId.is_null() ? SqlValue(nullptr) : SqlValue(folderId.get<std::int64_t>()),
                 plan.name, plan.circuitType, plan.maxDepth, plan.bottomTime, plan.totalRuntime,
                 dump(plan.document), stamp, stamp})
            .run();
        reply(res, 201, {{"id", db_->lastInsertId()}, {"name", plan.name}});
      }));
  http_.Put(
      R"(/api/dive-plans/(\d{1,18}))", wrap([this](const Request& req, Response& res) {
        const Json body = jsonObject(req);
        const bool move = onlyFolderId(body);
        const bool hasFolder = body.contains("folder_id");
        const Json folderId = body.value("folder_id", Json(nullptr));
        std::optional<PlanFields> plan;
        if (!move) plan = readPlan(body);
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        const auto id = pathId(req);
        auto exists = db_->prepare("SELECT 1 FROM plans WHERE id = ? AND user_id = ?");
        exists.bindAll({id, auth.userId});
        if (!exists.step()) throw ApiError{404, "not_found"};
        Transaction tx(*db_);
        if (hasFolder) {
          ownFolder("plan_folders", auth.userId, folderId);
          db_->prepare("UPDATE plans SET folder_id = ? WHERE id = ?")
              .bindAll(
                  {folderId.is_null() ? SqlValue(nullptr) : SqlValue(folderId.get<std::int64_t>()),
                   id})
              .run();
        }
        if (plan) {
          db_->prepare(
                 "UPDATE plans SET name = ?, circuit_type = ?, max_depth = ?, bottom_time = ?, "
                 "total_runtime = ?, document = ?, updated_at = ? WHERE id = ?")
              .bindAll({plan->name, plan->circuitType, plan->maxDepth, plan->bottomTime,
                        plan->totalRuntime, dump(plan->document), isoTime(now()), id})
              .run();
        }
        tx.commit();
        reply(res, 200, {{"id", id}});
      }));
  http_.Delete(R"(/api/dive-plans/(\d{1,18}))", wrap([this](const Request& req, Response& res) {
                 auto lock = db_->lock();
                 const auto auth = authenticate(req);
                 db_->prepare("DELETE FROM plans WHERE id = ? AND user_id = ?")
                     .bindAll({pathId(req), auth.userId})
                     .run();
                 if (db_->changes() == 0) throw ApiError{404, "not_found"};
                 reply(res, 200, {{"status", "deleted"}});
               }));
  folderRoutes("/api/dive-plan-folders", "plan_folders", "plans");

  http_.Post("/api/shared-plans", wrap([this](const Request& req, Response& res) {
               Json body = jsonObject(req);
               body.erase("id");
               body.erase("folder_id");
               if (body.contains("name") && !body["name"].is_string())
                 throw ApiError{400, "invalid_name"};
               const auto token = randomToken();
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               db_->prepare(
                      "INSERT INTO shared_plans (token, user_id, document, created_at) VALUES (?, "
                      "?, ?, ?)")
                   .bindAll({token, auth.userId, dump(body), isoTime(now())})
                   .run();
               reply(res, 201, {{"share_token", token}});
             }));
  http_.Get(R"(/api/shared-plans/([A-Za-z0-9_-]{1,128}))",
            wrap([this](const Request& req, Response& res) {
              auto lock = db_->lock();
              auto st = db_->prepare(
                  "SELECT s.document, s.created_at, u.name FROM shared_plans s JOIN users u ON "
                  "u.id = s.user_id WHERE s.token = ?");
              st.bind(1, req.matches[1].str());
              if (!st.step()) throw ApiError{404, "not_found"};
              Json plan = Json::parse(st.text(0));
              plan["share_token"] = req.matches[1].str();
              plan["created_at"] = st.text(1);
              if (!trim(st.text(2)).empty()) plan["shared_by_name"] = st.text(2);
              reply(res, 200, plan);
            }));
}

// ---- administration -------------------------------------------------------------------------

Json Service::adminUserSummary(const Statement& st) {
  return {{"id", st.integer(0)},
          {"email", st.text(1)},
          {"name", st.text(2)},
          {"is_email_verified", st.integer(4) != 0},
          {"is_active", st.integer(5) != 0},
          {"last_login", nullableText(st, 9)},
          {"date_joined", st.text(10)}};
}

const char* kEmailColumns =
    "e.id, e.email_type, e.status, e.subject, e.recipient_email, e.created_at, u.name, u.email, "
    "e.message_id";

Json Service::emailSummary(const Statement& st) {
  Json email = {{"id", st.integer(0)},           {"email_type", st.text(1)},
                {"status", st.text(2)},          {"subject", st.text(3)},
                {"recipient_email", st.text(4)}, {"created_at", st.text(5)}};
  if (!st.isNull(7)) email["user"] = {{"name", st.text(6)}, {"email", st.text(7)}};
  return email;
}

std::int64_t pageOf(const Request& req) {
  if (!req.has_param("page")) return 1;
  const auto text = req.get_param_value("page");
  std::int64_t page = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (ec != std::errc() || end != text.data() + text.size() || page < 1 || page > 1000000) {
    throw ApiError{400, "invalid_page"};
  }
  return page;
}

Json paged(Json items, std::int64_t total) {
  return {{"items", std::move(items)},
          {"total", total},
          {"pages", std::max<std::int64_t>(1, (total + kPageSize - 1) / kPageSize)}};
}

void Service::adminRoutes() {
  http_.Get("/api/admin/users", wrap([this](const Request& req, Response& res) {
              const auto page = pageOf(req);
              const auto search = trim(req.get_param_value("search"));
              auto lock = db_->lock();
              superuser(req);
              const std::string where =
                  search.empty() ? ""
                                 : " WHERE email LIKE ?1 ESCAPE '\\' OR name LIKE ?1 ESCAPE '\\'";
              auto count = db_->prepare("SELECT COUNT(*) FROM users" + where);
              if (!search.empty()) count.bind(1, likePattern(search));
              count.step();
              auto st = db_->prepare(std::string("SELECT ") + kUserColumns + " FROM users" + where +
                                     " ORDER BY id DESC LIMIT ?2 OFFSET ?3");
              if (!search.empty()) st.bind(1, likePattern(search));
              st.bind(2, std::int64_t{kPageSize}).bind(3, (page - 1) * kPageSize);
              Json items = Json::array();
              while (st.step()) items.push_back(adminUserSummary(st));
              reply(res, 200, paged(std::move(items), count.integer(0)));
            }));
  auto detail = [this](std::int64_t id, const std::string& base) {
    auto st = db_->prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) throw ApiError{404, "user_not_found"};
    Json user = adminUserSummary(st);
    user["is_superuser"] = st.integer(6) != 0;
    user["is_staff"] = st.integer(6) != 0;
    user["language"] = st.text(3);
    if (!st.isNull(8)) {
      user["avatar"] = {{"medium", base + "/api/media/avatars/" + st.text(8) + "-medium.jpg"}};
    }
    user["diver_profile"] = profileOf(id);
    auto logs = db_->prepare(std::string("SELECT ") + kEmailColumns +
                             " FROM email_logs e LEFT JOIN users u ON u.id = e.user_id WHERE "
                             "e.user_id = ? ORDER BY e.id DESC");
    logs.bind(1, id);
    Json items = Json::array();
    while (logs.step()) items.push_back(emailSummary(logs));
    const auto total = static_cast<std::int64_t>(items.size());
    user["email_logs"] = {{"total", total}, {"items", std::move(items)}};
    return user;
  };
  http_.Get(R"(/api/admin/users/(\d{1,18}))",
            wrap([this, detail](const Request& req, Response& res) {
              auto lock = db_->lock();
              superuser(req);
              reply(res, 200, detail(pathId(req), baseUrl(req)));
            }));
  http_.Put(R"(/api/admin/users/(\d{1,18}))",
            wrap([this, detail](const Request& req, Response& res) {
              const Json body = jsonObject(req);
              const auto verified = optionalBool(body, "is_email_verified");
              const auto active = optionalBool(body, "is_active");
              auto lock = db_->lock();
              superuser(req);
              const auto id = pathId(req);
              Transaction tx(*db_);
              detail(id, "");  // 404 for an unknown user
              if (verified) {
                db_->prepare("UPDATE users SET is_email_verified = ? WHERE id = ?")
                    .bindAll({std::int64_t{*verified}, id})
                    .run();
              }
              if (active) {
                db_->prepare("UPDATE users SET is_active = ? WHERE id = ?")
                    .bindAll({std::int64_t{*active}, id})
                    .run();
              }
              tx.commit();
              reply(res, 200, detail(id, baseUrl(req)));
            }));
  http_.Delete(R"(/api/admin/users/(\d{1,18}))", wrap([this](const Request& req, Response& res) {
                 auto lock = db_->lock();
                 superuser(req);
                 auto st = db_->prepare("SELECT avatar_key FROM users WHERE id = ?");
                 st.bind(1, pathId(req));
                 if (!st.step()) throw ApiError{404, "user_not_found"};
                 const std::string avatar = st.isNull(0) ? "" : st.text(0);
                 db_->prepare("DELETE FROM users WHERE id = ?").bind(1, pathId(req)).run();
                 if (!avatar.empty()) removeAvatarFiles(avatar);
                 reply(res, 200, {{"status", "deleted"}});
               }));
  http_.Get("/api/admin/emails", wrap([this](const Request& req, Response& res) {
              const auto page = pageOf(req);
              std::string where = " WHERE 1=1";
              std::vector<SqlValue> params;
              if (const auto type = req.get_param_value("email_type"); !type.empty()) {
                where += " AND e.email_type = ?";
                params.emplace_back(type);
              }
              if (const auto status = req.get_param_value("status"); !status.empty()) {
                where += " AND e.status = ?";
                params.emplace_back(status);
              }
              if (const auto search = trim(req.get_param_value("search")); !search.empty()) {
                where +=
                    " AND (e.recipient_email LIKE ? ESCAPE '\\' OR e.subject LIKE ? ESCAPE '\\' OR "
                    "u.name LIKE ? ESCAPE '\\' OR u.email LIKE ? ESCAPE '\\')";
                for (int i = 0; i < 4; ++i) params.emplace_back(likePattern(search));
              }
              auto lock = db_->lock();
              superuser(req);
              const std::string from = " FROM email_logs e LEFT JOIN users u ON u.id = e.user_id";
              auto count = db_->prepare("SELECT COUNT(*)" + from + where);
              count.bindAll(params);
              count.step();
              auto st = db_->prepare(std::string("SELECT ") + kEmailColumns + from + where +
                                     " ORDER BY e.id DESC LIMIT ? OFFSET ?");
              params.emplace_back(std::int64_t{kPageSize});
              params.emplace_back((page - 1) * kPageSize);
              st.bindAll(params);
              Json items = Json::array();
              while (st.step()) items.push_back(emailSummary(st));
              reply(res, 200, paged(std::move(items), count.integer(0)));
            }));
  http_.Get(R"(/api/admin/emails/(\d{1,18}))", wrap([this](const Request& req, Response& res) {
              auto lock = db_->lock();
              superuser(req);
              auto st = db_->prepare(std::string("SELECT ") + kEmailColumns +
                                     " FROM email_logs e LEFT JOIN users u ON u.id = e.user_id "
                                     "WHERE e.id = ?");
              st.bind(1, pathId(req));
              if (!st.step()) throw ApiError{404, "not_found"};
              Json email = emailSummary(st);
              email["sendgrid_message_id"] = nullableText(st, 8);
              auto events = db_->prepare(
                  "SELECT id, event_type, timestamp, reason FROM email_events WHERE email_id = ? "
                  "ORDER BY id");
              events.bind(1, pathId(req));
              Json list = Json::array();
              while (events.step()) {
                Json event = {{"id", events.integer(0)},
                              {"event_type", events.text(1)},
                              {"timestamp", events.text(2)}};
                if (!events.isNull(3)) event["reason"] = events.text(3);
                list.push_back(event);
              }
              email["events"] = list;
              reply(res, 200, email);
            }));
}

// ---- wiring ---------------------------------------------------------------------------------

void Service::routes() {
  http_.set_pre_routing_handler([this](const Request& req, Response& res) {
    if (opt_.logRequests) std::cerr << req.method << " " << req.path << "\n";
    const auto origin = req.get_header_value("Origin");
    const bool allowed =
        !origin.empty() && std::find(opt_.allowedOrigins.begin(), opt_.allowedOrigins.end(),
                                     origin) != opt_.allowedOrigins.end();
    res.set_header("Vary", "Origin");
    if (allowed) res.set_header("Access-Control-Allow-Origin", origin);
    if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
    if (!allowed) {
      reply(res, 403, {{"detail", "origin_not_allowed"}});
    } else {
      res.status = 204;
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization, X-App-Platform");
      res.set_header("Access-Control-Max-Age", "600");
    }
    return httplib::Server::HandlerResponse::Handled;
  });
  http_.set_error_handler([](const Request&, Response& res) {
    if (!res.body.empty()) return;
    const std::string detail = res.status == 404   ? "not_found"
                               : res.status == 413 ? "payload_too_large"
                               : res.status == 405 ? "method_not_allowed"
                               : res.status < 500  ? "bad_request"
                                                   : "internal_error";
    reply(res, res.status, {{"detail", detail}});
  });
  http_.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
    reply(res, 500, {{"detail", "internal_error"}});
  });

  auto bind = [this](void (Service::*method)(const Request&, Response&)) {
    return wrap([this, method](const Request& req, Response& res) { (this->*method)(req, res); });
  };
  http_.Post("/api/contact/?", bind(&Service::contact));
  http_.Post("/api/auth/signup", bind(&Service::signup));
  http_.Post("/api/auth/login", bind(&Service::login));
  http_.Post("/api/auth/verify-email", bind(&Service::verifyEmail));
  http_.Post("/api/auth/resend-verification", bind(&Service::resendVerification));
  http_.Post("/api/auth/forgot-password", bind(&Service::forgotPassword));
  http_.Post("/api/auth/reset-password", bind(&Service::resetPassword));
  http_.Put("/api/auth/profile/password", bind(&Service::changePassword));
  http_.Post("/api/auth/profile/email/request-change", bind(&Service::requestEmailChange));
  http_.Post("/api/auth/profile/email/confirm-change", bind(&Service::confirmEmailChange));
  http_.Put("/api/auth/profile/diver", bind(&Service::updateDiverProfile));

  http_.Post(
      "/api/auth/refresh", wrap([this](const Request& req, Response& res) {
        auto lock = db_->lock();
        Transaction tx(*db_);
        const auto auth = authenticate(req);
        auto st = db_->prepare("SELECT expires_at - created_at FROM sessions WHERE id = ?");
        st.bind(1, auth.sessionId);
        st.step();
        const auto lifetime = st.integer(0);
        db_->prepare("UPDATE sessions SET revoked = 1 WHERE id = ?").bind(1, auth.sessionId).run();
        auto result = loginResult(auth.userId, lifetime, baseUrl(req));
        tx.commit();
        reply(res, 200, result);
      }));
  http_.Post(
      "/api/auth/logout", wrap([this](const Request& req, Response& res) {
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        db_->prepare("UPDATE sessions SET revoked = 1 WHERE id = ?").bind(1, auth.sessionId).run();
        reply(res, 200, {{"status", "logged_out"}});
      }));
  http_.Get("/api/auth/me", wrap([this](const Request& req, Response& res) {
              auto lock = db_->lock();
              reply(res, 200, userJson(authenticate(req).userId, baseUrl(req)));
            }));
  http_.Put(
      "/api/auth/profile/update", wrap([this](const Request& req, Response& res) {
        const auto name = trim(requiredString(jsonObject(req), "name"));
        if (name.empty() || name.size() > kMaxNameLength) throw ApiError{400, "invalid_name"};
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        db_->prepare("UPDATE users SET name = ? WHERE id = ?").bindAll({name, auth.userId}).run();
        reply(res, 200, userJson(auth.userId, baseUrl(req)));
      }));
  http_.Put("/api/auth/profile/language", wrap([this](const Request& req, Response& res) {
              const auto language = requiredString(jsonObject(req), "language");
              if (!kLanguages.contains(language)) throw ApiError{400, "invalid_language"};
              auto lock = db_->lock();
              const auto auth = authenticate(req);
              db_->prepare("UPDATE users SET language = ? WHERE id = ?")
                  .bindAll({language, auth.userId})
                  .run();
              reply(res, 200, userJson(auth.userId, baseUrl(req)));
            }));
  http_.Put("/api/auth/profile/avatar", wrap([this](const Request& req, Response& res) {
              std::int64_t userId = 0;
              {
                auto lock = db_->lock();
                userId = authenticate(req).userId;
              }
              if (!req.is_multipart_form_data() || !req.has_file("avatar")) {
                throw ApiError{400, "missing_avatar"};
              }
              storeAvatar(userId, req, formOrJson(req));
              auto lock = db_->lock();
              reply(res, 200, userJson(userId, baseUrl(req)));
            }));
  http_.Get("/api/auth/profile/diver", wrap([this](const Request& req, Response& res) {
              auto lock = db_->lock();
              reply(res, 200, profileOf(authenticate(req).userId));
            }));
  http_.Post("/api/auth/accept-responsibility", wrap([this](const Request& req, Response& res) {
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               db_->prepare("UPDATE users SET accepted_responsibility = 1 WHERE id = ?")
                   .bind(1, auth.userId)
                   .run();
               reply(res, 200, userJson(auth.userId, baseUrl(req)));
             }));
  http_.Post("/api/auth/delete-account", wrap([this](const Request& req, Response& res) {
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               auto st = db_->prepare("SELECT avatar_key FROM users WHERE id = ?");
               st.bind(1, auth.userId);
               const std::string avatar = st.step() && !st.isNull(0) ? st.text(0) : "";
               // Sessions, codes, profile, tanks, plans, folders, shares and e-mail logs go with
               // it.
               db_->prepare("DELETE FROM users WHERE id = ?").bind(1, auth.userId).run();
               if (!avatar.empty()) removeAvatarFiles(avatar);
               reply(res, 200, {{"status", "deleted"}});
             }));
  http_.Get(R"(/api/media/avatars/([A-Za-z0-9_-]{20,64})-(small|medium|large)\.jpg)",
            wrap([this](const Request& req, Response& res) {
              const auto file = opt_.dataDir / "avatars" /
                                (req.matches[1].str() + "-" + req.matches[2].str() + ".jpg");
              std::ifstream in(file, std::ios::binary);
              if (!in) throw ApiError{404, "not_found"};
              std::stringstream bytes;
              bytes << in.rdbuf();
              res.set_content(bytes.str(), "image/jpeg");
            }));

  tankRoutes();
  planRoutes();
  adminRoutes();

  if (!opt_.uiDir.empty()) {
    http_.set_mount_point("/", opt_.uiDir.string());
    // Paths of the single-page interface fall back to its index.html.
    http_.Get(R"(/(?!api/).*)", [this](const Request&, Response& res) {
      std::ifstream in(opt_.uiDir / "index.html", std::ios::binary);
      if (!in) {
        reply(res, 404, {{"detail", "not_found"}});
        return;
      }
      std::stringstream bytes;
      bytes << in.rdbuf();
      res.set_content(bytes.str(), "text/html");
    });
  }
}

}  // namespace

std::unique_ptr<Server> Server::start(const ServerOptions& options, std::string& error) {
  auto service = std::make_unique<Service>(options);
  if (!service->open(error)) return nullptr;
  return service;
}

bool createAdmin(const std::filesystem::path& dataDir, const std::string& email,
                 const std::string& password, std::string& error) {
  try {
    if (!initSecurity()) throw std::runtime_error("libsodium cannot be initialised");
    const auto address = normaliseEmail(email);
    if (password.size() < kMinPasswordLength) throw std::runtime_error("password too short");
    const ServerOptions defaults;
    const auto hash =
        hashPassword(password, {defaults.passwordOpsLimit, defaults.passwordMemLimit});
    if (!hash) throw std::runtime_error("password hashing failed");
    std::filesystem::create_directories(dataDir);
    Database db(dataDir / "vodozor.db");
    Transaction tx(db);
    db.prepare(
          "INSERT INTO users (email, name, password_hash, is_email_verified, is_superuser, "
          "date_joined) VALUES (?1, '', ?2, 1, 1, ?3) ON CONFLICT(email) DO UPDATE SET "
          "password_hash = ?2, is_email_verified = 1, is_active = 1, is_superuser = 1")
        .bindAll({address, *hash, isoTime(Clock::now())})
        .run();
    db.prepare(
          "INSERT OR IGNORE INTO diver_profiles (user_id, data) SELECT id, ? FROM users WHERE "
          "email = ?")
        .bindAll({dump(defaultProfile()), address})
        .run();
    tx.commit();
    return true;
  } catch (const ApiError& e) {
    error = e.detail;
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

}  // namespace vodozor::service
