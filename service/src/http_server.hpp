// The service's HTTP server: `workers` event loops, each on its own thread, read, check, answer
// and write their connections, so a slow or idle client holds no thread and a request never
// changes threads on its way. It bounds what one client can hold: the size of a request head and
// of a body, the time a head, a whole request, an idle connection and a reply may take, the
// connections of one address, and how many large bodies are read at once (a connection waiting
// for that turn holds no thread either).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http.hpp"
#include "vodozor/service/server.hpp"

namespace vodozor::service {

struct HttpLimits {
  ConnectionLimits connections;
  std::size_t maxBodyBytes = 6u * 1024u * 1024u;  // body bytes on the wire, chunk framing included
};

// What the server asks of the service, on the thread of the connection's loop.
struct HttpHandlers {
  // Checks a request's head before any of its body is read. Returns the most body bytes the
  // request may send; or fills `res` and returns nullopt: that reply goes out at once, and the
  // connection ends after it when a body was announced (an unread body never stays on it).
  std::function<std::optional<std::size_t>(const Request& req, Response& res)> screen;
  // Answers a whole request (its head already screened, into the same `res`).
  std::function<void(Request& req, Response& res)> handle;
};

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandlers handlers);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds HOST:PORT (0: any free port); returns the port, or -1.
  int bindTo(const std::string& host, int port);
  // Starts the event loop and the workers after bindTo.
  void start();
  // Idempotent; waits for the requests being handled.
  void stop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vodozor::service
