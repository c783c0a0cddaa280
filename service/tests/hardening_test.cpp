// What a hostile or broken client may send: oversized, chunked, quadratic-shaped and dribbled
// requests, foreign pages and hosts, and a database another process holds.
#include <fstream>
#include <thread>

#include <stb/stb_image_write.h>
#include <zlib.h>

#include "store/sqlite_database.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

using namespace std::chrono_literals;

// Returns the head alone, blank line included, so whatever is sent next on the connection is read
// as chunk data. An empty token leaves the Authorization line out, which is how the login test
// uses it.
std::string chunkedHead(const std::string& path, const std::string& token = {}) {
  std::string head = "POST " + path +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     "Transfer-Encoding: chunked\r\n";
  if (!token.empty()) head += "Authorization: Bearer " + token + "\r\n";
  return head + "\r\n";
}

// Frames data as one HTTP chunk: the length in hex, CRLF, the data, CRLF. 65536 bytes get the size
// line "10000". Empty data would give "0\r\n\r\n", which ends the body, so callers write that last
// chunk out themselves.
std::string chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// A missing outbox counts as zero, because directory_iterator throws on a folder that does not
// exist. The comparison adds 1 for an .eml file and 0 for anything else.
int outboxCount(const std::filesystem::path& dataDir) {
  if (!std::filesystem::exists(dataDir / "outbox")) return 0;
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir / "outbox")) {
    n += entry.path().extension() == ".eml";
  }
  return n;
}

TEST_F(ServiceTest, PublicEndpointsRefuseLargeBodiesBeforeReadingThem) {
  // The password alone is 1 MiB, so the body is well-formed JSON and its size is the reason left
  // to refuse it.
  const std::string big =
      R"({"email":"a@example.org","password":")" + std::string(1 << 20, 'a') + "\"}";
  auto plain = call("POST", "/api/auth/login", "", big);
  EXPECT_EQ(plain.status, 413);
  EXPECT_EQ(plain.body["detail"], "payload_too_large");

  RawConnection chunked(server_->port());
  ASSERT_TRUE(chunked.send(chunkedHead("/api/auth/login")));
  // Offers up to 16 chunks of 64 KiB, 1 MiB in all. The server may answer and close before they
  // are all sent, so a failed send ends the loop and is no test failure.
  for (int i = 0; i < 16 && chunked.send(chunk(std::string(65536, ' '))); ++i) {
  }
  chunked.send("0\r\n\r\n");
  const auto reply = chunked.receive(5s);
  EXPECT_EQ(rawStatus(reply), 413) << reply.substr(0, 200);
  EXPECT_EQ(rawDetail(reply), "payload_too_large");
}

TEST_F(ServiceTest, ManySmallObjectsParseInLinearTime) {
  // Raises the document limit to 6 MiB so that bytes do not decide the outcome: the larger body
  // below is about 450 kB.
  restart([](ServerOptions& o) { o.storage.maxDocumentBytes = 6 << 20; });
  const auto token = newUser("qa@example.org");
  // Writes n objects with a trailing comma and then one more to close the array, so the body holds
  // n + 1 empty objects in 3n + 27 bytes.
  auto objects = [](int n) {
    std::string body = R"({"name": "Many", "x": [)";
    for (int i = 0; i < n; ++i) body += "{},";
    return body + "{}]}";
  };
  // Parsing that grew with the square of the objects took minutes here, past the client's wait.
  auto reply = call("POST", "/api/dive-plans", token, objects(90000));
  EXPECT_EQ(reply.status, 201) << reply.raw;
  // Past what any record needs, a body is refused before parsing: each value takes memory.
  auto many = call("POST", "/api/dive-plans", token, objects(150000));
  EXPECT_EQ(many.status, 413);
  // The detail differs from the payload_too_large of an oversized body, which shows that the
  // number of values was the reason.
  EXPECT_EQ(many.body["detail"], "json_too_large");
}

TEST_F(ServiceTest, ChunkedBodiesAndLongHeadersAreBounded) {
  // 256 KiB is four of the 64 KiB chunks sent below. With the 24 bytes of the opening chunk before
  // them, the fourth one passes the limit.
  restart([](ServerOptions& o) { o.maxBodyBytes = 256 * 1024; });
  const auto token = newUser("qb@example.org");
  RawConnection chunked(server_->port());
  ASSERT_TRUE(chunked.send(chunkedHead("/api/dive-plans", token)));
  // Opens a JSON string that the last chunk closes. The whole body would parse, so a refusal
  // cannot come from its syntax.
  chunked.send(chunk(R"({"name": "Big", "pad": ")"));
  for (int i = 0; i < 16 && chunked.send(chunk(std::string(65536, 'p'))); ++i) {
  }
  chunked.send(chunk("\"}") + "0\r\n\r\n");
  const auto reply = chunked.receive(5s);
  EXPECT_EQ(rawStatus(reply), 413) << reply.substr(0, 200);
  // A refused body must leave no plan behind, not even a part of one.
  EXPECT_EQ(call("GET", "/api/dive-plans", token).body.size(), 0u);

  RawConnection header(server_->port());
  // The header value is left open, with no CRLF after it, so the server has to refuse while the
  // head is still arriving.
  ASSERT_TRUE(header.send("GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: "));
  for (int i = 0; i < 16 && header.send(std::string(65536, 'h')); ++i) {
  }
  const auto refused = header.receive(5s);
  EXPECT_EQ(rawStatus(refused), 431) << refused.substr(0, 200);
  EXPECT_EQ(rawDetail(refused), "headers_too_large");
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 200);
}

