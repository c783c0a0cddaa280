// The HTTP layer: where a request head ends, which bodies are read, what stays on a kept-alive
// connection, ranges, and slow clients beside a signed-in diver.
#include <fstream>
#include <thread>

#include "http.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

using namespace std::chrono_literals;

// How many replies a raw exchange holds.
int replyCount(const std::string& raw) {
  int n = 0;
  // Each search resumes one character after the last hit, so a status line is counted once.
  for (auto at = raw.find("HTTP/1.1 "); at != std::string::npos; at = raw.find("HTTP/1.1 ", at + 1))
    ++n;
  return n;
}

// A complete request with no body, ending in its blank line. It can be sent alone, joined to
// another one, or used as the body of a different request.
std::string authorizedGet(const std::string& token) {
  return "GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
         "\r\n\r\n";
}

TEST_F(ServiceTest, MalformedHeadsAndBodiesWithoutALengthAreRefused) {
  const auto token = newUser("ha@example.org");
  const std::string login = R"({"email":"ha@example.org","password":"correct horse"})";
  struct Case {
    std::string what, request;
    int status;
    std::string detail;
  };
  // The first two cases differ in how the head ends: by bare line feeds throughout, or by a proper
  // CRLF pair after one bare line feed. "1%30" would become 10 if header values were
  // percent-decoded. In the last case the two framings disagree: a length of 4 gives the body
  // "4\r\n{", the chunks give "{}{}".
  for (const auto& c : std::vector<Case>{
           {"a head ended by bare line feeds",
            "GET /api/auth/me HTTP/1.1\nHost: 127.0.0.1\nAuthorization: Bearer " + token + "\n\n",
            400, "bad_request"},
           {"bare line feeds inside a head",
            "GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\nX-A: b\r\n\r\n", 400, "bad_request"},
           {"a login with neither length nor chunks",
            "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n" +
                login,
            411, "length_required"},
           {"a percent-encoded length",
            "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Content-Length: 1%30\r\n\r\n" +
                login,
            400, "bad_request"},
           {"chunks and a length together",
            "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{}{}\r\n0\r\n\r\n",
            400, "bad_request"},
       }) {
    // A new connection for each case, since the server is expected to close it after refusing.
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.send(c.request)) << c.what;
    bool closed = false;
    const auto reply = connection.receive(5s, &closed);
    EXPECT_EQ(rawStatus(reply), c.status) << c.what << ": " << reply.substr(0, 200);
    EXPECT_EQ(rawDetail(reply), c.detail) << c.what;
    // One reply means that the bytes after the refused head, such as the login JSON, were not
    // answered as a further request.
    EXPECT_EQ(replyCount(reply), 1) << c.what;
    EXPECT_TRUE(closed) << c.what;
  }
}

// A part whose head runs into the next delimiter once made that part's content the whole rest of
// the body (every part after it included), so 64 such parts held 64 copies of a body.
TEST(Multipart, PartsAreTheBytesBetweenTheirDelimiters) {
  const std::string type = "multipart/form-data; boundary=b";
  // Ends at the equals sign, so each case adds an unquoted field name and the blank line itself.
  const std::string named = "Content-Disposition: form-data; name=";
  struct Case {
    std::string what, body;
    std::optional<std::vector<std::string>> contents;  // nullopt: refused
  };
  // The CRLF before a delimiter belongs to the delimiter, not to the content. The empty field has
  // one of its own after the head's blank line, so its content is "". In the refused bodies "--b"
  // follows the blank line directly and no CRLF is left to begin the delimiter.
  for (const auto& c : std::vector<Case>{
           {"two fields",
            "--b\r\n" + named + "a\r\n\r\nfirst\r\n--b\r\n" + named +
                "c\r\n\r\nsecond\r\n--b--\r\n",
            std::vector<std::string>{"first", "second"}},
           {"an empty field", "--b\r\n" + named + "a\r\n\r\n\r\n--b--",
            std::vector<std::string>{""}},
           {"a head running into the next delimiter",
            "--b\r\n" + named + "a\r\n\r\n--b\r\n" + named + "c\r\n\r\nsecond\r\n--b--",
            std::nullopt},
           {"a head running into the closing delimiter", "--b\r\n" + named + "a\r\n\r\n--b--",
            std::nullopt},
       }) {
    const auto parts = parseMultipart(type, c.body);
    // Must be an ASSERT: past this line both sides are known to be present or both absent, so
    // c.contents can be dereferenced whenever parts holds a value.
    ASSERT_EQ(parts.has_value(), c.contents.has_value()) << c.what;
    if (!parts) continue;
    std::vector<std::string> contents;
    for (const auto& part : *parts) contents.push_back(part.content);
    EXPECT_EQ(contents, *c.contents) << c.what;
  }
}

