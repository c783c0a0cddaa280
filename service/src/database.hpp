// The account store behind one small interface with two backends: SQLite (embedded: one writing
// connection behind a mutex and read-only connections beside it, WAL) and PostgreSQL (a pool of
// libpq connections shared by every instance of the service). Statements are written once in
// the SQL both accept, with `?` / `?N` placeholders and bound parameters only; each connection
// prepares a text once and reuses it. Versioned schema migrations exist for both.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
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
  // The writer: called before a statement that writes runs (opens the batch transaction).
  std::function<void()> beforeWrite;

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> idle_;
};

// Group commit: the writer keeps one transaction (a batch) open across write leases, taken in
// turn in arrival order; the first statement that writes opens it. Each lease's writes are part
// of the batch (a Transaction is a
// savepoint in it, rolled back alone); when the lease ends the writer is free for the next
// request while this one waits in durable() for the COMMIT that holds its writes. The first
// waiter that finds no commit under way takes its turn at the writer after the leases already
// queued and commits the batch (one fsync for all), then wakes the others; a failed COMMIT
// fails every request of the batch and the next batch starts afresh. Read connections see
// committed data only.
class SqliteDatabase final : public Database {
 public:
  // `busyMillis`: how long a statement waits for another process's write lock. `readers`:
  // read-only connections beside the writer (none: reads share the writer).
  explicit SqliteDatabase(const std::filesystem::path& file, int busyMillis = 5000,
                          int readers = 0);
  ~SqliteDatabase() override;

  Statement prepare(std::string_view sql) override;
  void exec(std::string_view sql) override;
  void lockAccount(std::int64_t) override {}
  void durable() override;

  struct ThreadState;

 private:
  void acquire(bool write) override;
  void release(bool write) override;
  void defer(bool on) override;
  void beginTransaction() override;
  void commitTransaction() override;
  void rollbackTransaction() override;
  void migrate();
  void run(std::string_view sql);  // on the writer, as it stands
  void takeWriter();
  void giveWriter();
  // With the writer: opens the batch transaction unless open (before the first write: reads
  // alone open none); a batch an error rolled back, lost; whether the batch holds writes; the
  // end of one lease (a batch without writes ends at once); the COMMIT of the open batch.
  void startBatch();
  void lostBatch();
  bool batchWritten() const;
  void endUnit(ThreadState& s);
  void commitOpen(std::uint64_t batch);
  std::uint64_t currentBatch();
  // This thread's answer waits for `batch` (an earlier batch it waited for has ended).
  void note(ThreadState& s, std::uint64_t batch);
  void finishBatch(std::uint64_t batch, int outcome);
  // Takes the writer's turn and commits `batch` unless it has ended meanwhile.
  void commitBatch(std::uint64_t batch);
  // The outcome of what this thread waited for (0, or how it was lost), cleared.
  int settle(ThreadState& s);
  void forget();  // drops this thread's state when it holds and awaits nothing

  std::unique_ptr<SqliteConnection> writer_;
  // The writer's turns, served in the order they were asked for.
  std::mutex turnMutex_;
  std::condition_variable turn_;
  std::uint64_t nextTurn_ = 0;
  std::uint64_t serving_ = 0;
  // Only with the writer: whether its batch transaction is open, and the changes counted then.
  bool open_ = false;
  bool dirty_ = false;  // exec() ran in the batch: schema changes count no rows
  long long openedChanges_ = 0;
  // Batches: `current_` collects writes now; every batch up to `finished_` is committed or lost.
  std::mutex batchMutex_;
  std::condition_variable batchDone_;
  std::uint64_t current_ = 1;
  std::uint64_t finished_ = 0;
  bool committing_ = false;                        // a thread has taken on committing `current_`
  std::unordered_map<std::uint64_t, int> failed_;  // lost batches and how (see kLost*)
  std::vector<std::unique_ptr<SqliteConnection>> readers_;
  std::vector<SqliteConnection*> idleReaders_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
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

// The SQL text a PostgreSQL server takes for `sql`: `?N` becomes `$N` and a bare `?` the number
// after the largest so far (as SQLite numbers them); quoted text is left alone. `count` receives
// the number of parameters.
std::string postgresPlaceholders(std::string_view sql, int& count);

}  // namespace vodozor::service
