// Fixed-window attempt counters keyed by what is limited (an account, an address, both), kept in
// the database so that every instance of the service on it counts together and a restart
// forgets nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "store/database.hpp"

namespace vodozor::service {

class RateLimiter {
 public:
  using Clock = std::chrono::system_clock;
  // At most `maxKeys` counters are kept; past that, the counters whose windows started first
  // are dropped to make room.
  explicit RateLimiter(Database& db, std::size_t maxKeys = 100000) : db_(db), maxKeys_(maxKeys) {}
  // Counts one attempt; returns 0 when allowed, else the seconds to wait.
  long long hit(const std::string& key, int limit, std::chrono::seconds window,
                Clock::time_point now);
  // The seconds to wait when `key` has already reached `limit`, else 0; counts nothing.
  long long blocked(const std::string& key, int limit, std::chrono::seconds window,
                    Clock::time_point now);
  void forget(const std::string& key);
  std::size_t size();

 private:
  // Whatever text a caller sends, a counter is keyed by its fixed-size digest.
  static std::string keyOf(const std::string& key);
  // Drops the counters whose window ended, at most once a second.
  void sweep(std::int64_t cutoff, Clock::time_point now);

  Database& db_;
  std::size_t maxKeys_;
  std::mutex sweepMutex_;
  Clock::time_point nextSweep_{};
};

}  // namespace vodozor::service
