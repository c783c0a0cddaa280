// The account service: start and stop, CORS and error replies, and the wiring of the endpoint
// groups in routes/.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "routes/common.hpp"

namespace vodozor::service {

namespace detail {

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

  contactRoutes();
  authRoutes();
  accountRoutes();
  profileRoutes();
  tankRoutes();
  planRoutes();
  shareRoutes();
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

}  // namespace detail

using detail::Clock;
using detail::defaultProfile;
using detail::dump;
using detail::isoTime;
using detail::kMinPasswordLength;

std::unique_ptr<Server> Server::start(const ServerOptions& options, std::string& error) {
  auto service = std::make_unique<detail::Service>(options);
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
