/*
 * Accepts TCP connections on one thread and serves them on a pool of workers, passing
 * cpp-httplib's request processing a stream that counts bytes and keeps deadlines. A connection
 * travels from serve() through the queue to work() and handle(), and its address stays counted
 * until release(). While handle() runs, a thread-local pointer leads the static RequestLimits
 * calls back to the stream of the request in progress. bindTo() has to succeed before serve() is
 * called; stopServing() ends the accept loop and the workers, and mutex_ guards the queue and the
 * counts.
 */
#include "transport.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace vodozor::service {

namespace {

using Steady = std::chrono::steady_clock;
// Waits are cut into slices so a stopping server never waits on a silent client.
constexpr int kSliceMs = 100;

// For another address family the result is empty and `port` keeps the caller's value.
std::string addressText(const sockaddr_storage& addr, int& port) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (addr.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &in.sin_addr, text.data(), text.size());
    port = ntohs(in.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& in = reinterpret_cast<const sockaddr_in6&>(addr);
    inet_ntop(AF_INET6, &in.sin6_addr, text.data(), text.size());
    port = ntohs(in.sin6_port);
  }
  return text.data();
}

// Polls `fd` for `events` until `deadline`; false on time-out or when the server stops.
bool waitFor(int fd, short events, Steady::time_point deadline, const std::atomic<bool>& stopping) {
  while (!stopping) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    // With 250 ms left the polls last 100, 100 and about 50 ms, and `stopping` is looked at
    // between them.
    const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
    // An error or a hang-up also counts as ready; the recv or send that follows reports it.
    if (rc > 0) return true;
    if (rc < 0 && errno != EINTR) return false;
  }
  return false;
}