TEST_F(ServiceTest, ABodyIsNeverReadAsTheNextRequest) {
  const auto token = newUser("hb@example.org");
  // The body in every case below is itself a valid signed-in request. If it were left on the
  // connection and read as the next one, a second reply would follow.
  const auto smuggled = authorizedGet(token);
  const auto length = std::to_string(smuggled.size());
  struct Case {
    std::string what, head;
    int status;
  };
  // The Content-Length is correct in all three, so the framing gives no reason to refuse. The
  // token inside the body must not sign in the request around it, hence 401 for the two heads
  // without one.
  for (const auto& c : std::vector<Case>{
           // Refused before its body is read: the connection ends with the reply.
           {"a text/plain body",
            "POST /api/auth/forgot-password HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: text/plain\r\nContent-Length: " +
                length + "\r\n\r\n",
            415},
           {"a body without a session",
            "POST /api/dive-plans HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/json\r\nContent-Length: " +
                length + "\r\n\r\n",
            401},
           // Read whole, though the route wants none: it is a body, not a request.
           {"a GET with a body",
            "GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/json\r\nContent-Length: " +
                length + "\r\n\r\n",
            401},
       }) {
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.send(c.head + smuggled)) << c.what;
    const auto reply = connection.receive(2s);
    EXPECT_EQ(rawStatus(reply), c.status) << c.what << ": " << reply.substr(0, 200);
    // The connection may stay open here, unlike after a malformed head, so the number of replies
    // is what tells whether the body was taken for a request.
    EXPECT_EQ(replyCount(reply), 1) << c.what << ": " << reply;
  }
  // Two requests sent at once on one connection are both answered, in order.
  RawConnection pipelined(server_->port());
  // The control for the cases above: the same bytes, sent where a request may begin, do get a
  // reply each time.
  ASSERT_TRUE(pipelined.send(smuggled + smuggled));
  EXPECT_EQ(replyCount(pipelined.receive(2s)), 2);
}

TEST_F(ServiceTest, RangesAreRefusedOnTheApiAndSingleOnFiles) {
  const auto ui = dataDir_ / "ui";
  std::filesystem::create_directories(ui / "assets");
  std::string script(100000, 'x');
  // A repeating alphabet makes a wrong offset visible, which a run of one letter would not: bytes
  // 10-19 must read "klmnopqrst".
  for (std::size_t i = 0; i < script.size(); ++i) script[i] = static_cast<char>('a' + i % 26);
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the server restarts with this folder.
  std::ofstream(ui / "assets" / "app.js", std::ios::binary) << script;
  std::ofstream(ui / "index.html") << "<!doctype html><title>Vodozor</title>";
  restart([&](ServerOptions& o) { o.uiDir = ui; });
  const auto token = newUser("hc@example.org");

  // 2001 ranges that each cover the whole file. Answered one by one they would turn the
  // 100000-byte script into about 200 MB.
  std::string many = "bytes=0-";
  for (int i = 0; i < 2000; ++i) many += ",0-";
  const auto me = call("GET", "/api/auth/me", token);
  const auto ranged = call("GET", "/api/auth/me", token, std::string(), {{"Range", many}});
  EXPECT_EQ(ranged.status, 200);
  // The API ignores the header: the same 200 and the same bytes as without it.
  EXPECT_EQ(ranged.raw, me.raw);

  struct Case {
    std::string what, range;
    int status;
    std::size_t first, count;  // of the script's bytes in the reply
  };
  // Range ends are inclusive, so 10-19 is ten bytes. "-5" counts from the end and starts at 99995.
  // The last valid offset is 99999, which makes 100000 the first one to be refused.
  for (const auto& c : std::vector<Case>{
           {"no range", "", 200, 0, 100000},
           {"many ranges: the whole file once", many, 200, 0, 100000},
           {"one range", "bytes=10-19", 206, 10, 10},
           {"an open range", "bytes=99990-", 206, 99990, 10},
           {"the last bytes", "bytes=-5", 206, 99995, 5},
           {"past the end", "bytes=100000-", 416, 0, 0},
       }) {
    httplib::Headers headers;
    // An empty range means no header at all, not a header with an empty value.
    if (!c.range.empty()) headers.emplace("Range", c.range);
    const auto reply = toReply(client_->Get("/assets/app.js", headers));
    EXPECT_EQ(reply.status, c.status) << c.what;
    // The text of a 416 is left unchecked, as it holds none of the script's bytes.
    if (c.status != 416) {
      EXPECT_EQ(reply.raw, script.substr(c.first, c.count)) << c.what;
    }
  }
  // A path that names no file gets the index page, which lets the UI handle its own routes.
  EXPECT_EQ(toReply(client_->Get("/planner/new")).raw, "<!doctype html><title>Vodozor</title>");
  // Joined to the UI folder, this path would lead to code.key in the data folder above it. The
  // reply must be the index page, not the key.
  EXPECT_EQ(toReply(client_->Get("/../code.key")).raw, "<!doctype html><title>Vodozor</title>");
}

TEST_F(ServiceTest, SlowAndIdleSocketsHoldNoWorker) {
  // With two workers, any two sockets that held one each would leave nobody to answer the
  // signed-in user.
  restart([](ServerOptions& o) { o.connections.workers = 2; });
  const auto token = newUser("hd@example.org");
  // Thirty-two connections from two addresses: half idle, half dribbling a head.
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 32; ++i) {
    slow.push_back(
        std::make_unique<RawConnection>(server_->port(), i % 2 ? "127.0.0.2" : "127.0.0.3"));
    // i % 4 picks 0, 1, 4, 5 and so on, while i % 2 picks the address, so each address has eight
    // open heads and eight silent sockets. The head stops inside a header value.
    if (i % 4 < 2) slow.back()->send("GET /api/auth/me HTTP/1.1\r\nX-A: ");
  }
  for (int round = 0; round < 3; ++round) {
    // One more byte to every socket per round, and none of these bytes ends a line. The sockets
    // thus stay active but unfinished while the requests below are served.
    for (auto& connection : slow) connection->send("b");
    auto normal = call("GET", "/api/auth/me", token);
    EXPECT_EQ(normal.status, 200) << "round " << round;
    // A write is tried as well as a read, so that a request with a body is also shown to get a
    // worker.
    auto write = call("POST", "/api/dive-plans", token, Json{{"name", "Beside slow sockets"}});
    EXPECT_EQ(write.status, 201) << "round " << round;
  }
}

}  // namespace
}  // namespace vodozor::service::testing
