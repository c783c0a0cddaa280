// vodozor-server: the account service as a standalone program.
//   vodozor-server [--listen HOST:PORT] [--data-dir DIR] [options]
//   vodozor-server create-admin --data-dir DIR [--database URL] --email EMAIL
//   (password on standard input)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "vodozor/service/server.hpp"

namespace {

using vodozor::service::ServerOptions;

// Goes to standard error both for --help, which exits with 0, and for a wrong command line, which
// exits with 2. The text is kept by hand: the defaults it quotes for the port and the data folder
// are set at the top of main, and the --limit and --cap names have to match the maps that look
// them up.
void usage() {
  std::cerr <<
      R"(usage: vodozor-server [options]
       vodozor-server create-admin --data-dir DIR [--database URL] --email EMAIL
                                  (password read from stdin)
options (environment variable in brackets):
  --listen HOST:PORT        address to serve [VODOZOR_LISTEN] (default 127.0.0.1:8000)
  --data-dir DIR            avatars, outbox, code key and the default SQLite database
                            [VODOZOR_DATA_DIR] (default ./vodozor-data)
  --database URL            sqlite:FILE or postgresql://USER@HOST:PORT/NAME [VODOZOR_DATABASE]
                            (default: sqlite:DIR/vodozor.db in the data folder)
  --allow-origin ORIGIN     an allowed CORS origin besides app://vodozor; repeatable
                            [VODOZOR_ALLOWED_ORIGINS, comma separated]
  --public-site ORIGIN      the public web site's origin, allowed for CORS [VODOZOR_PUBLIC_SITE]
  --serve-ui DIR            serve a built interface from DIR (index.html fallback)
  --public-url URL          base of avatar links [VODOZOR_PUBLIC_URL]
  --code-key-file PATH      the key of code hashes and device cookies: 32 bytes or 64 hex
                            digits [VODOZOR_CODE_KEY_FILE] (default: DIR/code.key, created)
  --code-key-env NAME       ... or from the environment variable NAME (64 hex digits)
                            [VODOZOR_CODE_KEY_ENV]
  --allow-host NAME         a Host name served besides the loopback names; repeatable
                            [VODOZOR_ALLOWED_HOSTS, comma separated]
  --trusted-proxy ADDRESS   a reverse proxy whose X-Forwarded-For names the client; repeatable
                            [VODOZOR_TRUSTED_PROXIES, comma separated]
  --session-hours N         lifetime of a session token (default 24)
  --remember-days N         lifetime with remember_me (default 30)
  --session-max-days N      a session ends this long after sign-in, refreshed or not (default 30)
  --code-minutes N          lifetime of e-mailed codes (default 15)
  --password-cost min|interactive|moderate   argon2id cost (default interactive)
  --limit NAME=N            login-account, login-account-total, login-address, code-checks,
                            code-checks-account, wrong-codes-per-day, signups, resends,
                            code-emails, contact, window-seconds
  --cap NAME=N              body-bytes, public-body-bytes, avatar-bytes, avatar-decoded-bytes,
                            avatar-decodes, avatar-decode-wait-ms, password-hashes,
                            password-queue, password-wait-ms, header-bytes,
                            head-timeout-ms, request-timeout-ms, idle-timeout-ms,
                            write-timeout-ms, keep-alive-requests, workers,
                            connections-per-address, pending-connections, large-body-bytes,
                            large-bodies, large-body-wait-ms, busy-timeout-ms, database-readers,
                            database-connections, document-bytes, plans, tanks, folders, shares
  --smtp-url URL            send mail by SMTP instead of the outbox [VODOZOR_SMTP_URL];
                            credentials only from VODOZOR_SMTP_USERNAME / VODOZOR_SMTP_PASSWORD
  --mail-from ADDRESS       sender [VODOZOR_MAIL_FROM]
  --contact-address ADDR    receives contact messages [VODOZOR_CONTACT_ADDRESS]
  --log-requests            one line per request on standard error
)";
}

