// The account service: start and stop, CORS and error replies, and the wiring of the endpoint
// groups in routes/.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "routes/profile.hpp"
#include "routes/sessions.hpp"
#include "transport.hpp"

namespace vodozor::service {

namespace detail {

// The running service: its context, the transport serving it and the checks made on every
// request before it reaches a route.
class Service final : public Server {
 public:
  explicit Service(ServerOptions options)
      : c_(std::move(options)), http_(TransportLimits{c_.opt.connections, c_.opt.maxBodyBytes}) {}
  ~Service() override { stop(); }

  bool open(std::string& error);
  int port() const override { return c_.port; }
  void stop() override {
    http_.stopServing();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void routes();
  // Checks made on a request's head, before its body is read.
  void screen(const Request& req);

  Context c_;
  Transport http_;
  std::thread thread_;
  std::set<std::string> allowedHosts_;  // Host names served; empty: any
};

bool Service::open(std::string& error) {
  if (!initSecurity()) {
    error = "libsodium cannot be initialised";
    return false;
  }
  if (c_.opt.dataDir.empty()) {
    error = "no data directory given";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(c_.opt.dataDir / "avatars", ec);
  if (ec) {
    error = "cannot create " + c_.opt.dataDir.string() + ": " + ec.message();
    return false;
  }
  try {
    c_.db = Database::open(databaseSettings(c_.opt));
  } catch (const DatabaseError& e) {
    error = std::string("database: ") + e.what();
    return false;
  }
  c_.limiter = std::make_unique<RateLimiter>(*c_.db);
  c_.codeKey = loadOrCreateKey(c_.opt.dataDir / "code.key");
  if (c_.codeKey.empty()) {
    error = "cannot read or create " + (c_.opt.dataDir / "code.key").string();
    return false;
  }
  c_.mailer = std::make_unique<Mailer>(
      c_.opt.dataDir / "outbox",
      SmtpSettings{c_.opt.smtpUrl, c_.opt.smtpUsername, c_.opt.smtpPassword}, c_.opt.mailFrom);
  // Unknown accounts are checked against this hash so a login takes as long either way.
  c_.dummyHash = hashPassword(randomToken(), c_.cost()).value_or("");
  routes();
  http_.set_payload_max_length(c_.opt.maxBodyBytes);
  c_.port = http_.bindTo(c_.opt.host, c_.opt.port);
  if (c_.port <= 0) {
    error = "cannot listen on " + c_.opt.host + ":" + std::to_string(c_.opt.port);
    return false;
  }
  thread_ = std::thread([this] { http_.serve(); });
  return true;
}

namespace {

// Endpoints reached without a session, and what their bodies may weigh.
bool publicPath(const std::string& path) {
  static const std::set<std::string> paths = {"/api/auth/signup",
                                              "/api/auth/login",
                                              "/api/auth/verify-email",
                                              "/api/auth/resend-verification",
                                              "/api/auth/forgot-password",
                                              "/api/auth/reset-password",
                                              "/api/contact",
                                              "/api/contact/"};
  return paths.contains(path);
}

bool loopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// The host name of a Host header or of a URL's authority, without port or brackets.
std::string hostName(std::string text) {
  if (const auto scheme = text.find("://"); scheme != std::string::npos) {
    text = text.substr(scheme + 3);
    text = text.substr(0, text.find('/'));
  }
  if (text.starts_with("[")) {
    const auto close = text.find(']');
    return lowercase(close == std::string::npos ? text : text.substr(1, close - 1));
  }
  return lowercase(text.substr(0, text.find(':')));
}

std::optional<std::size_t> contentLength(const Request& req) {
  if (!req.has_header("Content-Length")) return std::nullopt;
  const auto text = req.get_header_value("Content-Length");
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) throw ApiError{400, "bad_request"};
  return value;
}

}  // namespace

void Service::screen(const Request& req) {
  if (!allowedHosts_.empty() && !allowedHosts_.contains(hostName(req.get_header_value("Host")))) {
    throw ApiError{421, "invalid_host"};
  }
  const auto length = contentLength(req);
  if (!req.has_header("Transfer-Encoding") && length.value_or(0) == 0) return;
  if (!req.path.starts_with("/api/")) {
    // The interface's files take no bodies.
    if (length && *length > c_.opt.maxPublicBodyBytes) throw ApiError{413, "payload_too_large"};
    RequestLimits::limitBody(c_.opt.maxPublicBodyBytes);
    return;
  }
  const auto type = lowercase(req.get_header_value("Content-Type"));
  const bool json = type.starts_with("application/json");
  const bool form = type.starts_with("multipart/form-data") &&
                    (req.path == "/api/auth/signup" || req.path == "/api/auth/profile/avatar");
  if (!json && !form) throw ApiError{415, "unsupported_media_type"};
  std::size_t limit = c_.opt.maxBodyBytes;
  if (publicPath(req.path)) {
    limit =
        c_.opt.maxPublicBodyBytes + (req.path == "/api/auth/signup" ? c_.opt.maxAvatarBytes : 0);
  } else {
    // Nobody without a session gets a body read.
    auto lease = c_.db->read();
    authenticate(c_, req);
  }
  if (length && *length > limit) throw ApiError{413, "payload_too_large"};
  RequestLimits::limitBody(limit);
  // Large bodies take memory while they are read and parsed: only a few at once.
  if ((!length || *length > c_.opt.connections.largeBodyBytes) &&
      !RequestLimits::admitLargeBody(c_.opt.connections.largeBodyWait)) {
    throw ApiError{503, "service_busy", 1};
  }
}

void Service::routes() {
  allowedHosts_.clear();
  if (loopbackHost(c_.opt.host) || !c_.opt.allowedHosts.empty()) {
    if (loopbackHost(c_.opt.host)) allowedHosts_ = {"localhost", "127.0.0.1", "::1"};
    if (!c_.opt.publicUrl.empty()) allowedHosts_.insert(hostName(c_.opt.publicUrl));
    for (const auto& host : c_.opt.allowedHosts) allowedHosts_.insert(hostName(host));
  }
  http_.set_pre_routing_handler([this](const Request& req, Response& res) {
    if (c_.opt.logRequests) std::cerr << req.method << " " << req.path << "\n";
    const auto origin = req.get_header_value("Origin");
    const bool allowed =
        !origin.empty() && std::find(c_.opt.allowedOrigins.begin(), c_.opt.allowedOrigins.end(),
                                     origin) != c_.opt.allowedOrigins.end();
    res.set_header("Vary", "Origin");
    if (allowed) res.set_header("Access-Control-Allow-Origin", origin);
    try {
      screen(req);
    } catch (const ApiError& e) {
      // The body stays unread: the connection ends with this reply.
      RequestLimits::closeAfterReply();
      if (e.retryAfter > 0) res.set_header("Retry-After", std::to_string(e.retryAfter));
      reply(res, e.status, {{"detail", e.detail}});
      return httplib::Server::HandlerResponse::Handled;
    } catch (const DatabaseBusy&) {
      RequestLimits::closeAfterReply();
      res.set_header("Retry-After", "1");
      reply(res, 503, {{"detail", "service_busy"}});
      return httplib::Server::HandlerResponse::Handled;
    }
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
    if (const int status = RequestLimits::failureStatus(); status != 0) {
      res.status = status;
      res.body.clear();
    }
    if (res.status == 413 || res.status == 408 || res.status == 431) {
      RequestLimits::closeAfterReply();
    }
    if (!res.body.empty()) return;
    const std::string detail = res.status == 404   ? "not_found"
                               : res.status == 413 ? "payload_too_large"
                               : res.status == 431 ? "headers_too_large"
                               : res.status == 408 ? "request_timeout"
                               : res.status == 405 ? "method_not_allowed"
                               : res.status < 500  ? "bad_request"
                                                   : "internal_error";
    reply(res, res.status, {{"detail", detail}});
  });
  http_.set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
    reply(res, 500, {{"detail", "internal_error"}});
  });

