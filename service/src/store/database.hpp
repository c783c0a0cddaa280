// The account store as the routes see it: statements with bound parameters, leases of a
// connection, transactions and durable writes, behind one interface with two peer backends,
// SQLite (sqlite_database.hpp: embedded, one writer with group commit and read-only
// connections beside it, WAL) and PostgreSQL (postgres_database.hpp: a pool of libpq
// connections shared by every instance of the service). Statements are written once in the SQL
// both accept, with `?` / `?N` placeholders and bound parameters only; each connection prepares
// a text once and reuses it. The schema's versions are one list of pairs (migrations.hpp).
#pragma once

#include <cstdint>
#include <memory>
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

  // For a request's writes and the reads that decide them. SQLite: the writing connection,
  // serialised by a mutex. PostgreSQL: a pooled connection; what must not interleave takes a
  // row or account lock inside a transaction (lockAccount).
  Lease lock() { return Lease(*this, true); }
  // For work that writes nothing: runs beside writes and other reads.
  Lease read() { return Lease(*this, false); }

  // On this thread's leased connection (a statement without one holds a lease of its own).
  virtual Statement prepare(std::string_view sql) = 0;
  // Statements without parameters, on this thread's connection (SQLite: the writer).
  virtual void exec(std::string_view sql) = 0;
  // Inside a transaction: waits until no other transaction holds the same account, on any
  // connection of any instance, and keeps it until the transaction ends. SQLite needs nothing:
  // its single writer already serialises every write transaction.
  virtual void lockAccount(std::int64_t userId) = 0;

  // Waits until every write this thread made, and every uncommitted write it read, is committed
  // and on disk; throws DatabaseError (DatabaseBusy when the database was held elsewhere) when
  // that commit failed and the writes are lost. SQLite commits the writes of several requests
  // together; PostgreSQL commits each transaction by itself, so there is nothing to wait for.
  // Not inside a Transaction.
  virtual void durable() {}

  // A request's span on this thread. Inside it a write lease ends without waiting for its
  // commit (SQLite: its writes join the batch that the next commit makes durable, together
  // with other requests' writes), so a request must call durable() before it answers; the
  // scope's end waits, ignoring a failure, when it was not called. Outside a scope every write
  // is committed when its lease or transaction ends.
  class RequestScope {
   public:
    explicit RequestScope(Database& db) : db_(db) { db_.defer(true); }
    ~RequestScope();
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;
    void durable() { db_.durable(); }

   private:
    Database& db_;
  };

 protected:
  Database() = default;

 private:
  friend class Lease;
  friend class Transaction;
  virtual void acquire(bool write) = 0;
  virtual void release(bool write) = 0;
  virtual void defer(bool) {}
  // A transaction on this thread's write lease.
  virtual void beginTransaction() { exec("BEGIN"); }
  virtual void commitTransaction() { exec("COMMIT"); }
  virtual void rollbackTransaction() { exec("ROLLBACK"); }
};

// BEGIN ... COMMIT on this thread's connection (SQLite: a savepoint in the writer's batch, made
// durable as Database::durable() says), rolled back when left without commit(). Holds a write
// lease for its life.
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

}  // namespace vodozor::service
