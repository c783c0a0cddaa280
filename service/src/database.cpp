#include "database.hpp"

#include <sqlite3.h>

#include <array>
#include <iostream>

#include "postgres_database.hpp"
#include "security.hpp"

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

// Each entry moves the schema one version up; entries are never edited once released. The
// PostgreSQL list in postgres_database.cpp has the same versions.
constexpr std::array kMigrations = {
    R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  language TEXT NOT NULL DEFAULT 'en',
  is_email_verified INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  is_superuser INTEGER NOT NULL DEFAULT 0,
  accepted_responsibility INTEGER NOT NULL DEFAULT 0,
  avatar_key TEXT,
  last_login TEXT,
  date_joined TEXT NOT NULL
);
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  expires_at INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE codes (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  new_email TEXT,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX codes_user ON codes(user_id, purpose);
CREATE TABLE diver_profiles (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  data TEXT NOT NULL
);
CREATE TABLE tank_folders (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL
);
CREATE INDEX tank_folders_user ON tank_folders(user_id);
CREATE TABLE saved_tanks (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  folder_id INTEGER REFERENCES tank_folders(id) ON DELETE SET NULL,
  data TEXT NOT NULL
);
CREATE INDEX saved_tanks_user ON saved_tanks(user_id);
CREATE TABLE plan_folders (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL
);
CREATE INDEX plan_folders_user ON plan_folders(user_id);
CREATE TABLE plans (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  folder_id INTEGER REFERENCES plan_folders(id) ON DELETE SET NULL,
  name TEXT NOT NULL,
  circuit_type TEXT,
  max_depth REAL,
  bottom_time REAL,
  total_runtime REAL,
  document TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX plans_user ON plans(user_id);
CREATE TABLE shared_plans (
  token TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  document TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE email_logs (
  id INTEGER PRIMARY KEY,
  user_id INTEGER REFERENCES users(id) ON DELETE CASCADE,
  email_type TEXT NOT NULL,
  status TEXT NOT NULL,
  subject TEXT NOT NULL,
  recipient_email TEXT NOT NULL,
  message_id TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE email_events (
  id INTEGER PRIMARY KEY,
  email_id INTEGER NOT NULL REFERENCES email_logs(id) ON DELETE CASCADE,
  event_type TEXT NOT NULL,
  timestamp TEXT NOT NULL,
  reason TEXT
);
CREATE INDEX email_events_email ON email_events(email_id);
CREATE TABLE contact_messages (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL,
  subject TEXT NOT NULL,
  message TEXT NOT NULL,
  platform TEXT,
  created_at TEXT NOT NULL
);
)sql",
    R"sql(
CREATE TABLE code_failures (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  window_start INTEGER NOT NULL,
  count INTEGER NOT NULL
);
ALTER TABLE sessions ADD COLUMN signed_in_at INTEGER;
)sql",
    R"sql(
CREATE TABLE rate_limits (
  key TEXT PRIMARY KEY,
  window_start INTEGER NOT NULL,
  count INTEGER NOT NULL
);
CREATE INDEX rate_limits_window ON rate_limits(window_start);
)sql",
    // How many records of each kind an account holds, kept by triggers: a quota check reads one
    // row instead of counting the account's records.
    R"sql(
CREATE TABLE owned_counts (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (user_id, kind)
);
INSERT INTO owned_counts (user_id, kind, count) SELECT user_id, 'plans', COUNT(*) FROM plans GROUP BY user_id;
CREATE TRIGGER plans_counted AFTER INSERT ON plans BEGIN
  INSERT INTO owned_counts (user_id, kind, count) VALUES (NEW.user_id, 'plans', 1)
    ON CONFLICT (user_id, kind) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER plans_uncounted AFTER DELETE ON plans BEGIN
  UPDATE owned_counts SET count = count - 1 WHERE user_id = OLD.user_id AND kind = 'plans';
END;
INSERT INTO owned_counts (user_id, kind, count) SELECT user_id, 'saved_tanks', COUNT(*) FROM saved_tanks GROUP BY user_id;
CREATE TRIGGER saved_tanks_counted AFTER INSERT ON saved_tanks BEGIN
  INSERT INTO owned_counts (user_id, kind, count) VALUES (NEW.user_id, 'saved_tanks', 1)
    ON CONFLICT (user_id, kind) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER saved_tanks_uncounted AFTER DELETE ON saved_tanks BEGIN
  UPDATE owned_counts SET count = count - 1 WHERE user_id = OLD.user_id AND kind = 'saved_tanks';
END;
INSERT INTO owned_counts (user_id, kind, count) SELECT user_id, 'plan_folders', COUNT(*) FROM plan_folders GROUP BY user_id;
CREATE TRIGGER plan_folders_counted AFTER INSERT ON plan_folders BEGIN
  INSERT INTO owned_counts (user_id, kind, count) VALUES (NEW.user_id, 'plan_folders', 1)
    ON CONFLICT (user_id, kind) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER plan_folders_uncounted AFTER DELETE ON plan_folders BEGIN
  UPDATE owned_counts SET count = count - 1 WHERE user_id = OLD.user_id AND kind = 'plan_folders';
END;
INSERT INTO owned_counts (user_id, kind, count) SELECT user_id, 'tank_folders', COUNT(*) FROM tank_folders GROUP BY user_id;
CREATE TRIGGER tank_folders_counted AFTER INSERT ON tank_folders BEGIN
  INSERT INTO owned_counts (user_id, kind, count) VALUES (NEW.user_id, 'tank_folders', 1)
    ON CONFLICT (user_id, kind) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER tank_folders_uncounted AFTER DELETE ON tank_folders BEGIN
  UPDATE owned_counts SET count = count - 1 WHERE user_id = OLD.user_id AND kind = 'tank_folders';
END;
INSERT INTO owned_counts (user_id, kind, count) SELECT user_id, 'shared_plans', COUNT(*) FROM shared_plans GROUP BY user_id;
CREATE TRIGGER shared_plans_counted AFTER INSERT ON shared_plans BEGIN
  INSERT INTO owned_counts (user_id, kind, count) VALUES (NEW.user_id, 'shared_plans', 1)
    ON CONFLICT (user_id, kind) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER shared_plans_uncounted AFTER DELETE ON shared_plans BEGIN
  UPDATE owned_counts SET count = count - 1 WHERE user_id = OLD.user_id AND kind = 'shared_plans';
END;
)sql",
    // Shares get an id and a name to be listed and revoked by, and their tokens are stored as
    // SHA-256 digests (the links already given keep working: a lookup hashes the token sent).
    // Dropping the old table fires no trigger, so the kept counts stay as they are.
    R"sql(