  contactRoutes(c_, http_);
  authRoutes(c_, http_);
  accountRoutes(c_, http_);
  profileRoutes(c_, http_);
  tankRoutes(c_, http_);
  planRoutes(c_, http_);
  shareRoutes(c_, http_);
  adminRoutes(c_, http_);

  if (!c_.opt.uiDir.empty()) {
    http_.set_mount_point("/", c_.opt.uiDir.string());
    // Paths of the single-page interface fall back to its index.html.
    http_.Get(R"(/(?!api/).*)", [this](const Request&, Response& res) {
      std::ifstream in(c_.opt.uiDir / "index.html", std::ios::binary);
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
using detail::databaseSettings;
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
                 const std::string& password, std::string& error, const std::string& database) {
  try {
    if (!initSecurity()) throw std::runtime_error("libsodium cannot be initialised");
    const auto address = normaliseEmail(email);
    if (password.size() < kMinPasswordLength) throw std::runtime_error("password too short");
    const ServerOptions defaults;
    const auto hash =
        hashPassword(password, {defaults.passwordOpsLimit, defaults.passwordMemLimit});
    if (!hash) throw std::runtime_error("password hashing failed");
    std::filesystem::create_directories(dataDir);
    ServerOptions options;
    options.dataDir = dataDir;
    options.database = database;
    options.databaseReaders = 0;
    options.databaseConnections = 1;
    options.databaseBusyTimeout = std::chrono::milliseconds(5000);
    const auto db = Database::open(databaseSettings(options));
    Transaction tx(*db);
    db->prepare(
          "INSERT INTO users (email, name, password_hash, is_email_verified, is_superuser, "
          "date_joined) VALUES (?1, '', ?2, 1, 1, ?3) ON CONFLICT(email) DO UPDATE SET "
          "password_hash = ?2, is_email_verified = 1, is_active = 1, is_superuser = 1")
        .bindAll({address, *hash, isoTime(Clock::now())})
        .run();
    db->prepare(
          "INSERT INTO diver_profiles (user_id, data) SELECT id, CAST(? AS TEXT) FROM users "
          "WHERE email = ? ON CONFLICT(user_id) DO NOTHING")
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