// Returns the fallback for an unset variable. One that is set but empty counts as set and gives an
// empty string, so it replaces a default such as the data folder.
std::string env(const char* name, const std::string& fallback = {}) {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

// Splits at commas and appends, so repeated flags and variables add up in one list. Empty items
// and a bare * are dropped, which keeps a wildcard out of the origins, hosts and proxies; spaces
// are not trimmed. For a,,b the pieces are a, an empty one that is skipped, and b.
void addItems(std::vector<std::string>& to, const std::string& list) {
  std::size_t start = 0;
  // start may equal the size: after a trailing comma, or with an empty list, the last piece is
  // empty and is skipped before the loop ends.
  while (start <= list.size()) {
    const auto end = list.find(',', start);
    auto item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!item.empty() && item != "*") to.push_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void addOrigins(ServerOptions& options, const std::string& list) {
  addItems(options.allowedOrigins, list);
}

// --cap NAME=N: sizes, time-outs, connection counts and storage quotas.
bool setCap(ServerOptions& options, const std::string& name, long long n) {
  using std::chrono::milliseconds;
  // Rejected before the cast below, where a negative number would become a huge size.
  if (n < 0) return false;
  auto& c = options.connections;
  auto& s = options.storage;
  const auto size = static_cast<std::size_t>(n);
  // Held to a billion so that a larger number still fits an int: 5000000000 becomes 1000000000
  // instead of a truncated value.
  const int count = static_cast<int>(std::min<long long>(n, 1'000'000'000));
  // One setter per name; building the map changes nothing, since a lambda runs after its name is
  // found. Byte sizes use size, counts use the bounded count, and times use n as milliseconds. Two
  // counts are narrowed further: database-readers=100 is stored as 64, and database-connections=0
  // as 1.
  const std::map<std::string, std::function<void()>> caps = {
      {"body-bytes", [&] { options.maxBodyBytes = size; }},
      {"public-body-bytes", [&] { options.maxPublicBodyBytes = size; }},
      {"avatar-bytes", [&] { options.maxAvatarBytes = size; }},
      {"avatar-decoded-bytes", [&] { options.maxAvatarDecodedBytes = size; }},
      {"avatar-decodes", [&] { options.avatarDecodes = count; }},
      {"avatar-decode-wait-ms", [&] { options.avatarDecodeWait = milliseconds(n); }},
      {"password-hashes", [&] { options.passwordHashes = count; }},
      {"password-queue", [&] { options.passwordQueue = count; }},
      {"password-wait-ms", [&] { options.passwordWait = milliseconds(n); }},
      {"header-bytes", [&] { c.maxHeaderBytes = size; }},
      {"head-timeout-ms", [&] { c.headTimeout = milliseconds(n); }},
      {"request-timeout-ms", [&] { c.requestTimeout = milliseconds(n); }},
      {"idle-timeout-ms", [&] { c.idleTimeout = milliseconds(n); }},
      {"write-timeout-ms", [&] { c.writeTimeout = milliseconds(n); }},
      {"keep-alive-requests", [&] { c.keepAliveRequests = count; }},
      {"workers", [&] { c.workers = count; }},
      {"connections-per-address", [&] { c.connectionsPerAddress = count; }},
      {"pending-connections", [&] { c.pendingConnections = count; }},
      {"large-body-bytes", [&] { c.largeBodyBytes = size; }},
      {"large-bodies", [&] { c.largeBodies = count; }},
      {"large-body-wait-ms", [&] { c.largeBodyWait = milliseconds(n); }},
      {"busy-timeout-ms", [&] { options.databaseBusyTimeout = milliseconds(n); }},
      {"database-readers", [&] { options.databaseReaders = std::min(count, 64); }},
      {"database-connections", [&] { options.databaseConnections = std::clamp(count, 1, 1024); }},
      {"document-bytes", [&] { s.maxDocumentBytes = size; }},
      {"plans", [&] { s.plans = count; }},
      {"tanks", [&] { s.tanks = count; }},
      {"folders", [&] { s.folders = count; }},
      {"shares", [&] { s.shares = count; }}};
  const auto it = caps.find(name);
  if (it == caps.end()) return false;
  it->second();
  return true;
}

// Cuts at the last colon, so an IPv6 address in brackets stays whole: [::1]:8000 gives host [::1]
// and port 8000. Port 0 passes the range check, and main later prints the port the server reports.
// On failure the host or port may already be changed; both callers exit then.
bool setListen(ServerOptions& options, const std::string& value) {
  const auto colon = value.rfind(':');
  if (colon == std::string::npos) return false;
  options.host = value.substr(0, colon);
  try {
    options.port = std::stoi(value.substr(colon + 1));
  } catch (...) {
    return false;
  }
  return options.port >= 0 && options.port < 65536;
}

// Exits with 2 for a wrong command line, 1 when the account cannot be made and 0 on success. The
// data folder has no default here and must be given with --data-dir; the database may come from
// the environment, with --database taking precedence.
int createAdminCommand(int argc, char** argv) {
  std::string dataDir;
  std::string database = env("VODOZOR_DATABASE");
  std::string email;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--data-dir")
      dataDir = argv[i + 1];
    else if (flag == "--database")
      database = argv[i + 1];
    else if (flag == "--email")
      email = argv[i + 1];
    else {
      usage();
      return 2;
    }
  }
  if (dataDir.empty() || email.empty()) {
    usage();
    return 2;
  }
  if (isatty(STDIN_FILENO)) std::cerr << "Password: ";
  std::string password;
  // The password is one line of standard input rather than a flag, so it stays out of the
  // process's argument list.
  std::getline(std::cin, password);
  std::string error;
  if (!vodozor::service::createAdmin(dataDir, email, password, error, database)) {
    std::cerr << "create-admin: " << error << "\n";
    return 1;
  }
  std::cerr << "create-admin: " << email << " is a superuser\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "create-admin") return createAdminCommand(argc, argv);

  // Settings are applied in layers: built-in defaults, then environment variables, then flags, so
  // a later one replaces an earlier one. The lists of origins, hosts and proxies are the
  // exception, as they collect entries from both.
  ServerOptions options;
  options.port = 8000;
  options.dataDir = env("VODOZOR_DATA_DIR", "vodozor-data");
  options.database = env("VODOZOR_DATABASE");
  // An empty variable counts as unset here. A bad one ends the program before the flags are read,
  // so a valid --listen cannot make up for it.
  if (auto listen = env("VODOZOR_LISTEN"); !listen.empty() && !setListen(options, listen)) {
    std::cerr << "invalid VODOZOR_LISTEN\n";
    return 2;
  }
  addOrigins(options, env("VODOZOR_ALLOWED_ORIGINS"));
  addOrigins(options, env("VODOZOR_PUBLIC_SITE"));
  addItems(options.allowedHosts, env("VODOZOR_ALLOWED_HOSTS"));
  addItems(options.trustedProxies, env("VODOZOR_TRUSTED_PROXIES"));
  options.publicUrl = env("VODOZOR_PUBLIC_URL");
  options.codeKeyFile = env("VODOZOR_CODE_KEY_FILE");
  options.codeKeyVariable = env("VODOZOR_CODE_KEY_ENV");
  options.smtpUrl = env("VODOZOR_SMTP_URL");
  // The SMTP credentials have no matching flags, which keeps them out of the argument list that
  // other processes can see.
  options.smtpUsername = env("VODOZOR_SMTP_USERNAME");
  options.smtpPassword = env("VODOZOR_SMTP_PASSWORD");
  options.mailFrom = env("VODOZOR_MAIL_FROM", options.mailFrom);
  options.contactAddress = env("VODOZOR_CONTACT_ADDRESS", options.contactAddress);

  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      usage();
      return 0;
    }
    if (flag == "--log-requests") {
      options.logRequests = true;
      continue;
    }
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    const std::string value = argv[++i];
    // stoi and stoll throw on text that is no number or is out of range, and the checks below
    // throw invalid_argument themselves; the one handler at the end reports the flag and value and
    // exits with 2.
    try {
      if (flag == "--listen") {
        if (!setListen(options, value)) throw std::invalid_argument(value);
      } else if (flag == "--data-dir") {
        options.dataDir = value;
      } else if (flag == "--database") {
        options.database = value;
      } else if (flag == "--allow-origin" || flag == "--public-site") {
        addOrigins(options, value);
      } else if (flag == "--allow-host") {
        addItems(options.allowedHosts, value);
      } else if (flag == "--trusted-proxy") {
        addItems(options.trustedProxies, value);
      } else if (flag == "--session-max-days") {
        options.sessionMaxAge = std::chrono::hours(24 * std::stoi(value));
      } else if (flag == "--cap") {
        const auto eq = value.find('=');
        // For plans=5 eq is 5, the name is plans and the number 5. The test for a missing = comes
        // first because the parts are cut at eq.
        if (eq == std::string::npos ||
            !setCap(options, value.substr(0, eq), std::stoll(value.substr(eq + 1)))) {
          throw std::invalid_argument(value);
        }
      } else if (flag == "--serve-ui") {
        options.uiDir = value;
      } else if (flag == "--public-url") {
        options.publicUrl = value;
      } else if (flag == "--code-key-file") {
        options.codeKeyFile = value;
      } else if (flag == "--code-key-env") {
        options.codeKeyVariable = value;
      } else if (flag == "--session-hours") {
        options.sessionLifetime = std::chrono::hours(std::stoi(value));
      } else if (flag == "--remember-days") {
        options.rememberedSessionLifetime = std::chrono::hours(24 * std::stoi(value));
      } else if (flag == "--code-minutes") {
        options.codeLifetime = std::chrono::minutes(std::stoi(value));
      } else if (flag == "--password-cost") {
        // interactive is accepted but changes neither limit, leaving what options already holds;
        // moderate sets the memory limit to 268435456.
        if (value == "min") {
          options.passwordOpsLimit = 1;
          options.passwordMemLimit = 8192;
        } else if (value == "moderate") {
          options.passwordOpsLimit = 3;
          options.passwordMemLimit = 256u * 1024u * 1024u;
        } else if (value != "interactive") {
          throw std::invalid_argument(value);
        }
      } else if (flag == "--limit") {
        const auto eq = value.find('=');
        if (eq == std::string::npos) throw std::invalid_argument(value);
        const auto name = value.substr(0, eq);
        const int n = std::stoi(value.substr(eq + 1));
        auto& l = options.limits;
        // Maps a name to the field it fills, so one lookup serves the ten int limits.
        // window-seconds stays outside because its field is a duration, not an int.
        const std::map<std::string, int*> limits = {
            {"login-account", &l.loginPerAccount},
            {"login-account-total", &l.loginFailuresPerAccount},
            {"login-address", &l.loginPerAddress},
            {"code-checks", &l.codeChecksPerAddress},
            {"code-checks-account", &l.codeChecksPerAccount},
            {"wrong-codes-per-day", &l.wrongCodesPerAccountPerDay},
            {"signups", &l.signupsPerAddress},
            {"resends", &l.resendsPerAccount},
            {"code-emails", &l.codeEmailsPerAddress},
            {"contact", &l.contactPerAddress}};
        if (name == "window-seconds") {
          l.window = std::chrono::seconds(n);
        } else if (auto it = limits.find(name); it != limits.end()) {
          *it->second = n;
        } else {
          throw std::invalid_argument(value);
        }
      } else if (flag == "--smtp-url") {
        options.smtpUrl = value;
      } else if (flag == "--mail-from") {
        options.mailFrom = value;
      } else if (flag == "--contact-address") {
        options.contactAddress = value;
      } else {
        usage();
        return 2;
      }
    } catch (const std::exception&) {
      std::cerr << "invalid value for " << flag << ": " << value << "\n";
      return 2;
    }
  }

  // Blocked before the server starts because new threads inherit the mask of the thread that
  // creates them. Without this, a worker could receive SIGTERM and the default action would end
  // the process without stop(). A signal that arrives during start-up stays pending until sigwait
  // takes it.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::string error;
  auto server = vodozor::service::Server::start(options, error);
  if (!server) {
    std::cerr << "vodozor-server: " << error << "\n";
    return 1;
  }
  // Prints the port the server reports rather than options.port, which may be 0. A PostgreSQL URL
  // is reduced to a label, so no part of it is logged; for SQLite the 7 characters of sqlite: are
  // cut, and sqlite:/srv/a.db shows as /srv/a.db.
  std::cerr << "vodozor-server: listening on http://" << options.host << ":" << server->port()
            << " (data in " << options.dataDir.string() << ", "
            << (options.database.starts_with("postgres") ? "PostgreSQL database"
                : options.database.empty()               ? "SQLite database in the data folder"
                                           : "SQLite database " + options.database.substr(7))
            << ")\n";
  int received = 0;
  // The main thread sleeps here until one of the two signals arrives, then stops the server in
  // ordinary code, outside a signal handler, where few calls are allowed.
  sigwait(&signals, &received);
  server->stop();
  return 0;
}
