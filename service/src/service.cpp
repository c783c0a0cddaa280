// The account service: start and stop, CORS and error replies, and the wiring of the endpoint
// groups in routes/.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "http_server.hpp"
#include "routes/avatar_store.hpp"
#include "routes/profile.hpp"
#include "routes/sessions.hpp"
#include "routes/users.hpp"

namespace vodozor::service {

namespace detail {

// The running service: its context, the transport serving it and the checks made on every
// request before it reaches a route.
class Service final : public Server {
 public:
  // The transport calls head before it reads a body and handle afterwards. Both callbacks hold
  // `this`, so the object must not move while it serves.
  explicit Service(ServerOptions options)
      : c_(std::move(options)),
        http_(HttpLimits{c_.opt.connections, c_.opt.maxBodyBytes},
              HttpHandlers{[this](const Request& req, Response& res) { return head(req, res); },
                           [this](Request& req, Response& res) { handle(req, res); }}) {}
  // Stops the transport while the context and the routes its callbacks use still exist.
  ~Service() override { stop(); }

  bool open(std::string& error);
  // The key of the code hashes from the settings' file or variable, else the data folder's.
  bool loadCodeKey(std::string& error);
  // The port that bindTo returned, stored by open, and not the one asked for in the options.
  int port() const override { return c_.port; }
  void stop() override { http_.stop(); }

 private:
  void routes();
  // Checks made on a request's head, before its body is read: the most body bytes it may send.
  std::size_t screen(const Request& req);
  // The head's checks and CORS; nullopt when `res` already holds the reply.
  std::optional<std::size_t> head(const Request& req, Response& res);
  void handle(Request& req, Response& res);
  // A file of the interface, or its index.html for the paths of its screens.
  bool serveInterface(const Request& req, Response& res) const;

