/*
 * Runs the store's statements on PostgreSQL through a bounded pool of connections. A thread's
 * first lease takes an idle connection or opens one and records it in thread-local state; nested
 * leases only count up, and the last release rolls back anything left open and returns the
 * connection. A statement is translated to numbered placeholders, prepared once per connection,
 * and executed at its first step, with its whole result held in memory. Values travel as text both
 * ways. A lease must end on the thread that took it, because release looks the connection up
 * there.
 */
#include "postgres_database.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "migrations.hpp"

namespace vodozor::service {

// One pass over the text. "a = ? AND b = ?3 AND c = ?" becomes "a = $1 AND b = $3 AND c = $4" with
// count 4: the last bare ? follows the largest number so far, not the number of placeholders seen.
std::string postgresPlaceholders(std::string_view sql, int& count) {
  std::string out;
  out.reserve(sql.size() + 16);
  count = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    // A question mark inside quotes is no placeholder. 'it''s' is copied as two adjacent pieces,
    // 'it' and 's'; an unclosed quote copies the rest of the text.
    if (c == '\'' || c == '"') {
      // Quoted text or names, a doubled quote inside included.
      const auto close = sql.find(c, i + 1);
      const auto end = close == std::string_view::npos ? sql.size() : close + 1;
      out.append(sql.substr(i, end - i));
      i = end - 1;
      continue;
    }
    if (c != '?') {
      out.push_back(c);
      continue;
    }
    std::size_t j = i + 1;
    int number = 0;
    // The bound keeps number from passing 999999, so it cannot overflow an int.
    while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9' && number < 100000) {
      number = number * 10 + (sql[j] - '0');
      ++j;
    }
    if (j == i + 1) number = count + 1;
    count = std::max(count, number);
    out.push_back('$');
    out += std::to_string(number);
    i = j - 1;
  }
  return out;
}

namespace {

// The advisory lock key of schema migrations (account locks use the positive account ids).
constexpr long long kMigrationLock = -7305726164L;

// Takes over `result` and clears it, so callers must not touch it afterwards. The message and
// state are copied first, as they point into it. Without a result the connection's message is used
// and the code is empty, which counts as busy.
[[noreturn]] void fail(PGconn* conn, PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string message = result ? PQresultErrorMessage(result) : "";
  if (message.empty()) message = PQerrorMessage(conn);
  const std::string code = state ? state : "";
  if (result) PQclear(result);
  // Data exceptions: text the server will not store (a NUL byte, invalid UTF-8).
  if (code.starts_with("22")) throw DatabaseInvalidValue(message);
  // Lost connections, a server shutting down or out of connections, lock conflicts.
  if (code.empty() || code.starts_with("08") || code.starts_with("53") || code.starts_with("57P") ||
      code == "40001" || code == "40P01" || code == "55P03") {
    throw DatabaseBusy(message);
  }
  throw DatabaseError(message);
}

// Drops server notices, which libpq would otherwise print to stderr, such as the one for CREATE
// TABLE IF NOT EXISTS on an existing table.
void quiet(void*, const char*) {}

struct PgConnection {
  explicit PgConnection(const std::string& url) : conn(PQconnectdb(url.c_str())) {
    if (conn == nullptr) throw DatabaseBusy("cannot connect to PostgreSQL");
    if (PQstatus(conn) != CONNECTION_OK) {
      std::string message = PQerrorMessage(conn);
      // The destructor does not run when the constructor throws, so the handle is freed here,
      // after its message was copied.
      PQfinish(conn);
      throw DatabaseBusy("cannot connect to PostgreSQL: " + message);
    }
    PQsetNoticeProcessor(conn, quiet, nullptr);
  }
  ~PgConnection() { PQfinish(conn); }
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  struct Prepared {
    std::string name;
    int parameters = 0;
  };
  // The server-side statement for `sql`, prepared on first use.
  const Prepared& statement(const std::string& sql) {
    // The key is the text as the caller wrote it, so a repeated statement skips the placeholder
    // translation too.
    if (auto it = prepared.find(sql); it != prepared.end()) return it->second;
    Prepared p;
    p.name = std::to_string(++sequence);
    p.name.insert(0, 1, 's');
    const auto text = postgresPlaceholders(sql, p.parameters);
    // No parameter types are given: the server infers them from the statement.
    PGresult* result = PQprepare(conn, p.name.c_str(), text.c_str(), 0, nullptr);
    if (result == nullptr || PQresultStatus(result) != PGRES_COMMAND_OK) fail(conn, result);
    PQclear(result);
    // Stored only after the server accepted it, so a failed text is tried again next time.
    // References into the map survive later insertions.
    return prepared.emplace(sql, std::move(p)).first->second;
  }

  void exec(const std::string& sql) {
    PGresult* result = PQexec(conn, sql.c_str());
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(conn, result);
    PQclear(result);
  }

