// Fixed-window attempt counters keyed by what is limited (an account, an address).
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace vodozor::service {

class RateLimiter {
 public:
  using Clock = std::chrono::system_clock;
  // Counts one attempt; returns 0 when allowed, else the seconds to wait.
  long long hit(const std::string& key, int limit, std::chrono::seconds window,
                Clock::time_point now);
  void forget(const std::string& key);

 private:
  struct Entry {
    Clock::time_point start;
    int count = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace vodozor::service
