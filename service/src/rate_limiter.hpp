// Fixed-window attempt counters keyed by what is limited (an account, an address, both).
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace vodozor::service {

class RateLimiter {
 public:
  using Clock = std::chrono::system_clock;
  // At most `maxKeys` counters are kept; past that, new keys wait until old windows end.
  explicit RateLimiter(std::size_t maxKeys = 100000) : maxKeys_(maxKeys) {}
  // Counts one attempt; returns 0 when allowed, else the seconds to wait.
  long long hit(const std::string& key, int limit, std::chrono::seconds window,
                Clock::time_point now);
  // The seconds to wait when `key` has already reached `limit`, else 0; counts nothing.
  long long blocked(const std::string& key, int limit, std::chrono::seconds window,
                    Clock::time_point now);
  void forget(const std::string& key);
  std::size_t size();

 private:
  struct Entry {
    Clock::time_point start;
    int count = 0;
  };
  // Whatever text a caller sends, a counter is keyed by its fixed-size digest.
  static std::string keyOf(const std::string& key);
  bool makeRoom(std::chrono::seconds window, Clock::time_point now);

  std::size_t maxKeys_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  Clock::time_point nextSweep_{};
};

}  // namespace vodozor::service
