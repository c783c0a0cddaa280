/*
 * Serves HTTP/1.1 on a fixed set of single-threaded event loops. The acceptor runs on the first
 * loop and deals new sockets out to the loops in turn; a Session then stays on its loop and goes
 * through idle wait, head, screening, body, route and reply, one step starting the next. Sessions
 * live by the shared pointers that their pending handlers hold, and give back their counts and any
 * large-body turn when destroyed. A loop's sweep ends waits whose deadline has passed. Call bindTo
 * before start; stop joins the threads.
 */
#include "http_server.hpp"

#include "http_head.hpp"

#include <utility>  // before Asio, whose C++20 parts use std::exchange

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <chrono>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>

namespace vodozor::service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Steady = std::chrono::steady_clock;

namespace {
class Session;
// Deadlines are checked by one sweep over the open connections this often, rather than by a
// timer per connection re-armed at every step.
constexpr auto kSweepPeriod = std::chrono::milliseconds(100);
}  // namespace

// One event loop and its thread: it reads, writes and answers its connections, so a request
// goes from its first byte to its reply without changing threads.
struct Loop {
  std::mutex mutex;  // guards `sessions` (a connection may end while the server stops)
  // Plain pointers, which keep no session alive: start() adds one and the destructor takes it out.
  // The set and the mutex are declared before `io` because destroying `io` drops pending handlers,
  // and with them sessions that still use both.
  std::set<Session*> sessions;
  asio::io_context io{1};
  asio::steady_timer sweepTimer{io};
  std::thread thread;

  void sweep(const std::atomic<bool>& stopping);
};

struct HttpServer::State {
  State(HttpLimits l, HttpHandlers h)
      : limits(l),
        handlers(std::move(h)),
        largeBodies(std::clamp(l.connections.largeBodies, 1, 1024)) {
    for (int i = 0; i < std::max(1, limits.connections.workers); ++i)
      loops.push_back(std::make_unique<Loop>());
    // At least one loop exists even when `workers` is 0 or less, so front() is valid. The acceptor
    // and its pause timer share that loop, which keeps accept() on one thread.
    acceptor.emplace(loops.front()->io);
    acceptPause.emplace(loops.front()->io);
  }

  HttpLimits limits;
  HttpHandlers handlers;
  // Declared before the event loops: connections still open when they go release them.
  std::counting_semaphore<1024> largeBodies;
  std::mutex mutex;  // guards the counts below
  std::map<std::string, int> perAddress;
  int open = 0;
  // Destroyed after the acceptor and its timer, which refer to the first loop's `io`, and before
  // the counts above, which dying sessions still change.
  std::vector<std::unique_ptr<Loop>> loops;
  std::size_t nextLoop = 0;
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> acceptPause;
  std::atomic<bool> stopping{false};
  bool started = false;

  void accept();
  void release(const std::string& address) {
    std::lock_guard lock(mutex);
    --open;
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
  }
};

namespace {

std::string jsonDetail(const std::string& detail) { return R"({"detail":")" + detail + "\"}"; }

// A malformed request, as the parser tells (rather than a socket that failed or closed).
bool malformed(const beast::error_code& ec) {
  // The two codes excluded here share the parser's error category but mean that the peer stopped
  // sending, so they call for no 400.
  return ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
         ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
}

// A single byte range of a file of `size` bytes: [first, last]; nullopt when the header asks for
// something else (several ranges, another unit), which is then ignored.
struct ByteRange {
  bool satisfiable = true;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  // The whole text has to be digits that fit 64 bits: "12a", "-5" and an overflowing number give
  // nullopt.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<ByteRange> singleRange(std::string_view header, std::uint64_t size) {
  if (!header.starts_with("bytes=")) return std::nullopt;
  header.remove_prefix(6);
  if (header.find(',') != std::string_view::npos) return std::nullopt;
  const auto dash = header.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto from = header.substr(0, dash);
  const auto to = header.substr(dash + 1);
  ByteRange range;
  // With 1000 bytes, "bytes=-200" gives 800 to 999, and "bytes=-5000" gives the whole file, 0 to
  // 999, as min() keeps the subtraction from wrapping.
  if (from.empty()) {  // the last N bytes
    const auto n = number(to);
    if (!n) return std::nullopt;
    if (*n == 0 || size == 0) return ByteRange{false, 0, 0};
    range.first = size - std::min(*n, size);
    range.last = size - 1;
    return range;
  }
  const auto first = number(from);
  if (!first) return std::nullopt;
  // This also catches an empty file, so `size - 1` below cannot wrap. With 1000 bytes,
  // "bytes=900-2000" is cut to 900 to 999, "bytes=1000-" is unsatisfiable and "bytes=5-2" is
  // ignored.
  if (*first >= size) return ByteRange{false, 0, 0};
  std::optional<std::uint64_t> last = to.empty() ? std::optional(size - 1) : number(to);
  if (!last || *last < *first) return std::nullopt;
  range.first = *first;
  range.last = std::min(*last, size - 1);
  return range;
}

