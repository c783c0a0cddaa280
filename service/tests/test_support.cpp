/*
 * Gives each test its own running service and the means to talk to it. SetUp makes a fresh data
 * folder, and a fresh database when a PostgreSQL server is named, fills options_ and starts the
 * server through restart; TearDown undoes this in reverse. Requests go through one HTTP client,
 * and toReply turns each result into a plain Reply. The account steps build on these requests and
 * read verification codes from the mail files in the outbox folder. RawConnection bypasses the
 * client and works on a bare socket, with rawStatus and rawDetail to read what comes back.
 */
#include "test_support.hpp"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "store/database.hpp"

namespace vodozor::service::testing {

namespace {

// An unset variable counts as empty, which selects SQLite throughout the suite.
std::string postgresServer() {
  const char* url = std::getenv("VODOZOR_TEST_POSTGRES");
  return url ? url : "";
}

// `url` with its database name replaced.
std::string withDatabase(const std::string& url, const std::string& name) {
  const auto authority = url.find("://") + 3;
  const auto query = url.find('?', authority);
  const auto slash = url.find('/', authority);
  const auto end = std::min(slash, query == std::string::npos ? url.size() : query);
  return url.substr(0, end) + "/" + name + (query == std::string::npos ? "" : url.substr(query));
}

// Runs `sql` on the server's maintenance database.
void administer(const std::string& sql) {
  // Each call has its own connection and should carry one statement, since PostgreSQL refuses to
  // create or drop a database inside a transaction block, and several statements sent together run
  // as one.
  PGconn* conn = PQconnectdb(postgresServer().c_str());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  // DROP DATABASE IF EXISTS sends a notice when there is nothing to drop; the empty processor
  // keeps it out of the test output.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  PGresult* result = PQexec(conn, sql.c_str());
  // Only statements that return no rows pass this check; a SELECT would report PGRES_TUPLES_OK.
  EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(conn);
  PQclear(result);
  PQfinish(conn);
}

}  // namespace

bool ServiceTest::onPostgres() { return !postgresServer().empty(); }

std::unique_ptr<Database> ServiceTest::openDatabase() const {
  DatabaseSettings settings;
  // An empty options_.database means SQLite, so the path is built from the data folder.
  settings.url = options_.database.empty() ? "sqlite:" + (dataDir_ / "vodozor.db").string()
                                           : options_.database;
  return Database::open(settings);
}

std::string Reply::header(const std::string& name) const {
  // A header that is absent and one with an empty value both give "".
  auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

void ServiceTest::SetUp() {
  // The process id keeps test programs running side by side apart. The folder is cleared first in
  // case an earlier run with the same id left one behind.
  dataDir_ = std::filesystem::temp_directory_path() /
             ("vodozor-service-test-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dataDir_);
  options_.dataDir = dataDir_;
  if (onPostgres()) {
    static int sequence = 0;
    // Keep this name to lower case, digits and underscores. It goes unquoted into SQL, where
    // PostgreSQL folds capitals, but unchanged into the URL, so a capital letter would make the
    // two differ.
    databaseName_ = "vodozor_test_" + std::to_string(::getpid()) + "_" + std::to_string(++sequence);
    administer("DROP DATABASE IF EXISTS " + databaseName_);
    administer("CREATE DATABASE " + databaseName_);
    options_.database = withDatabase(postgresServer(), databaseName_);
  }
  options_.passwordOpsLimit = 1;  // libsodium's minimum argon2id cost keeps the suite fast
  options_.passwordMemLimit = 8192;
  options_.limits.loginPerAddress = 10000;
  options_.limits.codeChecksPerAddress = 10000;
  options_.limits.signupsPerAddress = 10000;
  // The clock captures the shared holder by value rather than this, so each copy of the options,
  // including a second server's, reads the same offset and keeps it alive. After advanceClock(5 s)
  // they all read five seconds later. The offset is atomic because server threads may read it
  // while the test changes it.
  auto holder = offsetHolder_;
  options_.clock = [holder] {
    return std::chrono::system_clock::now() + std::chrono::seconds(holder->load());
  };
  restart([](ServerOptions&) {});
}

void ServiceTest::TearDown() {
  client_.reset();
  // server_ may be null here, since a test can stop the service itself or a restart can fail. The
  // server has to be down before its folder and database are removed.
  if (server_) server_->stop();
  server_.reset();
  std::filesystem::remove_all(dataDir_);
  // The name is set only on PostgreSQL. FORCE ends connections that are still open, which would
  // otherwise make the drop fail.
  if (!databaseName_.empty())
    administer("DROP DATABASE IF EXISTS " + databaseName_ + " WITH (FORCE)");
}

void ServiceTest::restart(const std::function<void(ServerOptions&)>& adjust) {
  client_.reset();
  // The old server is destroyed before the new one starts on the same data.
  server_.reset();
  // Changes are made to options_ itself, so they last through later restarts and also reach
  // openDatabase and secondInstance.
  adjust(options_);
  std::string error;
  server_ = Server::start(options_, error);
  // When this fails during SetUp, gtest skips the test body.
  ASSERT_TRUE(server_) << error;
  // A new client is needed because the new server may listen on another port.
  client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
}

Reply toReply(const httplib::Result& result) {
  Reply reply;
  // Without an HTTP response the status stays 0, which no real reply has.
  if (!result) return reply;
  reply.status = result->status;
  reply.raw = result->body;
  reply.headers = result->headers;
  // Parsing without exceptions yields a discarded value for bad JSON; it is turned into null so
  // that tests can compare it, and the text stays in raw.
  reply.body = Json::parse(result->body, nullptr, false);
  if (reply.body.is_discarded()) reply.body = nullptr;
  return reply;
}

Reply ServiceTest::call(const std::string& method, const std::string& path,
                        const std::string& token, const std::string& body,
                        const httplib::Headers& extra) {
  httplib::Headers headers = extra;
  // An empty token sends no Authorization header at all, which is how tests act as an anonymous
  // caller.
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  const std::string type = "application/json";
  if (method == "GET") return toReply(client_->Get(path, headers));
  if (method == "POST") return toReply(client_->Post(path, headers, body, type));
  if (method == "PUT") return toReply(client_->Put(path, headers, body, type));
  if (method == "DELETE") return toReply(client_->Delete(path, headers));
  if (method == "OPTIONS") return toReply(client_->Options(path, headers));
  ADD_FAILURE() << "unknown method " << method;
  return {};
}

Reply ServiceTest::multipart(const std::string& method, const std::string& path,
                             const std::string& token,
                             const httplib::MultipartFormDataItems& items) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  // Any method other than PUT is sent as POST.
  if (method == "PUT") return toReply(client_->Put(path, headers, items));
  return toReply(client_->Post(path, headers, items));
}

Reply ServiceTest::signUp(const std::string& email, const std::string& password,
                          const std::string& name) {
  return multipart(
      "POST", "/api/auth/signup", "",
      {{"email", email, "", ""}, {"name", name, "", ""}, {"password", password, "", ""}});
}

std::string ServiceTest::latestCode(const std::string& email) const {
  std::vector<std::filesystem::path> files;
  // Iterating over a missing folder would throw, and there may be none before the first message.
  if (!std::filesystem::exists(dataDir_ / "outbox")) return "";
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_ / "outbox")) {
    if (entry.path().extension() == ".eml") files.push_back(entry.path());
  }
  // Sorting the reversed range in ascending order leaves the vector descending.
  std::sort(files.rbegin(), files.rend());  // names sort by time: newest first
  for (const auto& file : files) {
    std::ifstream in(file);
    std::string line;
    bool forEmail = false;
    std::string code;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "To: " + email) forEmail = true;
      // Only a line made up of exactly six digits counts, so "Code: 123456" does not; if there are
      // several, the last one wins.
      if (line.size() == 6 && std::all_of(line.begin(), line.end(), ::isdigit)) code = line;
    }
    // The newest message to this address decides, even without a code; older ones are not
    // searched, so a stale code is not returned.
    if (forEmail) return code;
  }
  return "";
}

