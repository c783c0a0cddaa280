#include "sqlite_database.hpp"

#include <sqlite3.h>

#include <iostream>

#include "../security.hpp"
#include "migrations.hpp"

namespace vodozor::service {

// What a thread holds of one SQLite database and what its answer still waits for.
struct SqliteDatabase::ThreadState {
  int depth = 0;      // leases, nested
  bool held = false;  // the writer's turn
  int heldAt = 0;     // the depth at which the turn was taken
  SqliteConnection* reader = nullptr;
  int savepoints = 0;         // open Transactions
  int deferred = 0;           // request scopes
  std::uint64_t pending = 0;  // the batch holding this thread's writes or the writes it read
  int lost = 0;               // an earlier batch of this thread was lost (kLost*)
};

namespace {

[[noreturn]] void fail(sqlite3* db, int rc) {
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
    throw DatabaseBusy(sqlite3_errmsg(db));
  throw DatabaseError(sqlite3_errmsg(db));
}

constexpr std::size_t kKeptStatements = 256;  // per connection; SQL texts are few and fixed

// How a batch was lost.
constexpr int kLostError = 1;
constexpr int kLostBusy = 2;

[[noreturn]] void throwLost(int how) {
  if (how == kLostBusy) throw DatabaseBusy("the commit of these writes found the database held");
  throw DatabaseError("the commit of these writes failed: nothing of them was stored");
}

thread_local std::unordered_map<const void*, SqliteDatabase::ThreadState> tSqlite;

class SqliteCursor final : public Cursor {
 public:
  SqliteCursor(SqliteConnection& connection, std::string_view sql, Lease own = {})
      : own_(std::move(own)), connection_(connection), sql_(sql), stmt_(connection.take(sql_)) {}
  ~SqliteCursor() override { connection_.give(sql_, stmt_); }

