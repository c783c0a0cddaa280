// The account service as a library: the standalone vodozor-server and the desktop shell both
// start it through this interface.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vodozor::service {

// Attempts allowed per window before a 429 with Retry-After.
struct RateLimits {
  std::chrono::seconds window{std::chrono::minutes(15)};
  int loginPerAccount = 10;           // wrong passwords for one account from one address
  int loginFailuresPerAccount = 100;  // wrong passwords for one account from all addresses
  int loginPerAddress = 100;          // login attempts from one address
  int codeChecksPerAddress = 100;     // verification, reset and e-mail-change codes
  int codeChecksPerAccount = 20;
  int wrongCodesPerAccountPerDay = 20;  // kept in the database, over 24 hours
  int signupsPerAddress = 20;
  int resendsPerAccount = 5;      // verification, reset and e-mail-change code requests
  int codeEmailsPerAddress = 20;  // verification and reset code requests from one address
  int contactPerAddress = 10;
};

// What one account may store.
struct StorageLimits {
  std::size_t maxDocumentBytes = 512u * 1024u;  // one saved or shared plan, as stored
  int plans = 2000;
  int tanks = 500;
  int folders = 200;  // of each kind: plan folders, tank folders
  int shares = 2000;
};

// What one connection may hold: bounds on its request heads and on the time a request takes,
// and how many connections are served at once.
struct ConnectionLimits {
  std::size_t maxHeaderBytes = 16u * 1024u;          // request line and headers together
  std::chrono::milliseconds headTimeout{10'000};     // to send the request line and headers
  std::chrono::milliseconds requestTimeout{60'000};  // to send a whole request, body included
  std::chrono::milliseconds idleTimeout{5'000};      // a kept-alive connection between requests
  std::chrono::milliseconds writeTimeout{10'000};    // for a client that does not read its reply
  int keepAliveRequests = 100;                       // requests on one connection
  int workers = 32;                                  // connections served at once
  int connectionsPerAddress = 16;  // open connections of one client address, queued included
  int pendingConnections = 256;    // accepted connections waiting for a worker
  // Requests with a body over `largeBodyBytes` (or of unknown length) read at once; others
  // wait up to `largeBodyWait` for a turn, then get 503.
  std::size_t largeBodyBytes = 256u * 1024u;
  int largeBodies = 4;
  std::chrono::milliseconds largeBodyWait{10'000};
};

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;                   // 0 picks a free ephemeral port
  std::filesystem::path dataDir;  // avatars, outbox, code key; the SQLite database by default
  // The database: "" for <dataDir>/vodozor.db, "sqlite:<file>", or a PostgreSQL URL
  // ("postgresql://user@host:port/name"), which instances of the service may share.
  std::string database;
  std::vector<std::string> allowedOrigins = {"app://vodozor"};  // CORS; never "*"
  std::filesystem::path uiDir;  // when set, serves a built interface (index.html fallback)
  // Host header names served besides the loopback names (and the public URL's host). On a
  // loopback address only those names are served, which defeats DNS rebinding; elsewhere any
  // name is served unless this list is given.
  std::vector<std::string> allowedHosts;
  // Addresses of reverse proxies in front of the service: for their requests the last address of
  // `X-Forwarded-For` is the client's, which the per-address limits count. From any other peer
  // the header is ignored (a client could name any address in it).
  std::vector<std::string> trustedProxies;

  std::chrono::seconds sessionLifetime{std::chrono::hours(24)};
  std::chrono::seconds rememberedSessionLifetime{std::chrono::hours(24 * 30)};
  // However often a session is refreshed, it ends this long after its sign-in.
  std::chrono::seconds sessionMaxAge{std::chrono::hours(24 * 30)};
  std::chrono::seconds codeLifetime{std::chrono::minutes(15)};
  int codeAttempts = 5;  // wrong tries after which a code stops working
  RateLimits limits;
  // argon2id cost; the defaults are libsodium's "interactive" limits.
  unsigned long long passwordOpsLimit = 2;
  std::size_t passwordMemLimit = 64u * 1024u * 1024u;
  // argon2id hashes and checks at once (each holds passwordMemLimit), requests that may wait
  // for a turn beyond those, and how long; past either, 503 service_busy with Retry-After.
  int passwordHashes = 2;
  int passwordQueue = 8;
  std::chrono::milliseconds passwordWait{5'000};
  std::size_t maxBodyBytes = 6u * 1024u * 1024u;
  std::size_t maxAvatarBytes = 5u * 1024u * 1024u;
  // What decoding an uploaded picture may hold (its RGB pixels and whatever else the decoder
  // keeps for the whole picture), and decodes at once.
  std::size_t maxAvatarDecodedBytes = 64u * 1024u * 1024u;
  int avatarDecodes = 1;
  std::chrono::milliseconds avatarDecodeWait{10'000};  // then 503
  StorageLimits storage;
  std::size_t maxPublicBodyBytes = 64u * 1024u;  // bodies of the endpoints that need no session
  ConnectionLimits connections;
  // How long a write waits for a database another process holds before answering 503.
  std::chrono::milliseconds databaseBusyTimeout{1'000};
  // Read-only database connections beside the writer: reads run at once, beside writes.
  int databaseReaders = 4;
  // PostgreSQL: connections in the pool (requests beyond wait for one).
  int databaseConnections = 8;
  // E-mail: the outbox folder <dataDir>/outbox unless an SMTP URL is set.
  std::string mailFrom = "Vodozor <no-reply@vodozor.app>";
  std::string smtpUrl;
  std::string smtpUsername;
  std::string smtpPassword;
  std::string contactAddress = "contact@vodozor.app";  // receives contact-form messages
  // Base of the avatar links; empty uses the address the request reached.
  std::string publicUrl;
  // The key of the stored code hashes (and of device cookies), which every instance on one
  // database needs: read from this file (32 bytes, or 64 hexadecimal digits), or from the
  // environment variable named here (64 hexadecimal digits). Neither set: `code.key` in the
  // data folder, created at the first start.
  std::filesystem::path codeKeyFile;
  std::string codeKeyVariable;
  // Current time; tests replace it to age codes and tokens.
  std::function<std::chrono::system_clock::time_point()> clock;
  bool logRequests = false;
};

class Server {
 public:
  // Opens (or creates and migrates) the database and starts listening on a background thread.
  // Returns nullptr and fills `error` when it cannot start.
  static std::unique_ptr<Server> start(const ServerOptions& options, std::string& error);
  virtual ~Server() = default;
  virtual int port() const = 0;  // the port actually bound
  virtual void stop() = 0;       // idempotent; also done by the destructor
};

// Creates a verified superuser, or promotes and re-passwords an existing account, in the
// database `database` names ("" for the SQLite file in `dataDir`, as ServerOptions::database).
bool createAdmin(const std::filesystem::path& dataDir, const std::string& email,
                 const std::string& password, std::string& error, const std::string& database = {});

}  // namespace vodozor::service
