// The account service as a library: the standalone vodozor-server and the desktop shell both
// start it through this interface.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vodozor::service {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;                       // 0 picks a free ephemeral port
  std::filesystem::path dataDir;      // database, avatars, outbox
  std::vector<std::string> allowedOrigins = {"app://vodozor"};  // CORS; never "*"
  std::filesystem::path uiDir;        // when set, serves a built interface (index.html fallback)
  // Further settings (token lifetimes, SMTP, limits) are added by the service with defaults.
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

}  // namespace vodozor::service