  void bind(int index, const SqlValue& value) override {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      rc = sqlite3_bind_null(stmt_, index);
    } else if (auto* i = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto* d = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(stmt_, index, *d);
    } else {
      const auto& s = std::get<std::string>(value);
      rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(connection_.handle()));
  }
  bool step() override {
    if (!started_) {
      started_ = true;
      if (connection_.beforeWrite && sqlite3_stmt_readonly(stmt_) == 0) connection_.beforeWrite();
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(connection_.handle(), rc);
  }
  int changes() const override { return sqlite3_changes(connection_.handle()); }
  bool isNull(int column) const override {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
  }
  std::int64_t integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const override { return sqlite3_column_double(stmt_, column); }
  std::string text(int column) const override {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (p == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  Lease own_;  // a write lease of the statement's own, when the thread held none
  SqliteConnection& connection_;
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
  bool started_ = false;
};

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file, bool readOnly,
                                   int busyMillis) {
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open database";
    sqlite3_close(db_);
    throw DatabaseError(message);
  }
  sqlite3_busy_timeout(db_, busyMillis);
  // sha256_hex(text): the stored form of a share token, as PostgreSQL's sha256() computes it.
  sqlite3_create_function(
      db_, "sha256_hex", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
      [](sqlite3_context* context, int, sqlite3_value** values) {
        const auto* text = sqlite3_value_text(values[0]);
        if (!text) return sqlite3_result_null(context);
        const auto hash =
            shareTokenHash(std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
        sqlite3_result_text(context, hash.c_str(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
      },
      nullptr, nullptr);
}

SqliteConnection::~SqliteConnection() {
  for (const auto& [sql, stmt] : idle_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

sqlite3_stmt* SqliteConnection::take(const std::string& sql) {
  if (auto it = idle_.find(sql); it != idle_.end()) {
    auto* stmt = it->second;
    idle_.erase(it);
    return stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    fail(db_, rc);
  }
  return stmt;
}

void SqliteConnection::give(const std::string& sql, sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  // The same text in use twice at once (a nested query) leaves one copy to keep.
  if (idle_.size() >= kKeptStatements || !idle_.emplace(sql, stmt).second) sqlite3_finalize(stmt);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, int busyMillis, int readers)
    : writer_(std::make_unique<SqliteConnection>(file, false, busyMillis)) {
  run("PRAGMA journal_mode=WAL");
  // FULL: an acknowledged write survives a power cut as well as a killed process.
  run("PRAGMA synchronous=FULL");
  run("PRAGMA foreign_keys=ON");
  writer_->beforeWrite = [this] { startBatch(); };
  migrate();
  // Opened after the writer made the file WAL and current: readers see every committed write.
  for (int i = 0; i < readers; ++i) {
    readers_.push_back(std::make_unique<SqliteConnection>(file, true, busyMillis));
    idleReaders_.push_back(readers_.back().get());
  }
}

SqliteDatabase::~SqliteDatabase() = default;

void SqliteDatabase::takeWriter() {
  std::unique_lock lock(turnMutex_);
  const auto mine = nextTurn_++;
  turn_.wait(lock, [&] { return serving_ == mine; });
}

void SqliteDatabase::giveWriter() {
  {
    std::lock_guard lock(turnMutex_);
    ++serving_;
  }
  turn_.notify_all();
}

void SqliteDatabase::startBatch() {
  if (open_) {
    if (sqlite3_get_autocommit(writer_->handle()) == 0) return;
    lostBatch();
  }
  // IMMEDIATE: the file's write lock now, so another process holding it answers busy here.
  run("BEGIN IMMEDIATE");
  open_ = true;
  dirty_ = false;
  openedChanges_ = sqlite3_total_changes64(writer_->handle());
}

bool SqliteDatabase::batchWritten() const {
  return dirty_ || sqlite3_total_changes64(writer_->handle()) != openedChanges_;
}

std::uint64_t SqliteDatabase::currentBatch() {
  std::lock_guard lock(batchMutex_);
  return current_;
}

void SqliteDatabase::note(ThreadState& s, std::uint64_t batch) {
  if (s.pending != 0 && s.pending != batch) {
    // An earlier batch of this thread has ended (the current one moves on only then).
    std::lock_guard lock(batchMutex_);
    if (auto it = failed_.find(s.pending); it != failed_.end() && s.lost == 0) s.lost = it->second;
  }
  s.pending = batch;
}

void SqliteDatabase::finishBatch(std::uint64_t batch, int outcome) {
  {
    std::lock_guard lock(batchMutex_);
    finished_ = batch;
    current_ = batch + 1;
    if (outcome != 0) {
      failed_[batch] = outcome;
      // Waiters of lost batches learn it within moments; old entries need not be kept.
      if (failed_.size() > 1024)
        std::erase_if(failed_, [&](const auto& f) { return f.first + 1024 < batch; });
    }
  }
  batchDone_.notify_all();
}

void SqliteDatabase::commitOpen(std::uint64_t batch) {
  int outcome = 0;
  if (open_) {
    try {
      run("COMMIT");
    } catch (const DatabaseBusy&) {
      outcome = kLostBusy;
    } catch (...) {
      outcome = kLostError;
    }
    if (outcome != 0 && sqlite3_get_autocommit(writer_->handle()) == 0) {
      try {
        run("ROLLBACK");
      } catch (...) {
      }
    }
    open_ = false;
  } else {
    outcome = kLostError;  // writes were noted but their transaction is gone
  }
  finishBatch(batch, outcome);
}

void SqliteDatabase::lostBatch() {
  // An error (a full disk, an I/O error) rolled the whole batch back: every request whose
  // writes were in it, this one included, fails.
  const auto batch = currentBatch();
  open_ = false;
  finishBatch(batch, kLostError);
  note(tSqlite[this], batch);
}

void SqliteDatabase::endUnit(ThreadState& s) {
  if (!open_) return;
  const auto batch = currentBatch();
  if (sqlite3_get_autocommit(writer_->handle()) != 0) {
    lostBatch();
    return;
  }
  if (batchWritten()) {
    // This unit wrote, or could read what others wrote: its answer waits for the batch.
    note(s, batch);
    return;
  }
  // Nothing written: the transaction ends now (no sync), so the file's lock is not kept idle.
  try {
    run("COMMIT");
  } catch (...) {
    try {
      run("ROLLBACK");
    } catch (...) {
    }
  }
  open_ = sqlite3_get_autocommit(writer_->handle()) == 0;
}

int SqliteDatabase::settle(ThreadState& s) {
  int lost = s.lost;
  if (s.pending != 0) {
    std::lock_guard lock(batchMutex_);
    if (auto it = failed_.find(s.pending); it != failed_.end() && lost == 0) lost = it->second;
  }
  s.pending = 0;
  s.lost = 0;
  return lost;
}

void SqliteDatabase::forget() {
  auto it = tSqlite.find(this);
  if (it == tSqlite.end()) return;
  const auto& s = it->second;
  if (s.depth == 0 && !s.held && s.reader == nullptr && s.pending == 0 && s.lost == 0 &&
      s.deferred == 0) {
    tSqlite.erase(it);
  }
}

void SqliteDatabase::commitBatch(std::uint64_t batch) {
  // Behind the leases already waiting: their writes join this commit.
  takeWriter();
  bool due = false;
  {
    std::lock_guard lock(batchMutex_);
    due = finished_ < batch;
  }
  if (due) commitOpen(batch);
  giveWriter();
}

void SqliteDatabase::durable() {
  auto it = tSqlite.find(this);
  if (it == tSqlite.end()) return;
  auto& s = it->second;
  if (s.held) {
    // In the middle of a write lease: the batch so far is committed now and a new one begins.
    if (s.savepoints > 0) throw DatabaseError("durable() inside a transaction");
    const auto batch = currentBatch();
    if (open_ && batchWritten()) note(s, batch);
    if (s.pending == batch) commitOpen(batch);
    if (const int lost = settle(s)) throwLost(lost);
    return;
  }
  if (const auto batch = s.pending; batch != 0) {
    std::unique_lock lock(batchMutex_);
    while (finished_ < batch) {
      if (committing_) {
        batchDone_.wait(lock);
        continue;
      }
      // The first waiter commits for all.
      committing_ = true;
      lock.unlock();
      commitBatch(batch);
      lock.lock();
      committing_ = false;
      batchDone_.notify_all();
    }
  }
  const int lost = settle(s);
  forget();
  if (lost != 0) throwLost(lost);
}

void SqliteDatabase::defer(bool on) {
  tSqlite[this].deferred += on ? 1 : -1;
  forget();
}

void SqliteDatabase::acquire(bool write) {
  auto& s = tSqlite[this];
  try {
    if (!s.held && (write || (s.depth == 0 && readers_.empty()))) {
      takeWriter();
      s.held = true;
      s.heldAt = s.depth;
    } else if (s.depth == 0 && !s.held) {
      // A read after this request's own writes sees them: they are made durable first.
      if (s.pending != 0 || s.lost != 0) durable();
      std::unique_lock lock(readersMutex_);
      readerFree_.wait(lock, [&] { return !idleReaders_.empty(); });
      tSqlite[this].reader = idleReaders_.back();
      idleReaders_.pop_back();
    }
  } catch (...) {
    forget();
    throw;
  }
  ++tSqlite[this].depth;
}

void SqliteDatabase::release(bool) {
  auto it = tSqlite.find(this);
  if (it == tSqlite.end()) return;
  auto& s = it->second;
  --s.depth;
  if (s.held && s.depth == s.heldAt) {
    endUnit(s);
    if (s.deferred == 0 && s.pending != 0) {
      // No request waits for these writes later: they are committed before the lease ends.
      if (s.pending == currentBatch()) commitOpen(s.pending);
      if (const int lost = settle(s)) {
        std::cerr << "database: writes outside a request were lost at their commit (" << lost
                  << ")\n";
      }
    }
    s.held = false;
    giveWriter();
  }
  if (s.depth > 0) return;
  if (s.reader) {
    {
      std::lock_guard lock(readersMutex_);
      idleReaders_.push_back(s.reader);
    }
    readerFree_.notify_one();
    s.reader = nullptr;
  }
  forget();
}

void SqliteDatabase::beginTransaction() {
  startBatch();
  run("SAVEPOINT unit");
  ++tSqlite[this].savepoints;
}

void SqliteDatabase::commitTransaction() {
  auto& s = tSqlite[this];
  --s.savepoints;
  try {
    run("RELEASE unit");
  } catch (...) {
    try {
      run("ROLLBACK TO unit");
      run("RELEASE unit");
    } catch (...) {
    }
    throw;
  }
  // Outside a request the transaction is durable when commit() returns.
  if (s.deferred == 0 && s.savepoints == 0) durable();
}

void SqliteDatabase::rollbackTransaction() {
  --tSqlite[this].savepoints;
  run("ROLLBACK TO unit");
  run("RELEASE unit");
}

Statement SqliteDatabase::prepare(std::string_view sql) {
  auto it = tSqlite.find(this);
  if (it != tSqlite.end() && !it->second.held && it->second.reader) {
    return Statement(std::make_unique<SqliteCursor>(*it->second.reader, sql));
  }
  // Statements on the writer run inside a write lease (the statement's own without one).
  Lease own;
  if (it == tSqlite.end() || !it->second.held) own = lock();
  return Statement(std::make_unique<SqliteCursor>(*writer_, sql, std::move(own)));
}

void SqliteDatabase::exec(std::string_view sql) {
  Lease own;
  if (auto it = tSqlite.find(this); it == tSqlite.end() || !it->second.held) own = lock();
  startBatch();
  dirty_ = true;  // schema changes are not counted as changed rows
  run(sql);
}

void SqliteDatabase::run(std::string_view sql) {
  char* error = nullptr;
  const int rc =
      sqlite3_exec(writer_->handle(), std::string(sql).c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : "sqlite error";
    sqlite3_free(error);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) throw DatabaseBusy(message);
    throw DatabaseError(message);
  }
}

void SqliteDatabase::migrate() {
  // Read and moved up inside one write transaction: two processes starting together migrate
  // once.
  Transaction tx(*this);
  std::size_t current = 0;
  {
    SqliteCursor version(*writer_, "PRAGMA user_version");
    version.step();
    current = static_cast<std::size_t>(version.integer(0));
  }
  refuseNewerSchema(current);
  const auto steps = migrations();
  if (current == steps.size()) return;
  for (std::size_t v = current; v < steps.size(); ++v) {
    if (!steps[v].sqlite.empty()) exec(steps[v].sqlite);
  }
  exec("PRAGMA user_version=" + std::to_string(steps.size()));
  tx.commit();
}

}  // namespace vodozor::service
