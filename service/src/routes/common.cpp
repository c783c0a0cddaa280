#include "common.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>

#include "../avatar.hpp"
#include "../utc_time.hpp"

namespace vodozor::service::detail {

const std::set<std::string> kLanguages = {"en", "fr", "de", "it", "es", "ru", "pl"};
const char* const kUserColumns =
    "id, email, name, language, is_email_verified, is_active, is_superuser, "
    "accepted_responsibility, avatar_key, last_login, date_joined";

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void reply(Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(dump(body), "application/json");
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

std::string likeAny(const std::vector<std::string>& columns) {
  std::string out;
  for (const auto& column : columns) {
    if (!out.empty()) out += " OR ";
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
  for (auto& item : list) keyed.emplace_back(folded(item), std::move(item));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Json sorted = Json::array();
  for (auto& [key, item] : keyed) sorted.push_back(std::move(item));
  list = std::move(sorted);
}

std::string recordName(const Json& body, const std::string& key, std::size_t max) {
  const std::string name = trim(requiredString(body, key));
  if (name.empty() || name.size() > max) throw ApiError{400, "invalid_" + key};
  return name;
}

SqlValue folderValue(const Json& folderId) {
  return folderId.is_null() ? SqlValue(nullptr) : SqlValue(folderId.get<std::int64_t>());
}

bool onlyFolderId(const Json& body) { return body.size() == 1 && body.contains("folder_id"); }

DatabaseSettings databaseSettings(const ServerOptions& options) {
  DatabaseSettings settings;
  settings.url = options.database.empty() ? "sqlite:" + (options.dataDir / "vodozor.db").string()
                                          : options.database;
  settings.busyMillis = static_cast<int>(options.databaseBusyTimeout.count());
  settings.readers = options.databaseReaders;
  settings.connections = options.databaseConnections;
  return settings;
}

void Service::limit(const std::string& key, int max) {
  if (auto wait = limiter_->hit(key, max, opt_.limits.window, now()); wait > 0) {
    throw ApiError{429, "too_many_requests", wait};
  }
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

std::string Service::clientAddress(const Request& req) const {
  const auto& proxies = opt_.trustedProxies;
  if (std::find(proxies.begin(), proxies.end(), req.remote_addr) == proxies.end()) {
    return req.remote_addr;
  }
  // The proxy appends the address it saw; earlier entries came from the client.
  const auto forwarded = req.get_header_value("X-Forwarded-For");
  const auto comma = forwarded.rfind(',');
  const auto last = trim(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1));
  const bool address = !last.empty() && last.size() <= 45 &&
                       std::all_of(last.begin(), last.end(), [](unsigned char c) {
                         return std::isxdigit(c) || c == '.' || c == ':';
                       });
  return address ? last : req.remote_addr;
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
                          const std::string& base, std::optional<std::int64_t> signedInAt) {
  const auto token = randomToken();
  const auto issued = now();
  const auto signedIn = signedInAt.value_or(epochSeconds(issued));
  const auto expires =
      std::min(issued + std::chrono::seconds(lifetimeSeconds),
               Clock::from_time_t(static_cast<std::time_t>(signedIn)) + opt_.sessionMaxAge);
  if (expires <= issued) throw ApiError{401, "invalid_token"};
  // Ended sessions are never looked up again: drop them so the table stays small.
  db_->prepare("DELETE FROM sessions WHERE user_id = ? AND (revoked = 1 OR expires_at <= ?)")
      .bindAll({userId, epochSeconds(issued)})
      .run();
  db_->prepare(
         "INSERT INTO sessions (user_id, token_hash, expires_at, created_at, signed_in_at) "
         "VALUES (?, ?, ?, ?, ?)")
      .bindAll({userId, digest(token), epochSeconds(expires), epochSeconds(issued), signedIn})
      .run();
  db_->prepare("UPDATE users SET last_login = ? WHERE id = ?")
      .bindAll({isoTime(issued), userId})
      .run();
  return {{"token", token}, {"user", userJson(userId, base)}, {"expires_at", isoTime(expires)}};
}

std::string Service::issueCode(std::int64_t userId, const std::string& purpose,
                               const std::string& newEmail) {
  const auto code = randomCode();
  db_->lockAccount(userId);
  // A new code replaces every earlier one of the same kind.
  db_->prepare("DELETE FROM codes WHERE user_id = ? AND purpose = ?")
      .bindAll({userId, purpose})
      .run();
  db_->prepare(
         "INSERT INTO codes (user_id, purpose, code_hash, new_email, expires_at) "
         "VALUES (?, ?, ?, ?, ?)")
      .bindAll({userId, purpose, keyedDigest(code, codeKey_),
                newEmail.empty() ? SqlValue(nullptr) : SqlValue(newEmail),
                epochSeconds(now() + opt_.codeLifetime)})
      .run();
  return code;
}

// The newest pending code of this purpose. A wrong try is counted (and committed by the caller's
// transaction before the error goes out); after `codeAttempts` wrong tries the code is dead.
std::optional<std::string> Service::checkCode(std::int64_t userId, const std::string& purpose,
                                              const std::string& code) {
  // A ceiling on wrong codes per account and day, kept in the database so that neither a restart
  // nor a change of address resets it.
  constexpr std::int64_t kDay = 24 * 60 * 60;
  // One check of an account's codes at a time, on every instance: a code is used once and no
  // wrong try goes uncounted.
  db_->lockAccount(userId);
  const auto nowSeconds = epochSeconds(now());
  std::int64_t windowStart = nowSeconds;
  std::int64_t failures = 0;
  {
    auto st = db_->prepare("SELECT window_start, count FROM code_failures WHERE user_id = ?");
    st.bind(1, userId);
    if (st.step() && st.integer(0) + kDay > nowSeconds) {
      windowStart = st.integer(0);
      failures = st.integer(1);
    }
  }
  if (failures >= opt_.limits.wrongCodesPerAccountPerDay) {
    throw ApiError{429, "too_many_requests", windowStart + kDay - nowSeconds};
  }
  auto st = db_->prepare(
      "SELECT id, code_hash, new_email, expires_at, attempts FROM codes WHERE user_id = ? AND "
      "purpose = ? AND used = 0 ORDER BY id DESC LIMIT 1");
  st.bindAll({userId, purpose});
  if (!st.step()) throw ApiError{400, "invalid_verification_token"};
  const auto id = st.integer(0);
  if (st.integer(4) >= opt_.codeAttempts) throw ApiError{400, "invalid_verification_token"};
  if (st.integer(3) <= epochSeconds(now())) throw ApiError{400, "link_expired"};
  if (!constantTimeEqual(st.text(1), keyedDigest(trim(code), codeKey_))) {
    db_->prepare("UPDATE codes SET attempts = attempts + 1 WHERE id = ?").bind(1, id).run();
    db_->prepare(
           "INSERT INTO code_failures (user_id, window_start, count) VALUES (?1, ?2, ?3) "
           "ON CONFLICT(user_id) DO UPDATE SET window_start = ?2, count = ?3")
        .bindAll({userId, windowStart, failures + 1})
        .run();
    return std::nullopt;
  }
  std::optional<std::string> newEmail = st.isNull(2) ? std::string() : st.text(2);
  if (db_->prepare("UPDATE codes SET used = 1 WHERE id = ? AND used = 0").bind(1, id).run() != 1) {
    throw ApiError{400, "invalid_verification_token"};
  }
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
  const auto emailId =
      db_->prepare(
             "INSERT INTO email_logs (user_id, email_type, status, subject, recipient_email, "
             "message_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id")
          .bindAll({userId ? SqlValue(*userId) : SqlValue(nullptr), message.type,
                    std::string(result.delivered ? "sent" : "dropped"), message.subject, message.to,
                    result.messageId, isoTime(now())})
          .returningId();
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

void Service::mailNewCode(const std::string& email, const std::string& purpose,
                          const std::string& type, const std::function<std::int64_t()>& findUser) {
  std::int64_t userId = 0;
  std::string code;
  {
    auto lock = db_->lock();
    Transaction tx(*db_);
    userId = findUser();
    code = issueCode(userId, purpose);
    tx.commit();
  }
  sendCode(userId, email, type, code);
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
  AvatarError result = AvatarError::None;
  {
    // Decoding takes memory in proportion to the picture: only a few run at once.
    if (!decodes_.try_acquire_for(opt_.avatarDecodeWait)) {
      throw ApiError{503, "service_busy", 1};
    }
    struct Release {
      std::counting_semaphore<64>& slots;
      ~Release() { slots.release(); }
    } release{decodes_};
    result = makeAvatar(file.content, crop, opt_.maxAvatarDecodedBytes, images);
  }
  switch (result) {
    case AvatarError::InvalidImage:
      throw ApiError{400, "invalid_image"};
    case AvatarError::InvalidCrop:
      throw ApiError{400, "invalid_crop"};
    case AvatarError::TooLarge:
      throw ApiError{413, "image_too_large"};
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
  std::string old;
  try {
    Transaction tx(*db_);
    db_->lockAccount(userId);
    old = avatarKeyOf(userId).value_or("");
    db_->prepare("UPDATE users SET avatar_key = ? WHERE id = ?").bindAll({key, userId}).run();
    tx.commit();
  } catch (...) {
    removeAvatarFiles(key);
    throw;
  }
  if (!old.empty()) removeAvatarFiles(old);
}

void Service::checkQuota(const char* table, std::int64_t userId, int max) {
  db_->lockAccount(userId);
  auto st = db_->prepare(std::string("SELECT COUNT(*) FROM ") + table + " WHERE user_id = ?");
  st.bind(1, userId);
  st.step();
  if (st.integer(0) >= max) throw ApiError{409, "quota_exceeded"};
}

std::string Service::storedDocument(const Json& document) const {
  auto text = dump(document);
  if (text.size() > opt_.storage.maxDocumentBytes) throw ApiError{413, "document_too_large"};
  return text;
}

void Service::ownFolder(const char* table, std::int64_t userId, const Json& folderId) {
  if (folderId.is_null()) return;
  if (!folderId.is_number_integer()) throw ApiError{400, "invalid_folder_id"};
  auto st = db_->prepare(std::string("SELECT 1 FROM ") + table + " WHERE id = ? AND user_id = ?");
  st.bindAll({folderId.get<std::int64_t>(), userId});
  if (!st.step()) throw ApiError{404, "folder_not_found"};
}

std::optional<std::string> Service::avatarKeyOf(std::int64_t userId) {
  auto st = db_->prepare("SELECT avatar_key FROM users WHERE id = ?");
  st.bind(1, userId);
  if (!st.step()) return std::nullopt;
  return st.isNull(0) ? std::string() : st.text(0);
}

void Service::deleteUser(std::int64_t userId, const std::string& avatarKey) {
  db_->prepare("DELETE FROM users WHERE id = ?").bind(1, userId).run();
  if (!avatarKey.empty()) removeAvatarFiles(avatarKey);
}

void Service::requireOwned(const std::string& table, std::int64_t id, std::int64_t userId) {
  auto exists = db_->prepare("SELECT 1 FROM " + table + " WHERE id = ? AND user_id = ?");
  exists.bindAll({id, userId});
  if (!exists.step()) throw ApiError{404, "not_found"};
}

void Service::moveToFolder(const char* table, const char* folderTable, std::int64_t id,
                           std::int64_t userId, const Json& folderId) {
  ownFolder(folderTable, userId, folderId);
  db_->prepare(std::string("UPDATE ") + table + " SET folder_id = ? WHERE id = ?")
      .bindAll({folderValue(folderId), id})
      .run();
}

httplib::Server::Handler Service::deleteOwned(const std::string& table) {
  return wrap([this, table](const Request& req, Response& res) {
    auto lock = db_->lock();
    const auto auth = authenticate(req);
    const auto deleted = db_->prepare("DELETE FROM " + table + " WHERE id = ? AND user_id = ?")
                             .bindAll({pathId(req), auth.userId})
                             .run();
    if (deleted == 0) throw ApiError{404, "not_found"};
    reply(res, 200, {{"status", "deleted"}});
  });
}

}  // namespace vodozor::service::detail
