// The connections of the account service: accepted, read and written here, then handed to
// cpp-httplib's request processing one request at a time. Reading here bounds what one client
// can hold: the size of a request head, the bytes of a body whatever its transfer form, the time a
// head or a whole request may take, how long an idle connection stays, and how many connections
// one address keeps open.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "vodozor/service/server.hpp"

namespace vodozor::service {

struct TransportLimits {
  ConnectionLimits connections;
  std::size_t maxBodyBytes = 6u * 1024u * 1024u;  // body bytes on the wire, chunk framing included
};

// What the request being processed on this thread may still change about its connection.
class RequestLimits {
 public:
  // Lowers the body bound of the current request (for endpoints that take small bodies).
  static void limitBody(std::size_t bytes);
  // Ends the connection after the current reply (its body may be left unread).
  static void closeAfterReply();
  // The status of a bound the current request broke: 431 (head too large), 413 (body too
  // large), 408 (too slow), else 0. The connection ends after such a reply.
  static int failureStatus();
  // Takes one of the few turns for large bodies until the current request ends; false when none
  // came free within `wait`.
  static bool admitLargeBody(std::chrono::milliseconds wait);
};

class Transport : public httplib::Server {
 public:
  explicit Transport(TransportLimits limits)
      : limits_(limits), largeBodies_(std::clamp(limits.connections.largeBodies, 1, 1024)) {}
  ~Transport() override;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Binds HOST:PORT (0: any free port); returns the port, or -1.
  int bindTo(const std::string& host, int port);
  // Accepts connections until stop(); call on its own thread after bindTo.
  void serve();
  bool running() const { return running_; }
  void stopServing();

 private:
  void work();
  // Serves one connection; true when it ends on a refused request.
  bool handle(int fd, const std::string& address);
  void release(const std::string& address);

  TransportLimits limits_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::pair<int, std::string>> pending_;
  std::map<std::string, int> perAddress_;
  std::vector<std::thread> workers_;
  std::counting_semaphore<1024> largeBodies_;
};

}  // namespace vodozor::service