TEST_F(ServiceTest, OnlyAFewLargeBodiesAreReadAtOnce) {
  // One turn for bodies above about 1 KiB, and a wait of 200 ms for it. With a single turn, one
  // unfinished request is enough to make the next large one wait in vain.
  restart([](ServerOptions& o) {
    o.connections.largeBodies = 1;
    o.connections.largeBodyBytes = 1024;
    o.connections.largeBodyWait = 200ms;
  });
  const auto token = newUser("qh@example.org");
  // The 4096 characters of notes put this plan over the 1024-byte threshold. The plan with just a
  // name stays far below it.
  const Json large = {{"name", "Large"}, {"notes", std::string(4096, 'n')}};
  {
    // One large body on its way takes the only turn.
    RawConnection holder(server_->port());
    // Promises 100000 bytes and sends one, so the body stays unfinished and keeps its turn until
    // holder is destroyed at the end of the block.
    ASSERT_TRUE(holder.send(
        "POST /api/dive-plans HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Authorization: Bearer " +
        token + "\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{"));
    // Gives the server time to read the holder's head. Without the pause the next call could take
    // the turn first and succeed.
    std::this_thread::sleep_for(100ms);
    auto waiting = call("POST", "/api/dive-plans", token, large);
    EXPECT_EQ(waiting.status, 503);
    EXPECT_EQ(waiting.body["detail"], "service_busy");
    EXPECT_EQ(waiting.header("Retry-After"), "1");
    // A small body needs no turn, so it is stored while the large one is still on its way.
    EXPECT_EQ(call("POST", "/api/dive-plans", token, Json{{"name", "Small"}}).status, 201);
  }
  // The turn comes back when that request ends.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(call("POST", "/api/dive-plans", token, large).status, 201);
}

TEST_F(ServiceTest, SlowClientsCannotHoldEveryWorker) {
  // Shorter than the 2.4 seconds the dribbling below can last, so the time-out falls while bytes
  // are still coming in.
  restart([](ServerOptions& o) { o.connections.headTimeout = 1s; });
  const auto token = newUser("qc@example.org");
  // Forty connections from another address send their headers a few bytes at a time.
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server_->port(), "127.0.0.2"));
    // One complete header line but no blank line: the head stays open.
    slow.back()->send("GET /api/auth/me HTTP/1.1\r\n");
  }
  std::atomic<bool> done = false;
  // Sends a line to each connection every 200 ms, for up to 12 rounds. The gaps are well under the
  // one-second limit, so a time-out restarted by each byte would not fire. It has to cover the
  // head as a whole.
  std::thread dribbler([&] {
    for (int round = 0; round < 12 && !done; ++round) {
      for (auto& connection : slow) connection->send("X-A: b\r\n");
      std::this_thread::sleep_for(200ms);
    }
  });
  auto normal = call("GET", "/api/auth/me", token);
  EXPECT_EQ(normal.status, 200);
  bool closed = false;
  slow.front()->receive(3s, &closed);
  EXPECT_TRUE(closed) << "a head that takes longer than its time-out ends the connection";
  // Ends the rounds early. The thread uses slow and done by reference and must be joined before
  // they go, and destroying a joinable std::thread ends the program. The checks above are
  // therefore EXPECT, which does not return early.
  done = true;
  dribbler.join();
}

TEST_F(ServiceTest, ForeignPagesAndHostsAreRefused) {
  newUser("qd@example.org");
  // Counted after the account is made, so mail sent during sign-up is not taken for a reset mail.
  const int before = outboxCount(dataDir_);
  // A form post from another origin needs no preflight: only JSON bodies are read.
  auto simple = toReply(
      client_->Post("/api/auth/forgot-password", R"({"email": "qd@example.org"})", "text/plain"));
  EXPECT_EQ(simple.status, 415);
  EXPECT_EQ(simple.body["detail"], "unsupported_media_type");
  // The status alone would not show that the handler did nothing. An unchanged outbox shows that
  // no reset code was mailed.
  EXPECT_EQ(outboxCount(dataDir_), before);

  // A name that resolves to the loopback service from another site (DNS rebinding).
  auto rebound = call("GET", "/api/auth/me", "", std::string(), {{"Host", "evil.example:80"}});
  EXPECT_EQ(rebound.status, 421);
  EXPECT_EQ(rebound.body["detail"], "invalid_host");
  // These hosts pass the host check and reach authentication, which answers 401 as there is no
  // token. The ports are not the test server's own, so the name is what counts.
  for (const auto* host : {"localhost:5173", "127.0.0.1:8000", "[::1]:8000"}) {
    EXPECT_EQ(call("GET", "/api/auth/me", "", std::string(), {{"Host", host}}).status, 401) << host;
  }
}

