// A small RAII layer over SQLite: one writing connection and a few read-only ones beside it (WAL),
// prepared statements with bound parameters only, kept per connection and reused, transactions,
// and the versioned schema migrations of the account store.
#pragma once

#include <sqlite3.h>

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

namespace vodozor::service {

struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Another process holds the database's write lock for longer than the busy time-out.
struct DatabaseBusy : DatabaseError {
  using DatabaseError::DatabaseError;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One SQLite connection and the prepared statements it keeps for reuse. Used by one thread at a
// time (the writer under the database's mutex, a reader while it is leased).
class Connection {
 public:
  Connection(const std::filesystem::path& file, bool readOnly, int busyMillis);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return db_; }
  // A kept statement for `sql`, or a newly prepared one when none is idle.
  sqlite3_stmt* take(const std::string& sql);
  // Back after use: reset and kept for the next request with the same text.
  void give(const std::string& sql, sqlite3_stmt* stmt);

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> idle_;
};

class Statement {
 public:
  Statement(Connection& connection, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const SqlValue& value);
  Statement& bindAll(const std::vector<SqlValue>& values);
  bool step();  // true while a row is available
  void run();   // steps to completion
  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::optional<std::int64_t> optionalInteger(int column) const;

 private:
  Connection& connection_;
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // `busyMillis`: how long a statement waits for another process's write lock. `readers`:
  // read-only connections beside the writer, so reads neither queue behind writes nor behind
  // one another (none: reads share the writer).
  explicit Database(const std::filesystem::path& file, int busyMillis = 5000, int readers = 0);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Serialises access to the writing connection; hold it for a request's writes (and the reads
  // that decide them).
  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

  // A read-only connection for the life of the lease: statements this thread prepares meanwhile
  // run on it. Only for work that writes nothing.
  class ReadLease {
   public:
    explicit ReadLease(Database& db);
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

   private:
    Database& db_;
    Connection* connection_ = nullptr;
    std::unique_lock<std::mutex> writer_;  // when there are no readers
  };
  ReadLease read() { return ReadLease(*this); }

  // On the connection this thread leased for reading, else on the writer.
  Statement prepare(std::string_view sql);
  void exec(std::string_view sql);  // on the writer
  std::int64_t lastInsertId() const;
  int changes() const;

 private:
  void migrate();
  std::unique_ptr<Connection> writer_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> idleReaders_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left without commit().
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace vodozor::service
