#include "rate_limiter.hpp"

namespace vodozor::service {

long long RateLimiter::hit(const std::string& key, int limit, std::chrono::seconds window,
                           Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() > 100000) {
    std::erase_if(entries_, [&](const auto& e) { return now - e.second.start >= window; });
  }
  auto& entry = entries_[key];
  if (entry.count == 0 || now - entry.start >= window) {
    entry.start = now;
    entry.count = 0;
  }
  if (entry.count >= limit) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(entry.start + window - now);
    return std::max<long long>(1, left.count());
  }
  ++entry.count;
  return 0;
}

void RateLimiter::forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

}  // namespace vodozor::service
