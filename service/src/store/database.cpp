// What both backends share: statements over a backend's cursor, leases, transactions, request
// scopes, and the choice of backend from the database setting.
#include "database.hpp"

#include "postgres_database.hpp"
#include "sqlite_database.hpp"

namespace vodozor::service {

Statement& Statement::bindAll(const std::vector<SqlValue>& values) {
  // Parameters are numbered from 1, so values[0] is bound to index 1.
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
  // Read before run(), which steps past this row.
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

// The source loses its db_, so one acquire is matched by one release.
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
  // The prefix has 7 characters and a file name must follow: "sqlite:a.db" opens a.db.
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
  // Runs even when durable() throws, undoing the constructor's defer(true).
  db_.defer(false);
}

// The lease is taken before BEGIN and, being a member, released after the destructor's rollback,
// so both run on the same connection. It is also released when BEGIN throws.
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
  // Set first, so that a commit that throws is not followed by a second ending from the
  // destructor; the backends clear up after a failed commit themselves.
  done_ = true;
  db_.commitTransaction();
}

}  // namespace vodozor::service
