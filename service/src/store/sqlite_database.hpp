// The SQLite backend of the account store: one writing connection whose writes of several
// requests are committed together (group commit), and read-only connections beside it. Only
// the store and its tests include this; the routes see database.hpp.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "database.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vodozor::service {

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

}  // namespace vodozor::service