// One client connection, serving its requests one after another. Its steps run on its loop's
// thread and use the members without a lock. A shared_ptr must own it before start(), which leads
// to shared_from_this(); once no handler holds it, it is destroyed.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::State& s, Loop& loop, tcp::socket socket, std::string address)
      : s_(s),
        loop_(loop),
        turnTimer_(loop.io),
        socket_(std::move(socket)),
        buffer_(s.limits.connections.maxHeaderBytes + 64 * 1024),
        address_(std::move(address)) {}
  // Gives back what the connection took, however it ended: its place in the sweep, a turn still
  // held, and the counts that accept() raised for it.
  ~Session() {
    {
      std::lock_guard lock(loop_.mutex);
      loop_.sessions.erase(this);
    }
    if (holdsTurn_) s_.largeBodies.release();
    s_.release(address_);
  }

  void start() {
    {
      std::lock_guard lock(loop_.mutex);
      loop_.sessions.insert(this);
    }
    waitForRequest();
  }

  // On the event loop: ends what the connection waits for once its deadline has passed.
  void expireAt(Steady::time_point now) {
    if (!armed_ || now < deadline_) return;
    armed_ = false;
    // Lets the cancelled operation's handler tell a timeout, which may earn a 408, from a socket
    // that failed. `armed_` is already down, so one deadline fires once.
    timedOut_ = true;
    beast::error_code ignored;
    socket_.cancel(ignored);
  }

 private:
  const ConnectionLimits& limits() const { return s_.limits.connections; }

  // The wait under way ends at `deadline` unless armed again or disarmed first.
  void arm(Steady::time_point deadline) {
    deadline_ = deadline;
    armed_ = true;
    timedOut_ = false;
  }
  void disarm() { armed_ = false; }

  void close() {
    disarm();
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  void waitForRequest() {
    if (s_.stopping || served_ >= limits().keepAliveRequests) return close();
    // Bytes of the next request may have come in with the last one. The socket would not turn
    // readable for them, so the wait is skipped.
    if (buffer_.size() > 0) return readHead();
    arm(Steady::now() + limits().idleTimeout);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      if (ec || self->timedOut_) return self->close();
      self->readHead();
    });
  }

  void readHead() {
    const auto now = Steady::now();
    // Fixed once per request: readBody() arms the same deadline, so time spent on the head or
    // waiting for a turn is taken from the body's.
    requestDeadline_ = now + limits().requestTimeout;
    arm(std::min(now + limits().headTimeout, requestDeadline_));
    parser_.emplace();
    prepareParser(*parser_, limits().maxHeaderBytes);
    req_ = Request{};
    res_ = Response{};
    bodyUnread_ = false;
    bhttp::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
  }

  void onHead(beast::error_code ec) {
    if (ec) {
      // The limit errors belong to the parser's error category too; tested after malformed(), they
      // would be answered with 400.
      if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow)
        return refuse(431, "headers_too_large");
      if (ec == bhttp::error::body_limit) return refuse(413, "payload_too_large");
      if (timedOut_) return refuse(408, "request_timeout");
      if (malformed(ec)) return refuse(400, "bad_request");
      return close();
    }
    const auto verdict = checkHead(*parser_, address_, limits().largeBodyBytes, req_);
    if (verdict.status != 0) return refuse(verdict.status, verdict.detail);
    bodyAnnounced_ = verdict.bodyAnnounced;
    screen(verdict.large);
  }

  // The service's checks on the head; the whole request when it has no body.
  void screen(bool large) {
    std::optional<std::size_t> limit;
    try {
      limit = s_.handlers.screen(req_, res_);
    } catch (...) {
      fail(res_, 500, "internal_error");
    }
    if (!limit) {
      // With no limit, the reply is already in `res_`, from the handler or from the catch above.
      // An announced body then stays unread and its bytes would be taken for the next request, so
      // the connection can be kept only if there is none.
      bodyUnread_ = bodyAnnounced_;
      return reply();
    }
    if (!bodyAnnounced_) return handle();
    if (large) return waitForTurn(*limit, Steady::now() + limits().largeBodyWait);
    readBody(*limit);
  }

  // Bodies longer than a few requests need are read a few at a time; the loop serves its other
  // connections while this one waits for its turn.
  void waitForTurn(std::size_t limit, Steady::time_point until) {
    // try_acquire() returns at once, where a blocking acquire would stop the whole loop. While no
    // turn is free the session asks again every 20 ms, and answers 503 once `until` has passed.
    if (s_.largeBodies.try_acquire()) {
      holdsTurn_ = true;
      return readBody(limit);
    }
    if (Steady::now() >= until) {
      fail(res_, 503, "service_busy");
      res_.set_header("Retry-After", "1");
      bodyUnread_ = true;
      return reply();
    }
    turnTimer_.expires_after(std::chrono::milliseconds(20));
    turnTimer_.async_wait([self = shared_from_this(), limit, until](beast::error_code ec) {
      if (ec) return self->close();
      self->waitForTurn(limit, until);
    });
  }

  void readBody(std::size_t limit) {
    // The length is checked before 100 Continue goes out, so a client that waits for it is refused
    // without sending its body.
    if (!boundBody(*parser_, limit)) return refuse(413, "payload_too_large");
    arm(requestDeadline_);
    const auto expect = req_.get_header_value("Expect");
    if (beast::iequals(expect, "100-continue")) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(kContinue),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                          if (ec) return self->close();
                          self->readBodyNow();
                        });
      return;
    }
    readBodyNow();
  }

  void readBodyNow() {
    bhttp::async_read(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
  }

  void onBody(beast::error_code ec) {
    if (ec) {
      bodyUnread_ = true;
      if (ec == bhttp::error::body_limit) return refuse(413, "payload_too_large");
      if (timedOut_) return refuse(408, "request_timeout");
      if (malformed(ec)) return refuse(400, "bad_request");
      return close();
    }
    disarm();
    req_.body = std::move(parser_->get().body());
    handle();
  }

  // The route's answer, then the reply.
  void handle() {
    // Runs on the loop's thread, so the loop's other connections wait until the route returns. An
    // exception from the parsing or the route becomes a 500.
    try {
      if (req_.is_multipart_form_data()) {
        auto parts = parseMultipart(req_.get_header_value("Content-Type"), req_.body);
        if (!parts) {
          fail(res_, 400, "invalid_body");
        } else {
          req_.parts = std::move(*parts);
          s_.handlers.handle(req_, res_);
        }
      } else {
        s_.handlers.handle(req_, res_);
      }
    } catch (...) {
      fail(res_, 500, "internal_error");
    }
    reply();
  }

  static void fail(Response& res, int status, const std::string& detail) {
    // reply() prefers a file to the body, so a file the route had set would be sent in place of
    // the error.
    res.file.reset();
    res.status = status;
    res.set_content(jsonDetail(detail), "application/json");
  }

  // A reply made by the server itself; the connection ends after it.
  void refuse(int status, const std::string& detail) {
    fail(res_, status, detail);
    bodyUnread_ = true;
    reply();
  }

  void reply() {
    if (!socket_.is_open()) return;
    // `served_` does not count this reply yet, hence the + 1: with a limit of 100, the hundredth
    // reply finds 99, the test 100 < 100 fails, and the reply announces the close.
    keepAlive_ = !bodyUnread_ && parser_ && parser_->is_header_done() &&
                 parser_->get().keep_alive() && served_ + 1 < limits().keepAliveRequests &&
                 !s_.stopping;
    if (res_.file) return replyWithFile();
    auto out = std::make_shared<bhttp::response<bhttp::string_body>>();
    out->result(static_cast<unsigned>(res_.status));
    out->body() = std::move(res_.body);
    send(out, out->body().size());
  }

  // Sends `out` with the reply's headers; `length` is its body's, also for a HEAD request.
  template <class Message>
  void send(std::shared_ptr<Message> out, std::uint64_t length) {
    out->version(11);
    for (const auto& [name, value] : res_.headers) out->insert(name, value);
    out->keep_alive(keepAlive_);
    const auto status = out->result_int();
    if (status != 204 && status != 304 && status >= 200) out->content_length(length);
    if constexpr (std::is_same_v<typename Message::body_type, bhttp::string_body>) {
      // The length was set above, so a HEAD reply for a 5000-byte file still says 5000 while no
      // body follows.
      if (req_.method == "HEAD" || status == 204 || status == 304) out->body().clear();
    }
    arm(Steady::now() + limits().writeTimeout);
    bhttp::async_write(socket_, *out,
                       [self = shared_from_this(), out](beast::error_code ec, std::size_t) {
                         self->onWritten(ec);
                       });
  }

  // The reply's file, or one byte range of it. Several ranges are not served: the request then
  // gets the whole file, read as it is sent.
  void replyWithFile() {
    beast::error_code ec;
    bhttp::file_body::value_type file;
    file.open(res_.file->c_str(), beast::file_mode::scan, ec);
    auto text = std::make_shared<bhttp::response<bhttp::string_body>>();
    if (ec) {
      fail(res_, 404, "not_found");
      text->result(404);
      text->body() = std::move(res_.body);
      return send(text, text->body().size());
    }
    const std::uint64_t size = file.size();
    res_.set_header("Accept-Ranges", "bytes");
    const auto asked = req_.get_header_value("Range");
    const auto range = asked.empty() ? std::nullopt : singleRange(asked, size);
    if (range && !range->satisfiable) {
      fail(res_, 416, "range_not_satisfiable");
      res_.set_header("Content-Range", "bytes */" + std::to_string(size));
      text->result(416);
      text->body() = std::move(res_.body);
      return send(text, text->body().size());
    }
    if (range) {
      const std::uint64_t count = range->last - range->first + 1;
      res_.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                           std::to_string(range->last) + "/" +
                                           std::to_string(size));
      text->result(206);
      if (req_.method != "HEAD") {
        std::string bytes(count, '\0');
        std::size_t got = 0;
        file.file().seek(range->first, ec);
        // One read may return fewer bytes than asked, so it is repeated until the range is full,
        // the file ends or an error comes.
        while (!ec && got < count) {
          const auto n = file.file().read(bytes.data() + got, count - got, ec);
          if (n == 0) break;
          got += n;
        }
        bytes.resize(got);
        text->body() = std::move(bytes);
      }
      return send(text, count);
    }
    if (req_.method == "HEAD") {
      text->result(200);
      return send(text, size);
    }
    auto whole = std::make_shared<bhttp::response<bhttp::file_body>>();
    whole->result(200);
    whole->body() = std::move(file);
    send(whole, size);
  }

  void onWritten(beast::error_code ec) {
    // The turn has covered the body's reading, the route and the reply. Clearing the flag keeps
    // the destructor from releasing it a second time.
    if (holdsTurn_) {
      s_.largeBodies.release();
      holdsTurn_ = false;
    }
    ++served_;
    if (ec) return close();
    if (keepAlive_) return waitForRequest();
    if (!bodyUnread_) return close();
    // A refused request may still be arriving: read it away for a moment before closing, so
    // that the client gets the reply rather than a reset.
    disarm();
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    drained_ = 0;
    // One deadline for the whole drain: drain() does not arm again, so a client that keeps sending
    // is cut off after about half a second, or sooner once more than `maxBodyBytes` have come.
    arm(Steady::now() + std::chrono::milliseconds(500));
    drain();
  }

  void drain() {
    sink_.resize(16 * 1024);
    socket_.async_read_some(
        asio::buffer(sink_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
          self->drained_ += n;
          if (ec || self->timedOut_ || self->drained_ > self->s_.limits.maxBodyBytes)
            return self->close();
          self->drain();
        });
  }

  HttpServer::State& s_;
  Loop& loop_;
  asio::steady_timer turnTimer_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::string address_;
  Request req_;
  Response res_;
  Steady::time_point requestDeadline_;
  Steady::time_point deadline_;
  bool armed_ = false;
  // Set by expireAt() and cleared by arm(), so it speaks of the wait armed last; disarm() leaves
  // it as it is.
  bool timedOut_ = false;
  bool bodyAnnounced_ = false;
  bool bodyUnread_ = false;
  bool holdsTurn_ = false;
  bool keepAlive_ = false;
  int served_ = 0;
  std::string sink_;
  std::size_t drained_ = 0;
};

