// A real service on a loopback port with a temporary data folder, a movable clock and an HTTP
// client, plus the account steps most tests start from.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "vodozor/service/server.hpp"

namespace vodozor::service {
class Database;
}

namespace vodozor::service::testing {

using Json = nlohmann::json;

struct Reply {
  int status = 0;
  Json body;  // null when the body is not JSON
  std::string raw;
  httplib::Headers headers;
  std::string header(const std::string& name) const;
};

Reply toReply(const httplib::Result& result);

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Restarts the service with options changed by `adjust` (same data folder).
  void restart(const std::function<void(ServerOptions&)>& adjust);

  Reply call(const std::string& method, const std::string& path, const std::string& token = {},
             const std::string& body = {}, const httplib::Headers& extra = {});
  Reply call(const std::string& method, const std::string& path, const std::string& token,
             const Json& body) {
    return call(method, path, token, body.dump());
  }
  Reply multipart(const std::string& method, const std::string& path, const std::string& token,
                  const httplib::MultipartFormDataItems& items);

  Reply signUp(const std::string& email, const std::string& password = "correct horse",
               const std::string& name = "Diver");
  // The six-digit code of the newest message sent to `email` ("" when there is none).
  std::string latestCode(const std::string& email) const;
  // Signs up, verifies and returns the session token.
  std::string newUser(const std::string& email, const std::string& password = "correct horse");
  std::string login(const std::string& email, const std::string& password = "correct horse");
  std::string newAdmin(const std::string& email);
  void advanceClock(std::chrono::seconds by) { offset_ += by.count(); }
  // True when the suite runs against PostgreSQL (VODOZOR_TEST_POSTGRES names a server).
  static bool onPostgres();
  // The test's database opened beside the server, as another instance would.
  std::unique_ptr<Database> openDatabase() const;
  // Options of a second server on the same database, data folder and clock.
  ServerOptions secondInstance() const { return options_; }

  std::filesystem::path dataDir_;
  std::string databaseName_;  // PostgreSQL: the database made for this test
  ServerOptions options_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<httplib::Client> client_;
  std::shared_ptr<std::atomic<long long>> offsetHolder_ =
      std::make_shared<std::atomic<long long>>(0);
  std::atomic<long long>& offset_ = *offsetHolder_;
};

// A connection opened by hand from a chosen loopback address (any of 127.0.0.0/8), for requests
// a well-behaved client never sends: oversized, chunked, dribbled.
class RawConnection {
 public:
  RawConnection(int port, const std::string& source = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool open() const { return fd_ >= 0; }
  // False once the server no longer takes bytes.
  bool send(const std::string& bytes);
  // What arrives until the server closes the connection or `timeout` passes; `closed` tells which.
  std::string receive(std::chrono::milliseconds timeout, bool* closed = nullptr);

 private:
  int fd_ = -1;
};

// The status and `detail` of a raw HTTP reply ("" when there is none).
int rawStatus(const std::string& reply);
std::string rawDetail(const std::string& reply);

// A small PNG of the given size, for avatar uploads.
std::string makePng(int width, int height);

}  // namespace vodozor::service::testing
