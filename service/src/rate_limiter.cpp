#include "rate_limiter.hpp"

#include <algorithm>

#include "security.hpp"

namespace vodozor::service {

namespace {

long long secondsLeft(RateLimiter::Clock::time_point until, RateLimiter::Clock::time_point now) {
  return std::max<long long>(1,
                             std::chrono::duration_cast<std::chrono::seconds>(until - now).count());
}

}  // namespace

std::string RateLimiter::keyOf(const std::string& key) { return digest(key).substr(0, 32); }

bool RateLimiter::makeRoom(std::chrono::seconds window, Clock::time_point now) {
  if (entries_.size() < maxKeys_) return true;
  // Sweeping is linear: at most once a second, however many requests arrive.
  if (now >= nextSweep_) {
    std::erase_if(entries_, [&](const auto& e) { return now - e.second.start >= window; });
    nextSweep_ = now + std::chrono::seconds(1);
  }
  return entries_.size() < maxKeys_;
}

long long RateLimiter::hit(const std::string& key, int limit, std::chrono::seconds window,
                           Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto id = keyOf(key);
  auto it = entries_.find(id);
  if (it == entries_.end()) {
    // Full of live counters: refuse rather than forget anyone's count.
    if (!makeRoom(window, now)) return window.count();
    it = entries_.emplace(id, Entry{now, 0}).first;
  }
  auto& entry = it->second;
  if (entry.count == 0 || now - entry.start >= window) {
    entry.start = now;
    entry.count = 0;
  }
  if (entry.count >= limit) return secondsLeft(entry.start + window, now);
  ++entry.count;
  return 0;
}

long long RateLimiter::blocked(const std::string& key, int limit, std::chrono::seconds window,
                               Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(keyOf(key));
  if (it == entries_.end() || now - it->second.start >= window || it->second.count < limit) {
    return 0;
  }
  return secondsLeft(it->second.start + window, now);
}

void RateLimiter::forget(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(keyOf(key));
}

std::size_t RateLimiter::size() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace vodozor::service