TEST_F(ServiceTest, DatabaseHeldElsewhereAnswers503AndReadsGoOn) {
  if (onPostgres()) GTEST_SKIP() << "another process's lock on the database file is SQLite's";
  // A blocked write gives up after 200 ms, which keeps the test short. The account is made before
  // the lock is taken, since that needs to write too.
  restart([](ServerOptions& o) { o.databaseBusyTimeout = 200ms; });
  const auto token = newUser("qe@example.org");
  {
    // A second connection stands in for the other process. held is declared after other and so is
    // destroyed first: the transaction ends before its database closes.
    SqliteDatabase other(dataDir_ / "vodozor.db");
    Transaction held(other);  // an open write transaction holds the file's write lock
    auto write = call("POST", "/api/dive-plans", token, Json{{"name", "Blocked"}});
    EXPECT_EQ(write.status, 503);
    EXPECT_EQ(write.body["detail"], "service_busy");
    EXPECT_EQ(write.header("Retry-After"), "1");
    EXPECT_EQ(call("GET", "/api/dive-plans", token).status, 200);
  }
  EXPECT_EQ(call("POST", "/api/dive-plans", token, Json{{"name", "Free"}}).status, 201);
}

// The first bytes of a PNG that claims to be `side` x `side` 16-bit RGBA: a few hundred bytes
// that would decode into hundreds of megabytes.
std::string bombPngHead(std::uint32_t side) {
  // PNG stores its integers with the high byte first: 6324 is 0x18B4 and becomes 00 00 18 B4.
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // A PNG chunk is length, kind, data and CRC. The CRC covers kind and data but not the length,
  // hence the joined string. Inside this function the name hides the HTTP chunk helper above.
  auto chunk = [&](const std::string& kind, const std::string& data) {
    const std::string both = kind + data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(both.data()), static_cast<uInt>(both.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + both +
           be32(static_cast<std::uint32_t>(crc));
  };
  // 16 bits, RGBA, deflate, no filter, no interlace
  return "\x89PNG\r\n\x1a\n" +
         chunk("IHDR", be32(side) + be32(side) + std::string{16, 6, 0, 0, 0}) +
         chunk("IDAT", std::string(16, '\0'));
}

std::string makeBmp(int width, int height) {
  // Widening the width first makes the whole product a size_t, so it cannot overflow an int.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, 128);
  std::string out;
  // The writer may hand over the file in several pieces, so the callback appends. It captures
  // nothing, as a C function pointer requires, and gets the string through context.
  stbi_write_bmp_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
      },
      &out, width, height, 3, pixels.data());
  return out;
}

TEST_F(ServiceTest, PicturesAreCheckedBeforeTheyAreDecoded) {
  const auto token = newUser("qf@example.org");
  struct Case {
    std::string what, file;
    int side;  // crop width; the crop height is 100
    int status;
    std::string detail;
  };
  // The BMP is sent under a PNG name and type, so its content has to be judged. Its 100 x 100 crop
  // fits in 120 x 120 and is no reason to refuse. Both crops of the 300 x 200 picture fit too: 150
  // x 100 fails on shape, while 101 x 100 is let through.
  for (const auto& c : std::vector<Case>{
           {"16-bit RGBA 6324 x 6324", bombPngHead(6324), 100, 413, "image_too_large"},
           {"BMP", makeBmp(120, 120), 100, 400, "invalid_image"},
           {"a crop that is not square", makePng(300, 200), 150, 400, "invalid_crop"},
           {"a crop one pixel off square", makePng(300, 200), 101, 200, ""},
       }) {
    auto reply = multipart("PUT", "/api/auth/profile/avatar", token,
                           {{"avatar", c.file, "a.png", "image/png"},
                            {"crop_x", "0", "", ""},
                            {"crop_y", "0", "", ""},
                            {"crop_width", std::to_string(c.side), "", ""},
                            {"crop_height", "100", "", ""}});
    EXPECT_EQ(reply.status, c.status) << c.what;
    if (!c.detail.empty()) {
      EXPECT_EQ(reply.body["detail"], c.detail) << c.what;
    }
  }
}

TEST_F(ServiceTest, MailHeadersCarryNoControlCharacters) {
  // The explicit length of 13 keeps the NUL and what follows it; a plain C string would end after
  // "Hi".
  ASSERT_EQ(call("POST", "/api/contact/", "",
                 Json{{"email", "qg@example.org"},
                      {"subject", std::string("Hi\0there\x1b[2J\x7f", 13)},
                      {"message", "Hello"}})
                .status,
            200);
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_ / "outbox")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line;
    // getline drops the line feed and leaves the carriage return, so the blank line that ends the
    // mail's head reads as "\r". Stopping there keeps the message text out of the check.
    while (std::getline(in, line) && line != "\r") {
      if (!line.starts_with("Subject:")) continue;
      // NUL, ESC and DEL are gone, while "[2J" stays because those characters are printable.
      EXPECT_EQ(line, "Subject: Contact form: Hithere[2J\r");
    }
  }
}

}  // namespace
}  // namespace vodozor::service::testing
