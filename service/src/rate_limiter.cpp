#include "rate_limiter.hpp"

#include <algorithm>

#include "security.hpp"

namespace vodozor::service {

namespace {

std::int64_t millis(RateLimiter::Clock::time_point tp) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count();
}

long long secondsLeft(std::int64_t untilMillis, std::int64_t nowMillis) {
  return std::max<long long>(1, (untilMillis - nowMillis) / 1000);
}

// One attempt on a counter that exists: a window that ended starts again at `now`. Every
// assignment reads the row as it was, and the row is locked while it changes, so instances
// counting at once never lose a count.
constexpr const char* kCount =
    "UPDATE rate_limits SET window_start = CASE WHEN window_start <= ?2 THEN ?1 ELSE "
    "window_start END, count = CASE WHEN window_start <= ?2 THEN 1 ELSE count + 1 END WHERE key = "
    "?3 RETURNING window_start, count";
// A new counter, unless the table is full.
constexpr const char* kCreate =
    "INSERT INTO rate_limits (key, window_start, count) SELECT CAST(?1 AS TEXT), "
    "CAST(?2 AS BIGINT), 1 WHERE (SELECT COUNT(*) "
    "FROM rate_limits) < ?3 ON CONFLICT(key) DO UPDATE SET count = rate_limits.count + 1 "
    "RETURNING window_start, count";

constexpr const char* kEvict =
    "DELETE FROM rate_limits WHERE key IN (SELECT key FROM rate_limits ORDER BY window_start, "
    "key LIMIT ?)";

}  // namespace

std::string RateLimiter::keyOf(const std::string& key) { return digest(key).substr(0, 32); }

void RateLimiter::sweep(std::int64_t cutoff, Clock::time_point now) {
  {
    // Sweeping is linear: at most once a second, however many requests arrive.
    std::lock_guard lock(sweepMutex_);
    if (now < nextSweep_) return;
    nextSweep_ = now + std::chrono::seconds(1);
  }
  db_.prepare("DELETE FROM rate_limits WHERE window_start <= ?").bind(1, cutoff).run();
}

long long RateLimiter::hit(const std::string& key, int limit, std::chrono::seconds window,
                           Clock::time_point now) {
  const auto id = keyOf(key);
  const auto nowMillis = millis(now);
  const auto windowMillis = std::chrono::duration_cast<std::chrono::milliseconds>(window).count();
  const auto cutoff = nowMillis - windowMillis;
  auto lease = db_.lock();
  std::optional<std::pair<std::int64_t, std::int64_t>> counted;
  auto attempt = [&](const char* sql, const std::vector<SqlValue>& values) {
    auto st = db_.prepare(sql);
    st.bindAll(values);
    if (st.step()) counted.emplace(st.integer(0), st.integer(1));
    st.run();
  };
  const std::vector<SqlValue> create = {id, nowMillis, static_cast<std::int64_t>(maxKeys_)};
  attempt(kCount, {nowMillis, cutoff, id});
  if (!counted) attempt(kCreate, create);
  if (!counted) {
    sweep(cutoff, now);
    attempt(kCreate, create);
  }
  if (!counted) {
    // Full of live counters: the oldest make room (a hundredth of the table at a time), so a
    // flood of new keys never turns every new caller away.
    db_.prepare(kEvict)
        .bind(1, static_cast<std::int64_t>(std::max<std::size_t>(1, maxKeys_ / 100)))
        .run();
    attempt(kCreate, create);
    if (!counted) return window.count();
  }
  if (counted->second <= limit) return 0;
  return secondsLeft(counted->first + windowMillis, nowMillis);
}

long long RateLimiter::blocked(const std::string& key, int limit, std::chrono::seconds window,
                               Clock::time_point now) {
  const auto nowMillis = millis(now);
  const auto windowMillis = std::chrono::duration_cast<std::chrono::milliseconds>(window).count();
  auto lease = db_.read();
  auto st = db_.prepare("SELECT window_start, count FROM rate_limits WHERE key = ?");
  st.bind(1, keyOf(key));
  if (!st.step() || st.integer(0) <= nowMillis - windowMillis || st.integer(1) < limit) return 0;
  return secondsLeft(st.integer(0) + windowMillis, nowMillis);
}

void RateLimiter::forget(const std::string& key) {
  auto lease = db_.lock();
  db_.prepare("DELETE FROM rate_limits WHERE key = ?").bind(1, keyOf(key)).run();
}

std::size_t RateLimiter::size() {
  auto lease = db_.read();
  auto st = db_.prepare("SELECT COUNT(*) FROM rate_limits");
  st.step();
  return static_cast<std::size_t>(st.integer(0));
}

}  // namespace vodozor::service