  // After a broken connection: a new session, whose statements are prepared afresh.
  bool usable() {
    if (PQstatus(conn) == CONNECTION_OK) return true;
    PQreset(conn);
    // Prepared statements belong to the server session, and the reset ended it; a kept name would
    // refer to nothing.
    prepared.clear();
    return PQstatus(conn) == CONNECTION_OK;
  }

  PGconn* conn;
  std::unordered_map<std::string, Prepared> prepared;
  long long sequence = 0;
};

class PgCursor final : public Cursor {
 public:
  PgCursor(PgConnection& connection, std::string_view sql, Lease own)
      : own_(std::move(own)), connection_(connection) {
    const auto& prepared = connection_.statement(std::string(sql));
    // Name and parameter count are copied, so the cursor keeps no reference into the connection's
    // map.
    name_ = prepared.name;
    values_.resize(static_cast<std::size_t>(prepared.parameters));
  }
  ~PgCursor() override {
    if (result_) PQclear(result_);
  }

  void bind(int index, const SqlValue& value) override {
    if (index < 1 || static_cast<std::size_t>(index) > values_.size()) {
      throw DatabaseError("parameter index out of range");
    }
    auto& slot = values_[static_cast<std::size_t>(index - 1)];
    if (std::holds_alternative<std::nullptr_t>(value)) {
      // An empty slot is sent as NULL, and so is one that was never bound.
      slot.reset();
    } else if (auto* i = std::get_if<std::int64_t>(&value)) {
      slot = std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&value)) {
      char buffer[64];
      // The shortest text that reads back as the same double.
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
      slot = std::string(buffer, ec == std::errc() ? end : buffer);
    } else {
      slot = std::get<std::string>(value);
    }
  }
  // row_ starts at -1, so the first step runs the statement and moves to row 0. Two rows give
  // true, true, false; a command without rows gives false at once. Bindings made after the first
  // step have no effect.
  bool step() override {
    if (!result_) execute();
    return ++row_ < PQntuples(result_);
  }
  int changes() const override {
    if (!result_) return 0;
    const char* n = PQcmdTuples(result_);
    // The count arrives as text, and is empty for commands that have none.
    return n && *n ? std::atoi(n) : 0;
  }
  bool isNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }
  std::int64_t integer(int column) const override {
    const char* p = PQgetvalue(result_, row_, column);
    const auto size = static_cast<std::size_t>(PQgetlength(result_, row_, column));
    // Booleans arrive as "t" or "f" and read as 1 or 0, as in SQLite.
    if (size == 1 && (*p == 't' || *p == 'f')) return *p == 't';
    std::int64_t value = 0;
    // Parsing stops at the first character that is not a digit, so "12.75" already gives 12 here.
    // NULL has an empty text and ends as 0; callers must ask isNull to tell it from a zero.
    if (std::from_chars(p, p + size, value).ec != std::errc()) {
      // A numeric text with a fraction: its whole part.
      double d = 0;
      std::from_chars(p, p + size, d);
      value = static_cast<std::int64_t>(d);
    }
    return value;
  }
  double real(int column) const override {
    const char* p = PQgetvalue(result_, row_, column);
    double value = 0;
    std::from_chars(p, p + PQgetlength(result_, row_, column), value);
    return value;
  }
  std::string text(int column) const override {
    return std::string(PQgetvalue(result_, row_, column),
                       static_cast<std::size_t>(PQgetlength(result_, row_, column)));
  }

 private:
  void execute() {
    // These point into values_, which stays unchanged during the call; a null pointer means NULL.
    std::vector<const char*> pointers(values_.size(), nullptr);
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (values_[i]) pointers[i] = values_[i]->c_str();
    }
    result_ = PQexecPrepared(connection_.conn, name_.c_str(), static_cast<int>(values_.size()),
                             pointers.data(), nullptr, nullptr, 0);
    const auto status = result_ ? PQresultStatus(result_) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      auto* failed = result_;
      // fail() clears the result, so the member is emptied first or the destructor would clear it
      // again.
      result_ = nullptr;
      fail(connection_.conn, failed);
    }
  }

  Lease own_;  // a lease of the statement's own, when the thread held none
  PgConnection& connection_;
  std::string name_;
  std::vector<std::optional<std::string>> values_;
  PGresult* result_ = nullptr;
  int row_ = -1;
};

struct PgThread {
  int depth = 0;
  PgConnection* connection = nullptr;
};
// Keyed by the database's address. An entry exists just while this thread holds a lease on it,
// which is how prepare and exec tell whether they need their own.
thread_local std::unordered_map<const void*, PgThread> tPostgres;

class PostgresDatabase final : public Database {
 public:
  explicit PostgresDatabase(const DatabaseSettings& settings)
      : url_(settings.url), size_(std::clamp(settings.connections, 1, 1024)) {
    // Opens the first connection now, so a bad URL or an unreachable server fails at construction.
    auto lease = lock();
    migrate();
  }
  ~PostgresDatabase() override = default;