  // Must stay declared before http_: members are built in this order, and the constructor reads
  // c_.opt to set up the transport.
  Context c_;
  Router router_;
  std::set<std::string> allowedHosts_;  // Host names served; empty: any
  HttpServer http_;
};

// Each step uses what earlier ones set up: libsodium before the random key and hash, the database
// before the limiter, the routes before the first request. The first failure puts its reason in
// `error` and returns false with nothing being served.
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
  std::filesystem::create_directories(c_.opt.dataDir, ec);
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
  try {
    // Runs at every start. Addresses folded before are found unchanged, so a later start normally
    // reports nothing.
    if (const auto folded = foldStoredEmails(*c_.db); folded > 0) {
      std::cerr << "vodozor-server: " << folded << " stored e-mail addresses case-folded\n";
    }
    if (const auto moved = moveAvatarFilesIn(*c_.db, c_.opt.dataDir / "avatars"); moved > 0) {
      std::cerr << "vodozor-server: " << moved << " pictures moved into the database\n";
    }
  } catch (const DatabaseError& e) {
    error = std::string("database: ") + e.what();
    return false;
  }
  c_.limiter = std::make_unique<RateLimiter>(*c_.db);
  if (!loadCodeKey(error)) return false;
  c_.mailer = std::make_unique<Mailer>(
      c_.opt.dataDir / "outbox",
      SmtpSettings{c_.opt.smtpUrl, c_.opt.smtpUsername, c_.opt.smtpPassword}, c_.opt.mailFrom);
  // Unknown accounts are checked against this hash so a login takes as long either way.
  c_.dummyHash = hashPassword(randomToken(), c_.cost()).value_or("");
  // The routes are complete before start(), so no request meets a half-filled router; binding
  // comes first as well, so that a port in use is reported as an error of open.
  routes();
  c_.port = http_.bindTo(c_.opt.host, c_.opt.port);
  if (c_.port <= 0) {
    error = "cannot listen on " + c_.opt.host + ":" + std::to_string(c_.opt.port);
    return false;
  }
  http_.start();
  return true;
}

// The variable wins over the file, and the file over the data folder. A source that is named but
// unusable stops the start and does not fall through to the next, since codes stored under one key
// can't be checked with another.
bool Service::loadCodeKey(std::string& error) {
  if (!c_.opt.codeKeyVariable.empty()) {
    // getenv gives null for an unset variable; it is read as empty text, which parseKey refuses.
    const char* value = std::getenv(c_.opt.codeKeyVariable.c_str());
    c_.codeKey = parseKey(value ? value : "", false);
    if (c_.codeKey.empty()) {
      error = "the environment variable " + c_.opt.codeKeyVariable +
              " does not hold a key of 64 hexadecimal digits";
    }
  } else if (!c_.opt.codeKeyFile.empty()) {
    std::ifstream in(c_.opt.codeKeyFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened reads as empty text, so it ends in the same error as one that is
    // too long or malformed.
    c_.codeKey = text.size() <= 4096 ? parseKey(text, true) : std::string();
    if (c_.codeKey.empty()) {
      error = "cannot read a key (32 bytes or 64 hexadecimal digits) from " +
              c_.opt.codeKeyFile.string();
    }
  } else {
    c_.codeKey = loadOrCreateKey(c_.opt.dataDir / "code.key");
    if (c_.codeKey.empty())
      error = "cannot read or create " + (c_.opt.dataDir / "code.key").string();
  }
  return !c_.codeKey.empty();
}

namespace {

// Endpoints reached without a session, and what their bodies may weigh.
bool publicPath(const std::string& path) {
  // Matched exactly, which is why the contact path is listed with and without its final slash. A
  // path under /api/ that is not listed here needs a session before its body is read.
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
  // "Host:8443" gives "host" and "[::1]:8080" gives "::1". An IPv6 address needs its brackets, as
  // the first colon otherwise counts as the start of the port.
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

bool stateChanging(const std::string& method) {
  // Unknown methods count as changing something, so they get the cross-site check too.
  return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

// Whether a request that may change something comes from a page of another site: its Origin
// is neither the service's own (the scheme aside, as behind a TLS proxy: the authority the Host
// header names) nor an allowed origin; without Origin, the browser's Sec-Fetch-Site says so.
bool crossSite(const Request& req, const std::vector<std::string>& allowedOrigins) {
  if (!req.has_header("Origin")) {
    const auto site = lowercase(req.get_header_value("Sec-Fetch-Site"));
    // "same-origin", "none" and a missing header pass, so clients that are not browsers and send
    // neither header are let through. "same-site" is refused because it covers other hosts of the
    // same domain.
    return site == "cross-site" || site == "same-site";
  }
  const auto origin = req.get_header_value("Origin");
  // Allowed origins are compared as whole strings, with scheme, port and letter case.
  if (std::find(allowedOrigins.begin(), allowedOrigins.end(), origin) != allowedOrigins.end()) {
    return false;
  }
  const auto scheme = origin.find("://");
  if (scheme == std::string::npos) return true;  // "null" and anything unlike an origin
  // The port is part of the comparison: an origin at dive:8443 matches the Host dive:8443 but not
  // dive. A missing Host counts as another site.
  const auto authority = lowercase(origin.substr(scheme + 3));
  const auto host = lowercase(req.get_header_value("Host"));
  return host.empty() || authority != host;
}

std::optional<std::size_t> contentLength(const Request& req) {
  if (!req.has_header("Content-Length")) return std::nullopt;
  const auto text = req.get_header_value("Content-Length");
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts no sign or leading space and reports overflow, and the whole text must be
  // used: "", "-1", "12a" and a number too large for size_t all answer 400.
  if (ec != std::errc() || end != text.data() + text.size()) throw ApiError{400, "bad_request"};
  return value;
}

}  // namespace

// Refuses by throwing ApiError, which head turns into the reply. Host and origin are checked for
// every request; media type, session and size only matter once a body is announced.
std::size_t Service::screen(const Request& req) {
  if (!allowedHosts_.empty() && !allowedHosts_.contains(hostName(req.get_header_value("Host")))) {
    throw ApiError{421, "invalid_host"};
  }
  // Whatever its media type, a page of another site changes nothing here (sign-ups on the
  // desktop's loopback service included).
  if (stateChanging(req.method) && crossSite(req, c_.opt.allowedOrigins)) {
    throw ApiError{403, "cross_site_request"};
  }
  const auto length = contentLength(req);
  // Without a body nothing more is checked here, not even the session, so routes must authenticate
  // such requests themselves. A chunked request has no length and goes on, bound by the limit
  // returned below.
  if (!req.has_header("Transfer-Encoding") && length.value_or(0) == 0) return 0;
  if (!req.path.starts_with("/api/")) {
    // The interface's files take no bodies.
    if (length && *length > c_.opt.maxPublicBodyBytes) throw ApiError{413, "payload_too_large"};
    return c_.opt.maxPublicBodyBytes;
  }
  const auto type = lowercase(req.get_header_value("Content-Type"));
  // A prefix test, so that "application/json; charset=utf-8" passes as well. Forms are taken only
  // on the two paths that accept a picture.
  const bool json = type.starts_with("application/json");
  const bool form = type.starts_with("multipart/form-data") &&
                    (req.path == "/api/auth/signup" || req.path == "/api/auth/profile/avatar");
  if (!json && !form) throw ApiError{415, "unsupported_media_type"};
  std::size_t limit = c_.opt.maxBodyBytes;
  if (publicPath(req.path)) {
    // Sign-up may carry a picture with its fields, so its allowance is the sum of both; the return
    // below still caps it at maxBodyBytes.
    limit =
        c_.opt.maxPublicBodyBytes + (req.path == "/api/auth/signup" ? c_.opt.maxAvatarBytes : 0);
  } else {
    // Nobody without a session gets a body read.
    auto lease = c_.db->read();
    authenticate(c_, req);
  }
  // Comes after the session check, so a caller without a session is refused for that and not for
  // the size.
  if (length && *length > limit) throw ApiError{413, "payload_too_large"};
  return std::min(limit, c_.opt.maxBodyBytes);
}

std::optional<std::size_t> Service::head(const Request& req, Response& res) {
  if (c_.opt.logRequests) std::cerr << req.method << " " << req.path << "\n";
  const auto origin = req.get_header_value("Origin");
  const bool allowed =
      !origin.empty() && std::find(c_.opt.allowedOrigins.begin(), c_.opt.allowedOrigins.end(),
                                   origin) != c_.opt.allowedOrigins.end();
  // Sent on every reply, because the allow header below depends on Origin and a cache must not
  // hand one origin's reply to another.
  res.set_header("Vary", "Origin");
  // Set before the checks, so that a page of an allowed origin can also read the error replies.
  if (allowed) res.set_header("Access-Control-Allow-Origin", origin);
  std::size_t limit = 0;
  try {
    limit = screen(req);
  } catch (const ApiError& e) {
    // 0 means that the error names no waiting time.
    if (e.retryAfter > 0) res.set_header("Retry-After", std::to_string(e.retryAfter));
    reply(res, e.status, {{"detail", e.detail}});
    return std::nullopt;
  } catch (const DatabaseBusy&) {
    // A busy database is a passing state, so the client is asked to try again after a second and
    // not told of an internal error.
    res.set_header("Retry-After", "1");
    reply(res, 503, {{"detail", "service_busy"}});
    return std::nullopt;
  }
  // Other methods go on to have their body read, up to this limit. OPTIONS is answered in full
  // here and needs no route.
  if (req.method != "OPTIONS") return limit;
  if (!allowed) {
    reply(res, 403, {{"detail", "origin_not_allowed"}});
  } else {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization, X-App-Platform");
    // Browsers may keep this preflight answer for 600 seconds, so a change to the allowed methods
    // or headers can take ten minutes to reach them.
    res.set_header("Access-Control-Max-Age", "600");
  }
  return std::nullopt;
}

void Service::handle(Request& req, Response& res) {
  // The interface goes first but leaves /api/ paths, and methods other than GET and HEAD, to the
  // router. With an interface folder set, the 404 below is thus for those only.
  if (serveInterface(req, res)) return;
  try {
    if (router_.dispatch(req, res)) return;
  } catch (...) {
    // No exception may leave through the transport's callback; the client learns nothing of the
    // cause.
    reply(res, 500, {{"detail", "internal_error"}});
    return;
  }
  reply(res, 404, {{"detail", "not_found"}});
}

namespace {

// The media types of the files the interface is built into.
std::string mediaType(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html"},        {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},
      {".json", "application/json"}, {".map", "application/json"},
      {".wasm", "application/wasm"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".webp", "image/webp"},
      {".gif", "image/gif"},         {".ico", "image/x-icon"},
      {".woff", "font/woff"},        {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},          {".otf", "font/otf"},
      {".txt", "text/plain"},        {".webmanifest", "application/manifest+json"},
      {".pdf", "application/pdf"}};
  // Lowercased first, so "Logo.PNG" is found as .png. Unknown extensions are sent as plain bytes,
  // which browsers don't render as a page.
  const auto it = types.find(lowercase(file.extension().string()));
  return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace

// True means that `res` holds the reply, even if it is a 404; false hands the request on to the
// router.
bool Service::serveInterface(const Request& req, Response& res) const {
  if (c_.opt.uiDir.empty() || (req.method != "GET" && req.method != "HEAD") ||
      req.path.starts_with("/api/")) {
    return false;
  }
  // Only plain names below the interface's folder: no "..", no hidden files.
  std::filesystem::path file = c_.opt.uiDir;
  bool plain = true;
  std::size_t start = 1;
  // "/assets/app.js" yields "assets" from position 1 and "app.js" from 8, then start is 15, past
  // the size of 14, and the loop ends. Empty segments are skipped, so "/" leaves the folder
  // itself.
  while (start <= req.path.size()) {
    auto end = req.path.find('/', start);
    if (end == std::string::npos) end = req.path.size();
    const auto segment = req.path.substr(start, end - start);
    // A backslash is refused because std::filesystem treats it as a separator on Windows, where
    // one segment would become several.
    if (segment.starts_with(".") || segment.find('\\') != std::string::npos) plain = false;
    if (!segment.empty()) file /= segment;
    start = end + 1;
  }
  std::error_code ec;
  // A folder stands for its index.html; this is how "/" reaches the start page.
  if (plain && std::filesystem::is_directory(file, ec)) file /= "index.html";
  if (!plain || !std::filesystem::is_regular_file(file, ec)) {
    // Paths of the single-page interface fall back to its index.html.
    file = c_.opt.uiDir / "index.html";
    // Paths that were not plain end here too: they get the index page, and the name they asked for
    // is never looked up.
    if (!std::filesystem::is_regular_file(file, ec)) {
      reply(res, 404, {{"detail", "not_found"}});
      return true;
    }
  }
  res.status = 200;
  res.set_header("Content-Type", mediaType(file));
  // Only the path is handed over; the contents are not loaded here.
  res.file = file;
  return true;
}

void Service::routes() {
  allowedHosts_.clear();
  // On a loopback address only known names are served: a foreign domain made to resolve to this
  // machine still sends its own name in Host and gets 421. On other addresses the check starts
  // only when allowedHosts is set; publicUrl alone does not turn it on.
  if (loopbackHost(c_.opt.host) || !c_.opt.allowedHosts.empty()) {
    if (loopbackHost(c_.opt.host)) allowedHosts_ = {"localhost", "127.0.0.1", "::1"};
    if (!c_.opt.publicUrl.empty()) allowedHosts_.insert(hostName(c_.opt.publicUrl));
    // hostName drops the port and lowercases, the same form that screen looks up.
    for (const auto& host : c_.opt.allowedHosts) allowedHosts_.insert(hostName(host));
  }
  contactRoutes(c_, router_);
  authRoutes(c_, router_);
  accountRoutes(c_, router_);
  profileRoutes(c_, router_);
  tankRoutes(c_, router_);
  planRoutes(c_, router_);
  shareRoutes(c_, router_);
  adminRoutes(c_, router_);
}

}  // namespace detail

using detail::Clock;
using detail::databaseSettings;
using detail::defaultProfile;
using detail::dump;
using detail::isoTime;
using detail::kMinPasswordLength;

// On success the service is already listening. On failure the half-opened service is destroyed
// here and `error` holds the reason.
std::unique_ptr<Server> Server::start(const ServerOptions& options, std::string& error) {
  auto service = std::make_unique<detail::Service>(options);
  if (!service->open(error)) return nullptr;
  return service;
}

// Works on the database directly, without a Service, and reports every failure it catches through
// `error`.
bool createAdmin(const std::filesystem::path& dataDir, const std::string& email,
                 const std::string& password, std::string& error, const std::string& database) {
  try {
    if (!initSecurity()) throw std::runtime_error("libsodium cannot be initialised");
    const auto address = normaliseEmail(email);
    if (password.size() < kMinPasswordLength) throw std::runtime_error("password too short");
    const ServerOptions defaults;
    // Uses the default costs, not those of a configured server; the hash records them, so logins
    // verify it under other settings. It is made before the transaction opens, so the slow work
    // holds no lock.
    const auto hash =
        hashPassword(password, {defaults.passwordOpsLimit, defaults.passwordMemLimit});
    if (!hash) throw std::runtime_error("password hashing failed");
    std::filesystem::create_directories(dataDir);
    ServerOptions options;
    options.dataDir = dataDir;
    options.database = database;
    options.databaseReaders = 0;
    options.databaseConnections = 1;
    // Gives up to five seconds for another user of the database, such as a running server, to
    // finish.
    options.databaseBusyTimeout = std::chrono::milliseconds(5000);
    const auto db = Database::open(databaseSettings(options));
    Transaction tx(*db);
    // For an existing address this resets the password, reactivates the account and makes it an
    // administrator, while name and date_joined stay as they were.
    db->prepare(
          "INSERT INTO users (email, name, password_hash, is_email_verified, is_superuser, "
          "date_joined) VALUES (?1, '', ?2, 1, 1, ?3) ON CONFLICT(email) DO UPDATE SET "
          "password_hash = ?2, is_email_verified = 1, is_active = 1, is_superuser = 1")
        .bindAll({address, *hash, isoTime(Clock::now())})
        .run();
    // The id is looked up by address, as the row may be new or old. An existing profile is kept,
    // so promoting a user loses none of its data.
    db->prepare(
          "INSERT INTO diver_profiles (user_id, data) SELECT id, CAST(? AS TEXT) FROM users "
          "WHERE email = ? ON CONFLICT(user_id) DO NOTHING")
        .bindAll({dump(defaultProfile()), address})
        .run();
    // Both writes commit together, so no administrator is left without a profile if the second one
    // fails.
    tx.commit();
    return true;
  } catch (const ApiError& e) {
    // ApiError carries its text in `detail`, hence its own handler ahead of the general one.
    error = e.detail;
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

}  // namespace vodozor::service