std::string addressText(const tcp::endpoint& endpoint) {
  auto address = endpoint.address();
  // A client reaching an IPv6 socket over IPv4 shows up as a mapped address. Writing it as plain
  // IPv4 gives both forms the same entry in `perAddress`.
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

}  // namespace

void Loop::sweep(const std::atomic<bool>& stopping) {
  sweepTimer.expires_after(kSweepPeriod);
  sweepTimer.async_wait([this, &stopping](beast::error_code ec) {
    if (ec || stopping) return;
    const auto now = Steady::now();
    // Declared outside the locked block on purpose: these pointers may turn out to be the last
    // owners, and ~Session() locks the same mutex, so dropping one while it is held would
    // deadlock.
    std::vector<std::shared_ptr<Session>> open;
    {
      std::lock_guard lock(mutex);
      open.reserve(sessions.size());
      for (auto* session : sessions) {
        // A connection whose last owner is going is skipped: it is closing anyway.
        if (auto alive = session->weak_from_this().lock()) open.push_back(std::move(alive));
      }
    }
    for (auto& session : open) session->expireAt(now);
    sweep(stopping);
  });
}

void HttpServer::State::accept() {
  // Called by start() before the threads run and later on the first loop's thread, so `nextLoop`
  // needs no lock. With three loops, sockets go to 0, 1, 2, 0 and so on; a refused one uses up its
  // turn as well.
  Loop& loop = *loops[nextLoop];
  nextLoop = (nextLoop + 1) % loops.size();
  acceptor->async_accept(loop.io, [this, &loop](beast::error_code ec, tcp::socket socket) {
    if (stopping || !acceptor->is_open()) return;
    if (ec) {
      // Out of descriptors: let open connections close some before accepting again.
      acceptPause->expires_after(std::chrono::milliseconds(100));
      acceptPause->async_wait([this](beast::error_code) { accept(); });
      return;
    }
    beast::error_code ignored;
    const auto peer = socket.remote_endpoint(ignored);
    if (ignored) return accept();
    auto address = addressText(peer);
    socket.set_option(tcp::no_delay(true), ignored);
    bool admitted = false;
    {
      std::lock_guard lock(mutex);
      auto& mine = perAddress[address];
      // With 4 workers and 16 pending connections, 20 may be open at once, counted over all loops.
      const int most = std::max(1, limits.connections.workers) +
                       std::max(0, limits.connections.pendingConnections);
      if (open < most && mine < limits.connections.connectionsPerAddress) {
        ++mine;
        ++open;
        admitted = true;
      } else if (mine == 0) {
        // The lookup above made an entry of zero for an address with nothing open; left there, it
        // would stay, since no session will release it.
        perAddress.erase(address);
      }
    }
    if (admitted) {
      auto session = std::make_shared<Session>(*this, loop, std::move(socket), std::move(address));
      // This handler runs on the first loop, so start() is posted to reach the session's own
      // thread.
      asio::post(loop.io, [session] { session->start(); });
    } else {
      socket.close(ignored);
    }
    accept();
  });
}

