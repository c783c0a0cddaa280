// The account store behind one small interface with two backends: SQLite (embedded: one writing
// connection behind a mutex and read-only connections beside it, WAL) and PostgreSQL (a pool of
// libpq connections shared by every instance of the service). Statements are written once in
// the SQL both accept, with `?` / `?N` placeholders and bound parameters only; each connection
// prepares a text once and reuses it. Versioned schema migrations exist for both.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vodozor::service {

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The database is held elsewhere (another process's write lock past the busy time-out) or
// cannot be reached for now: the request may be tried again shortly.
struct DatabaseBusy : DatabaseError {
  using DatabaseError::DatabaseError;
};

// A value the database refuses to store as text (a NUL byte, invalid UTF-8).
struct DatabaseInvalidValue : DatabaseError {
  using DatabaseError::DatabaseError;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

enum class Dialect { Sqlite, Postgres };

// One statement of a backend, with its bindings and current row.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual void bind(int index, const SqlValue& value) = 0;
  virtual bool step() = 0;
  virtual int changes() const = 0;  // rows the statement changed, once run
  virtual bool isNull(int column) const = 0;
  virtual std::int64_t integer(int column) const = 0;
  virtual double real(int column) const = 0;
  virtual std::string text(int column) const = 0;
};

class Statement {
 public:
  explicit Statement(std::unique_ptr<Cursor> cursor) : cursor_(std::move(cursor)) {}

  Statement& bind(int index, const SqlValue& value) {
    cursor_->bind(index, value);
    return *this;
  }
  Statement& bindAll(const std::vector<SqlValue>& values);
  bool step() { return cursor_->step(); }  // true while a row is available
  int run();                               // steps to completion; the rows changed
  // The first column of the first row, the statement then run to completion: the id of an
  // `INSERT ... RETURNING id`.
  std::int64_t returningId();
  bool isNull(int column) const { return cursor_->isNull(column); }
  std::int64_t integer(int column) const { return cursor_->integer(column); }
  double real(int column) const { return cursor_->real(column); }
  std::string text(int column) const { return cursor_->text(column); }
  std::optional<std::int64_t> optionalInteger(int column) const;

 private:
  std::unique_ptr<Cursor> cursor_;
};

class Database;

// A connection held by this thread for the life of the lease: statements the thread prepares
// meanwhile run on it. Leases nest (an inner one reuses the outer connection).
class Lease {
 public:
  Lease() = default;
  Lease(Database& db, bool write);
  ~Lease();
  Lease(Lease&& other) noexcept;
  Lease& operator=(Lease&& other) noexcept;
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

 private:
  Database* db_ = nullptr;
  bool write_ = false;
};

struct DatabaseSettings {
  // "sqlite:<file>" or a PostgreSQL URL ("postgresql://…", "postgres://…").
  std::string url;
  int busyMillis = 5000;  // SQLite: how long a write waits for another process's lock
  int readers = 0;        // SQLite: read-only connections beside the writer
  int connections = 8;    // PostgreSQL: connections in the pool
};

class Database {
 public:
  // Opens (creating when missing) and migrates the database `settings.url` names.
  static std::unique_ptr<Database> open(const DatabaseSettings& settings);

  virtual ~Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  virtual Dialect dialect() const = 0;

  // For a request's writes and the reads that decide them. SQLite: the writing connection,
  // serialised by a mutex. PostgreSQL: a pooled connection; what must not interleave takes a
  // row or account lock inside a transaction (lockAccount).
  Lease lock() { return Lease(*this, true); }
  // For work that writes nothing: runs beside writes and other reads.
  Lease read() { return Lease(*this, false); }
  using ReadLease = Lease;

  // On this thread's leased connection (a statement without one holds a lease of its own).
  virtual Statement prepare(std::string_view sql) = 0;
  // Statements without parameters, on this thread's connection (SQLite: the writer).
  virtual void exec(std::string_view sql) = 0;
  // Inside a transaction: waits until no other transaction holds the same account, on any
  // connection of any instance, and keeps it until the transaction ends. SQLite needs nothing:
  // its single writer already serialises every write transaction.
  virtual void lockAccount(std::int64_t userId) = 0;

 protected:
  Database() = default;

 private:
  friend class Lease;
  virtual void acquire(bool write) = 0;
  virtual void release(bool write) = 0;
};

// ---- SQLite ---------------------------------------------------------------------------------

// One SQLite connection and the prepared statements it keeps for reuse. Used by one thread at a
// time (the writer under the database's mutex, a reader while it is leased).
class SqliteConnection {
 public:
  SqliteConnection(const std::filesystem::path& file, bool readOnly, int busyMillis);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* handle() const { return db_; }
  // A kept statement for `sql`, or a newly prepared one when none is idle.
  sqlite3_stmt* take(const std::string& sql);
  // Back after use: reset and kept for the next request with the same text.
  void give(const std::string& sql, sqlite3_stmt* stmt);

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> idle_;
};

class SqliteDatabase final : public Database {
 public:
  // `busyMillis`: how long a statement waits for another process's write lock. `readers`:
  // read-only connections beside the writer (none: reads share the writer).
  explicit SqliteDatabase(const std::filesystem::path& file, int busyMillis = 5000,
                          int readers = 0);
  ~SqliteDatabase() override;

  Dialect dialect() const override { return Dialect::Sqlite; }
  Statement prepare(std::string_view sql) override;
  void exec(std::string_view sql) override;
  void lockAccount(std::int64_t) override {}

 private:
  void acquire(bool write) override;
  void release(bool write) override;
  void migrate();

  std::unique_ptr<SqliteConnection> writer_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SqliteConnection>> readers_;
  std::vector<SqliteConnection*> idleReaders_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
};

// BEGIN (SQLite: IMMEDIATE) ... COMMIT on this thread's connection, rolled back when left
// without commit(). Holds a write lease for its life.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  Lease lease_;
  bool done_ = false;
};

// The SQL text a PostgreSQL server takes for `sql`: `?N` becomes `$N` and a bare `?` the number
// after the largest so far (as SQLite numbers them); quoted text is left alone. `count` receives
// the number of parameters.
std::string postgresPlaceholders(std::string_view sql, int& count);

}  // namespace vodozor::service