  Statement prepare(std::string_view sql) override {
    Lease own;
    // This lease moves into the cursor, so the connection stays with the thread until the
    // statement is destroyed.
    if (!tPostgres.contains(this)) own = lock();
    auto* connection = tPostgres.at(this).connection;
    return Statement(std::make_unique<PgCursor>(*connection, sql, std::move(own)));
  }

  void exec(std::string_view sql) override {
    Lease own;
    if (!tPostgres.contains(this)) own = lock();
    tPostgres.at(this).connection->exec(std::string(sql));
  }

  void lockAccount(std::int64_t userId) override {
    // The server frees this lock when the transaction ends, so there is no unlock call.
    prepare("SELECT pg_advisory_xact_lock(?)").bind(1, userId).run();
  }

 private:
  void acquire(bool) override {
    // A nested lease returns before the wait below, so a thread holding a connection cannot block
    // on a full pool.
    if (auto it = tPostgres.find(this); it != tPostgres.end()) {
      ++it->second.depth;
      return;
    }
    PgConnection* connection = nullptr;
    {
      std::unique_lock lock(mutex_);
      // all_ also counts places whose connection is still being opened, so threads connecting at
      // once cannot exceed size_.
      free_.wait(lock, [&] { return !idle_.empty() || all_.size() < size_; });
      if (!idle_.empty()) {
        connection = idle_.back();
        idle_.pop_back();
      } else {
        all_.push_back(nullptr);  // the place is taken while the connection opens
      }
    }
    if (connection == nullptr) {
      try {
        // Connecting happens without the mutex, so a slow server does not hold up threads that
        // take or return other connections.
        auto opened = std::make_unique<PgConnection>(url_);
        connection = opened.get();
        std::lock_guard lock(mutex_);
        *std::find(all_.begin(), all_.end(), nullptr) = std::move(opened);
      } catch (...) {
        {
          std::lock_guard lock(mutex_);
          // Empty places are interchangeable: with two threads connecting, it does not matter
          // whose is removed. The freed place may let a waiting thread try.
          all_.erase(std::find(all_.begin(), all_.end(), nullptr));
        }
        free_.notify_one();
        throw;
      }
    } else if (!connection->usable()) {
      // The broken connection keeps its place in the pool, and the next lease that gets it tries
      // the reset again.
      giveBack(connection);
      throw DatabaseBusy("the PostgreSQL connection is lost");
    }
    tPostgres[this] = PgThread{1, connection};
  }

  void release(bool) override {
    auto it = tPostgres.find(this);
    // Only the outermost lease goes on to return the connection.
    if (it == tPostgres.end() || --it->second.depth > 0) return;
    auto* connection = it->second.connection;
    tPostgres.erase(it);
    // A transaction left open by a failure never reaches the next request.
    if (PQtransactionStatus(connection->conn) != PQTRANS_IDLE) {
      try {
        // Errors are swallowed because this runs from a lease's destructor. If the connection
        // broke, usable() resets it at its next lease.
        connection->exec("ROLLBACK");
      } catch (...) {
      }
    }
    giveBack(connection);
  }

  void giveBack(PgConnection* connection) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(connection);
    }
    free_.notify_one();
  }

  // In one transaction under an advisory lock: instances starting together migrate once.
  void migrate() {
    Transaction tx(*this);
    // Taken before the version is read: a second instance waits here, then reads the version the
    // first one committed.
    prepare("SELECT pg_advisory_xact_lock(?)").bind(1, std::int64_t{kMigrationLock}).run();
    exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    std::size_t current = 0;
    {
      auto st = prepare("SELECT version FROM schema_version");
      if (st.step()) {
        current = static_cast<std::size_t>(st.integer(0));
      } else {
        // st is still open, but its result is already in memory, so the connection can run another
        // statement.
        exec("INSERT INTO schema_version (version) VALUES (0)");
      }
    }
    refuseNewerSchema(current);
    const auto steps = migrations();
    // At version 3 with 5 entries, entries 3 and 4 run and 5 is stored. A failing step rolls back
    // all of them together with the version.
    for (std::size_t v = current; v < steps.size(); ++v) {
      if (!steps[v].postgres.empty()) exec(steps[v].postgres);
    }
    prepare("UPDATE schema_version SET version = ?")
        .bind(1, static_cast<std::int64_t>(steps.size()))
        .run();
    tx.commit();
  }

  std::string url_;
  std::size_t size_;
  std::mutex mutex_;
  std::condition_variable free_;
  // Owns the connections; a null entry is a place whose connection is being opened. Guarded by
  // mutex_, as is idle_.
  std::vector<std::unique_ptr<PgConnection>> all_;
  // Connections from all_ that no thread holds; the last one returned is taken first.
  std::vector<PgConnection*> idle_;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const DatabaseSettings& settings) {
  return std::make_unique<PostgresDatabase>(settings);
}

}  // namespace vodozor::service