// One accepted connection as cpp-httplib's Stream, counting what each request reads.
class ConnectionStream final : public httplib::Stream {
 public:
  // Borrows `fd`: work() closes it after handle() has returned and this stream is gone.
  ConnectionStream(int fd, const TransportLimits& limits, const std::atomic<bool>& stopping,
                   std::counting_semaphore<1024>& largeBodies)
      : fd_(fd), limits_(limits), stopping_(stopping), largeBodies_(largeBodies) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      remoteIp_ = addressText(addr, remotePort_);
    }
    len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      localIp_ = addressText(addr, localPort_);
    }
  }

  // Starts the counts and both deadlines afresh. Bytes still in the buffer stay, since a
  // pipelining client may have sent the start of this request together with the previous one.
  void beginRequest() {
    const auto now = Steady::now();
    headDeadline_ = now + limits_.connections.headTimeout;
    requestDeadline_ = now + limits_.connections.requestTimeout;
    inHead_ = true;
    lineLength_ = 0;
    lines_ = 0;
    headBytes_ = 0;
    bodyBytes_ = 0;
    bodyLimit_ = limits_.maxBodyBytes;
    failed_ = false;
    headTooLarge_ = false;
    bodyTooLarge_ = false;
    timedOut_ = false;
  }
  bool buffered() const { return pos_ < end_; }
  // Waits for the first byte of the next request on a kept-alive connection.
  bool waitForRequest() {
    return buffered() ||
           waitFor(fd_, POLLIN, Steady::now() + limits_.connections.idleTimeout, stopping_);
  }
  // Can lower the bound but not raise it: after 1000, a call with 5000 leaves 1000.
  void limitBody(std::size_t bytes) { bodyLimit_ = std::min(bodyLimit_, bytes); }
  bool admitLargeBody(std::chrono::milliseconds wait) {
    // A second call in one request takes no second turn, because endRequest() gives back just one.
    if (!holdsLargeBody_) holdsLargeBody_ = largeBodies_.try_acquire_for(wait);
    return holdsLargeBody_;
  }
  void endRequest() {
    if (holdsLargeBody_) largeBodies_.release();
    holdsLargeBody_ = false;
  }
  void closeAfterReply() { close_ = true; }
  bool mustClose() const { return close_ || failed_; }
  // A time-out or a lost peer is left out: such a connection must close, but work() need not drain
  // it first.
  bool refused() const { return close_ || headTooLarge_ || bodyTooLarge_; }
  bool headTooLarge() const { return headTooLarge_; }
  bool bodyTooLarge() const { return bodyTooLarge_; }
  bool timedOut() const { return timedOut_; }

  bool is_readable() const override { return buffered() || !failed_; }
  bool is_writable() const override { return !stopping_; }

  // Returns what is buffered, up to `size`, and receives more only when the buffer is empty. After
  // a failure it answers -1 until the next beginRequest().
  ssize_t read(char* ptr, size_t size) override {
    if (failed_ || size == 0) return failed_ ? -1 : 0;
    if (!buffered()) {
      const auto got = fill();
      if (got <= 0) return got;
    }
    std::size_t n = std::min(size, end_ - pos_);
    if (inHead_) {
      std::size_t used = 0;
      // The head may end in the middle of this block, so its bytes are looked at one by one until
      // the blank line.
      while (used < n && inHead_) {
        const char c = buffer_[pos_ + used];
        ++used;
        if (++headBytes_ > limits_.connections.maxHeaderBytes) {
          headTooLarge_ = true;
          return fail();
        }
        if (c == '\n') {
          // "GET / HTTP/1.1" leaves one line counted; the next line has length 0 and ends the
          // head. A blank first line does not end it.
          if (lineLength_ == 0 && lines_ > 0) inHead_ = false;
          ++lines_;
          lineLength_ = 0;
        } else if (c != '\r') {
          ++lineLength_;
        }
      }
      // What follows the blank line is body: of 100 bytes with 80 used by the head, 20 count here.
      bodyBytes_ += n - used;
    } else {
      bodyBytes_ += n;
    }
    // Checked before the copy, so the block that crosses the bound is not handed on.
    if (bodyBytes_ > bodyLimit_) {
      bodyTooLarge_ = true;
      return fail();
    }
    std::copy_n(buffer_.data() + pos_, n, ptr);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    std::size_t sent = 0;
    // One deadline for the whole buffer; partial sends do not extend it, so a slow reader cannot
    // hold the worker by taking a few bytes at a time.
    const auto deadline = Steady::now() + limits_.connections.writeTimeout;
    while (sent < size) {
      if (!waitFor(fd_, POLLOUT, deadline, stopping_)) return -1;
      // Without MSG_NOSIGNAL a client that has gone away would raise SIGPIPE, which by default
      // ends the process.
      const auto n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return -1;
      }
      sent += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remoteIp_;
    port = remotePort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = localIp_;
    port = localPort_;
  }
  socket_t socket() const override { return fd_; }

 private:
  ssize_t fail() {
    failed_ = true;
    return -1;
  }
  ssize_t fill() {
    // Both deadlines run from beginRequest(): with 10 s for the head and 30 s for the request, a
    // head finished after 9 s leaves 21 s for the body.
    const auto deadline = inHead_ ? headDeadline_ : requestDeadline_;
    if (!waitFor(fd_, POLLIN, deadline, stopping_)) {
      // A stop is not blamed on the client, so failureStatus() reports no 408 for it.
      timedOut_ = !stopping_;
      return fail();
    }
    for (;;) {
      const auto n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      // An orderly close reads as end of stream (0), yet still marks the stream failed so that
      // handle() leaves its loop.
      if (n <= 0) {
        failed_ = true;
        return n == 0 ? 0 : -1;
      }
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      return n;
    }
  }

  int fd_;
  const TransportLimits& limits_;
  const std::atomic<bool>& stopping_;
  std::counting_semaphore<1024>& largeBodies_;
  bool holdsLargeBody_ = false;
  std::string remoteIp_;
  std::string localIp_;
  int remotePort_ = -1;
  int localPort_ = -1;
  std::array<char, 16 * 1024> buffer_{};
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  Steady::time_point headDeadline_;
  Steady::time_point requestDeadline_;
  bool inHead_ = true;
  std::size_t lineLength_ = 0;
  std::size_t lines_ = 0;
  std::size_t headBytes_ = 0;
  std::size_t bodyBytes_ = 0;
  std::size_t bodyLimit_ = 0;
  bool failed_ = false;
  bool close_ = false;
  bool headTooLarge_ = false;
  bool bodyTooLarge_ = false;
  bool timedOut_ = false;
};

// Set by handle() for as long as it serves a connection; null on other threads, where
// RequestLimits has nothing to act on.
thread_local ConnectionStream* current = nullptr;

}  // namespace

void RequestLimits::limitBody(std::size_t bytes) {
  if (current) current->limitBody(bytes);
}

void RequestLimits::closeAfterReply() {
  if (current) current->closeAfterReply();
}

bool RequestLimits::admitLargeBody(std::chrono::milliseconds wait) {
  return current == nullptr || current->admitLargeBody(wait);
}

