// A small RAII layer over SQLite: one connection, prepared statements with bound parameters only,
// transactions, and the versioned schema migrations of the account store.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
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
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // `busyMillis`: how long a statement waits for another process's write lock.
  explicit Database(const std::filesystem::path& file, int busyMillis = 5000);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Serialises access to the one connection; hold it for a request's database work.
  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

  Statement prepare(std::string_view sql) { return Statement(db_, sql); }
  void exec(std::string_view sql);
  std::int64_t lastInsertId() const;
  int changes() const;

 private:
  void migrate();
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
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