HttpServer::HttpServer(HttpLimits limits, HttpHandlers handlers)
    : state_(std::make_unique<State>(limits, std::move(handlers))) {}

HttpServer::~HttpServer() { stop(); }

// Listens on the first resolved address that works and returns its port, or -1 if none does. With
// port 0 the system chooses, and the result tells which port it took.
int HttpServer::bindTo(const std::string& host, int port) {
  beast::error_code ec;
  tcp::resolver resolver(state_->loops.front()->io);
  const auto found = resolver.resolve(host.empty() ? "0.0.0.0" : host, std::to_string(port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec) return -1;
  for (const auto& entry : found) {
    auto& acceptor = *state_->acceptor;
    acceptor.open(entry.endpoint().protocol(), ec);
    if (ec) continue;
    acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    acceptor.bind(entry.endpoint(), ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) return acceptor.local_endpoint().port();
    beast::error_code ignored;
    acceptor.close(ignored);
  }
  return -1;
}

void HttpServer::start() {
  auto& s = *state_;
  if (s.started) return;
  s.started = true;
  // The first accept and the sweeps are set up before their loop's thread exists, so nothing else
  // touches them yet.
  s.accept();
  for (auto& loop : s.loops) {
    loop->sweep(s.stopping);
    loop->thread = std::thread([&io = loop->io] {
      auto guard = asio::make_work_guard(io);
      for (;;) {
        // An exception thrown by a handler leaves run(), which may simply be called again, so one
        // failure does not end the loop. The work guard keeps run() from returning when nothing is
        // pending; the return is reached once stop() has stopped `io`.
        try {
          io.run();
          return;
        } catch (const std::exception& e) {
          std::cerr << "http: " << e.what() << "\n";
        }
      }
    });
  }
}

void HttpServer::stop() {
  auto& s = *state_;
  // The exchange makes a second call do nothing, such as the destructor's after an explicit stop.
  // All loops are told to stop before the first join, so they wind down together, and the acceptor
  // is closed when no thread can be using it. Call this from outside the loops' threads, since it
  // joins them. Sessions still pending are destroyed later, with State.
  if (s.stopping.exchange(true)) return;
  if (!s.started) return;
  for (auto& loop : s.loops) loop->io.stop();
  for (auto& loop : s.loops) {
    if (loop->thread.joinable()) loop->thread.join();
  }
  beast::error_code ignored;
  s.acceptor->close(ignored);
}

}  // namespace vodozor::service