CREATE TABLE shared_plans_hashed (
  id INTEGER PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT,
  document TEXT NOT NULL,
  created_at TEXT NOT NULL
);
INSERT INTO shared_plans_hashed (token_hash, user_id, name, document, created_at)
  SELECT sha256_hex(token), user_id,
         CASE WHEN json_valid(document) AND json_type(document, '$.name') = 'text'
              THEN json_extract(document, '$.name') END,
         document, created_at
  FROM shared_plans ORDER BY created_at, rowid;
DROP TABLE shared_plans;
ALTER TABLE shared_plans_hashed RENAME TO shared_plans;
CREATE INDEX shared_plans_user ON shared_plans(user_id);
CREATE TRIGGER shared_plans_counted AFTER INSERT ON shared_plans BEGIN
  INSERT INTO owned_counts (user_id, kind, count) VALUES (NEW.user_id, 'shared_plans', 1)
    ON CONFLICT (user_id, kind) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER shared_plans_uncounted AFTER DELETE ON shared_plans BEGIN
  UPDATE owned_counts SET count = count - 1 WHERE user_id = OLD.user_id AND kind = 'shared_plans';
END;
)sql",
    // Account pictures in the database (base64 JPEGs of three sizes), so instances need no
    // shared folder; files of earlier versions are moved in at start.
    R"sql(
CREATE TABLE avatars (
  key TEXT PRIMARY KEY,
  small TEXT NOT NULL,
  medium TEXT NOT NULL,
  large TEXT NOT NULL
);
)sql",
};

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

// ---- common ---------------------------------------------------------------------------------

Statement& Statement::bindAll(const std::vector<SqlValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
  return *this;
}

int Statement::run() {
  while (step()) {
  }
  return cursor_->changes();
}

std::int64_t Statement::returningId() {
  if (!step()) throw DatabaseError("no row returned");
  const auto id = integer(0);
  run();
  return id;
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
  if (isNull(column)) return std::nullopt;
  return integer(column);
}

Lease::Lease(Database& db, bool write) : write_(write) {
  db.acquire(write);
  db_ = &db;
}

Lease::~Lease() {
  if (db_) db_->release(write_);
}

Lease::Lease(Lease&& other) noexcept : db_(other.db_), write_(other.write_) { other.db_ = nullptr; }

Lease& Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    if (db_) db_->release(write_);
    db_ = other.db_;
    write_ = other.write_;
    other.db_ = nullptr;
  }
  return *this;
}

std::unique_ptr<Database> Database::open(const DatabaseSettings& settings) {
  const auto& url = settings.url;
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
    return openPostgres(settings);
  }
  if (url.starts_with("sqlite:") && url.size() > 7) {
    return std::make_unique<SqliteDatabase>(url.substr(7), settings.busyMillis, settings.readers);
  }
  throw DatabaseError("unknown database setting (sqlite:<file> or postgresql://...)");
}

Database::RequestScope::~RequestScope() {
  try {
    db_.durable();
  } catch (...) {
  }
  db_.defer(false);
}

Transaction::Transaction(Database& db) : db_(db), lease_(db.lock()) { db_.beginTransaction(); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.rollbackTransaction();
    } catch (...) {
    }
  }
}

void Transaction::commit() {
  done_ = true;
  db_.commitTransaction();
}

std::string postgresPlaceholders(std::string_view sql, int& count) {
  std::string out;
  out.reserve(sql.size() + 16);
  count = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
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

// ---- SQLite ---------------------------------------------------------------------------------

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
  if (current >= kMigrations.size()) return;
  for (std::size_t v = current; v < kMigrations.size(); ++v) exec(kMigrations[v]);
  exec("PRAGMA user_version=" + std::to_string(kMigrations.size()));
  tx.commit();
}

}  // namespace vodozor::service
