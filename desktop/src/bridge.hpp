// The native bridge the page reaches as window.vodozor: the script injected before the page's own
// scripts, and the dispatch of its calls to the shell's few operations.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "session_backup.hpp"

namespace vodozor::desktop {

// Name of the script message handler the bridge posts to.
inline constexpr const char* kBridgeHandlerName = "vodozor";

struct BridgeConfig {
  std::string accountServiceBaseUrl;
  std::string publicSiteBaseUrl;
};

// JavaScript defining a frozen window.vodozor = {platform, config, invoke(op, args)}; invoke
// returns a Promise settled by the shell's reply.
std::string bridgeScript(const BridgeConfig& config);

struct BridgeOutcome {
  bool ok = false;
  nlohmann::json value;  // when ok
  std::string error;     // when not ok

  static BridgeOutcome success(nlohmann::json v) { return {true, std::move(v), {}}; }
  static BridgeOutcome failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// Hands a URL to the system's handler; calls `done` with "" on success or the failure text.
using Opener = std::function<void(const std::string& url, std::function<void(std::string)> done)>;

struct BridgeServices {
  Opener open;
  const SessionBackupStore* sessionBackup = nullptr;
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  std::function<void(const std::string& path)> booted;
  // Opens the system print dialog for the page once the call has been answered.
  std::function<void()> print;
  // Shows the folder holding a file this window saved in the system's file manager; calls `done`
  // with "" on success or the failure text (also for a path the window did not save).
  std::function<void(const std::string& path, std::function<void(std::string)> done)> openFolder;
};

// Runs one call posted by the page (the JSON text {"op": ..., "args": {...}}) and answers through
// `reply`, at once or later (the opener is asynchronous). Never throws; any problem is a failure.
void dispatchBridgeCall(const BridgeServices& services, std::string_view message,
                        std::function<void(BridgeOutcome)> reply);

}  // namespace vodozor::desktop