// A failed stream reads no further in the same request, so at most one of these flags is set.
int RequestLimits::failureStatus() {
  if (current == nullptr) return 0;
  if (current->headTooLarge()) return 431;
  if (current->bodyTooLarge()) return 413;
  if (current->timedOut()) return 408;
  return 0;
}

// The thread in serve() must have returned before this runs, since it polls these descriptors and
// joins the same workers.
Transport::~Transport() {
  stopServing();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

int Transport::bindTo(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const auto service = std::to_string(port);
  if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0) {
    return -1;
  }
  // Takes the first resolved address that both binds and listens.
  for (auto* ai = found; ai != nullptr && listenFd_ < 0; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
      listenFd_ = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  // The pipe lets stopServing() end a poll that has no time-out.
  if (listenFd_ < 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0) return -1;
  // Asked of the socket, because for port 0 the system chose the number.
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  int bound = -1;
  addressText(addr, bound);
  running_ = true;
  return bound;
}

void Transport::serve() {
  for (int i = 0; i < std::max(1, limits_.connections.workers); ++i)
    workers_.emplace_back([this] { work(); });
  while (!stopping_) {
    std::array<pollfd, 2> fds{{{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (stopping_) break;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: let the workers close some before accepting again.
      if (errno == EMFILE || errno == ENFILE)
        std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
      continue;
    }
    int port = 0;
    auto address = addressText(addr, port);
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::lock_guard lock(mutex_);
    // The lookup creates a missing entry with 0. A refusal removes it again, or the map would grow
    // with addresses that hold no connection.
    auto& open = perAddress_[address];
    if (static_cast<int>(pending_.size()) >= limits_.connections.pendingConnections ||
        open >= limits_.connections.connectionsPerAddress) {
      if (open == 0) perAddress_.erase(address);
      ::close(fd);
      continue;
    }
    ++open;
    pending_.emplace_back(fd, std::move(address));
    ready_.notify_one();
  }
  {
    // Changed under the mutex, so a worker that has just found nothing to do cannot miss the
    // wake-up before it sleeps.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  // Joined before the queue is emptied: from here on no worker can take a connection that is being
  // closed.
  for (auto& worker : workers_) worker.join();
  workers_.clear();
  for (auto& [fd, address] : pending_) ::close(fd);
  pending_.clear();
  running_ = false;
}

void Transport::stopServing() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  if (wakeFds_[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(wakeFds_[1], &byte, 1);
  }
}

void Transport::work() {
  for (;;) {
    std::pair<int, std::string> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      // Stopping comes before queued work; serve() closes what is left in the queue.
      if (stopping_) return;
      job = std::move(pending_.front());
      pending_.pop_front();
    }
    if (handle(job.first, job.second)) {
      // A refused request may still be arriving: read it away for a moment before closing, so
      // that the client gets the reply rather than a reset.
      ::shutdown(job.first, SHUT_WR);
      const auto until = Steady::now() + std::chrono::milliseconds(500);
      std::array<char, 16 * 1024> sink{};
      std::size_t drained = 0;
      // Bounded by time, by size and by the stop flag, so a client that keeps sending cannot hold
      // the worker.
      while (drained < limits_.maxBodyBytes && waitFor(job.first, POLLIN, until, stopping_)) {
        const auto n = ::recv(job.first, sink.data(), sink.size(), 0);
        if (n <= 0) break;
        drained += static_cast<std::size_t>(n);
      }
    }
    ::close(job.first);
    release(job.second);
  }
}

void Transport::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = perAddress_.find(address);
  if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

bool Transport::handle(int fd, const std::string&) {
  ConnectionStream stream(fd, limits_, stopping_, largeBodies_);
  bool refused = false;
  current = &stream;
  for (int i = 0; i < limits_.connections.keepAliveRequests && !stopping_; ++i) {
    if (!stream.waitForRequest()) break;
    stream.beginRequest();
    bool closed = false;
    // On the last permitted request cpp-httplib is told to close, so the reply can announce it.
    const bool last = i + 1 == limits_.connections.keepAliveRequests;
    const bool ok = process_request(stream, last, closed, {});
    stream.endRequest();
    refused = stream.refused();
    if (!ok || closed || stream.mustClose()) break;
  }
  // The stream dies with this call while the thread goes on to other connections.
  current = nullptr;
  return refused;
}

}  // namespace vodozor::service
