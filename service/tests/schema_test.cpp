// The schema both backends keep: the same named indexes on each, an older SQLite file moved up
// to them, and a schema newer than the program refused without being touched.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>

#include "store/database.hpp"
#include "store/migrations.hpp"
#include "store/sqlite_database.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

// Every index made by name (not those behind a primary key or UNIQUE), as
// "name on table(columns)", ordered by name.
const std::vector<std::string> kIndexes = {
    "codes_user on codes(user_id,purpose)",
    "email_events_email on email_events(email_id)",
    "email_logs_user on email_logs(user_id)",
    "plan_folders_user on plan_folders(user_id)",
    "plans_folder on plans(folder_id)",
    "plans_user on plans(user_id)",
    "rate_limits_window on rate_limits(window_start)",
    "saved_tanks_folder on saved_tanks(folder_id)",
    "saved_tanks_user on saved_tanks(user_id)",
    "sessions_user on sessions(user_id)",
    "shared_plans_user on shared_plans(user_id)",
    "tank_folders_user on tank_folders(user_id)",
};

std::vector<std::string> indexes(Database& db, bool postgres) {
  auto lease = db.read();
  auto st = db.prepare(
      postgres ? "SELECT i.relname || ' on ' || t.relname || '(' || string_agg(a.attname, ',' "
                 "ORDER BY k.n) || ')' FROM pg_index x "
                 "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
                 "JOIN pg_namespace s ON s.oid = t.relnamespace "
                 "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, n) "
                 "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
                 "WHERE s.nspname = current_schema() AND NOT EXISTS "
                 "(SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid) "
                 "GROUP BY i.relname, t.relname ORDER BY i.relname"
               : "SELECT m.name || ' on ' || m.tbl_name || '(' || (SELECT group_concat(name, ',') "
                 "FROM (SELECT name FROM pragma_index_info(m.name) ORDER BY seqno)) || ')' "
                 "FROM sqlite_master m WHERE m.type = 'index' AND m.sql IS NOT NULL "
                 "ORDER BY m.name");
  std::vector<std::string> found;
  while (st.step()) found.push_back(st.text(0));
  return found;
}

std::int64_t schemaVersion(Database& db, bool postgres) {
  auto lease = db.read();
  auto st = db.prepare(postgres ? "SELECT version FROM schema_version" : "PRAGMA user_version");
  return st.step() ? st.integer(0) : -1;
}

TEST_F(ServiceTest, BothBackendsKeepTheSameIndexes) {
  const auto db = openDatabase();
  EXPECT_EQ(indexes(*db, onPostgres()), kIndexes);
  EXPECT_EQ(schemaVersion(*db, onPostgres()), static_cast<std::int64_t>(migrations().size()));
}

TEST(SqliteSchema, AFileOfThePreviousVersionGainsTheIndexes) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vodozor-schema-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "vodozor.db";
  const auto previous = migrations().size() - 1;
  {
    // Made by the migrations of the version before, as that program left it.
    SqliteConnection made(file, false, 5000);
    auto run = [&](const std::string& sql) {
      char* error = nullptr;
      ASSERT_EQ(sqlite3_exec(made.handle(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
          << (error ? error : "");
    };
    for (std::size_t v = 0; v < previous; ++v) run(std::string(migrations()[v].sqlite));
    run("PRAGMA user_version=" + std::to_string(previous));
  }
  {
    SqliteDatabase db(file);
    EXPECT_EQ(indexes(db, false), kIndexes);
    EXPECT_EQ(schemaVersion(db, false), static_cast<std::int64_t>(migrations().size()));
  }
  std::filesystem::remove_all(dir);
}

// The schema version `url` holds, read without the store (which refuses a newer one).
std::int64_t storedVersion(const std::string& url) {
  std::int64_t version = -1;
  if (url.starts_with("sqlite:")) {
    sqlite3* handle = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open(url.substr(7).c_str(), &handle) == SQLITE_OK &&
        sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      version = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(handle);
    return version;
  }
  PGconn* conn = PQconnectdb(url.c_str());
  PGresult* result = PQexec(conn, "SELECT version FROM schema_version");
  if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1) {
    version = std::stoll(PQgetvalue(result, 0, 0));
  }
  PQclear(result);
  PQfinish(conn);
  return version;
}

// What `command` writes on both outputs, and its exit status.
std::pair<int, std::string> runProgram(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::array<char, 4096> buffer{};
  while (const auto n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(ServiceTest, ASchemaNewerThanTheProgramIsRefused) {
  const bool pg = onPostgres();
  const auto newer = static_cast<std::int64_t>(migrations().size()) + 1;
  const auto url = pg ? options_.database : "sqlite:" + (dataDir_ / "vodozor.db").string();
  server_.reset();
  openDatabase()->exec((pg ? "UPDATE schema_version SET version = " : "PRAGMA user_version = ") +
                       std::to_string(newer));
  const std::string expected =
      "the database's schema is version " + std::to_string(newer) + ", newer than this program";

  DatabaseSettings settings;
  settings.url = url;
  try {
    Database::open(settings);
    ADD_FAILURE() << "opened";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
  }
  std::string error;
  EXPECT_FALSE(Server::start(options_, error));
  EXPECT_NE(error.find(expected), std::string::npos) << error;

  // The program says so and exits with a failure, before it listens. (A time limit keeps a
  // program that wrongly starts from holding the suite.)
  const auto server =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vodozor-server";
  const auto [status, output] =
      runProgram("timeout 120 '" + server.string() + "' --listen 127.0.0.1:0 --data-dir '" +
                 dataDir_.string() + "' --database '" + url + "'");
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find(expected), std::string::npos) << output;

  // Left as it was: a later program still finds its own version.
  EXPECT_EQ(storedVersion(url), newer);
}

}  // namespace
}  // namespace vodozor::service::testing