std::string ServiceTest::newUser(const std::string& email, const std::string& password) {
  EXPECT_EQ(signUp(email, password).status, 201);
  // The code is read right after the signup reply, without waiting, so the message must be in the
  // outbox by then.
  auto verified = call("POST", "/api/auth/verify-email", "",
                       Json{{"email", email}, {"code", latestCode(email)}});
  EXPECT_EQ(verified.status, 200) << verified.raw;
  return verified.body.value("token", "");
}

std::string ServiceTest::login(const std::string& email, const std::string& password) {
  auto reply = call("POST", "/api/auth/login", "",
                    Json{{"email", email}, {"password", password}, {"remember_me", false}});
  // A refused login gives "" without failing the test, so callers can check for refusals.
  return reply.status == 200 ? reply.body.value("token", "") : "";
}

std::string ServiceTest::newAdmin(const std::string& email) {
  std::string error;
  // The account is made directly in the data folder and database, not over HTTP, while the server
  // is running.
  EXPECT_TRUE(createAdmin(dataDir_, email, "admin password", error, options_.database)) << error;
  return login(email, "admin password");
}

RawConnection::RawConnection(int port, const std::string& source) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // The source port is left at 0, so the system picks a free one and only the address is fixed. On
  // failure fd_ becomes -1, which open() reports and the other methods check.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 2000) <= 0 || (p.revents & (POLLERR | POLLHUP))) return false;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal that
    // would end the test program. A call may take only part of the bytes, so the loop continues
    // from sent.
    const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

std::string RawConnection::receive(std::chrono::milliseconds timeout, bool* closed) {
  std::string out;
  if (closed) *closed = false;
  // The deadline covers the whole call, so a server that sends a byte now and then cannot extend
  // it.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (fd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    // A timeout or an interrupted wait goes back to the deadline check, which decides whether to
    // stop.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[65536];
    const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    // Zero means the server closed the connection and a negative result means an error such as a
    // reset; both count as closed, and what arrived before is still returned.
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

int rawStatus(const std::string& reply) {
  // The prefix takes 9 characters and the code 3, hence 12: "HTTP/1.1 404" gives 404, and anything
  // shorter or different gives 0.
  if (!reply.starts_with("HTTP/1.1 ") || reply.size() < 12) return 0;
  return std::stoi(reply.substr(9, 3));
}

std::string rawDetail(const std::string& reply) {
  const auto start = reply.find("\r\n\r\n");
  if (start == std::string::npos) return "";
  // The body starts after the four characters of the blank line. One that is not a JSON object, a
  // chunked one for instance, gives "".
  const auto body = Json::parse(reply.substr(start + 4), nullptr, false);
  return body.is_object() ? body.value("detail", "") : "";
}

std::string makePng(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  // The bytes run 0, 7, 14 and wrap at 256, so byte 37 is 259 - 256 = 3; the picture is patterned
  // rather than one flat colour.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  std::string out;
  // The writer takes a plain function pointer, so the lambda captures nothing and gets the string
  // through context. Each row is width * 3 bytes, with no padding.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
      },
      &out, width, height, 3, pixels.data(), width * 3);
  return out;
}

}  // namespace vodozor::service::testing
