/*
 * Takes parsed settings through help or version output, configuration, display connection and the
 * window, stopping at the first step that fails. A single error string is shared by these steps:
 * it starts with the parser's message and is handed to each later step to fill. Configuration is
 * built on a separate thread that is joined at once, so the steps still run strictly one after
 * another.
 */
#include "application.hpp"

#include <pthread.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "identity.hpp"
#include "shell.hpp"

namespace vodozor::desktop {

namespace {

// Runs `work` on a thread with an 8 MiB stack and waits for it. False when that thread cannot be
// created.
bool runOnLargeStack(std::function<void()> work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  const bool sized = pthread_attr_setstacksize(&attr, std::size_t{8} * 1024 * 1024) == 0;
  pthread_t thread;
  // The thread is created only if the stack size was accepted. It receives a pointer to this
  // function's own parameter, which the join below keeps alive until the work is done.
  const bool started = sized && pthread_create(
                                    &thread, &attr,
                                    [](void* data) -> void* {
                                      (*static_cast<std::function<void()>*>(data))();
                                      return nullptr;
                                    },
                                    &work) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace

// An unset variable gives no value, while one set to nothing gives an empty string. The text is
// copied, so the result does not depend on the environment's storage.
std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int runApplication(const SettingsResult& parsed, Platform& platform) {
  if (parsed.settings.showHelp && parsed.error.empty()) {
    std::cout << usageText();
    return 0;
  }
  if (parsed.settings.showVersion && parsed.error.empty()) {
    std::cout << kProductName << " " << kVersion << "\n";
    return 0;
  }

  std::optional<Configuration> config;
  std::string error = parsed.error;
  const bool ran = runOnLargeStack([&] {
    // A parse error skips the build and leaves the configuration empty, so it is reported by the
    // same check as a failed build.
    if (error.empty()) config = buildConfiguration(parsed.settings, platform.folders(), error);
  });
  if (!ran) {
    std::cerr << "unable to create thread with 8MiB stack\n";
    return kStartFailure;
  }
  if (!config) {
    std::cerr << "vodozor: building the application configuration failed: " << error << "\n";
    return kStartFailure;
  }

  // std::endl flushes the line before the event loop takes over.
  std::cout << "vodozor: account service " << config->bridge.accountServiceBaseUrl << std::endl;
  if (!platform.connect(error)) {
    std::cerr << "vodozor: no display available: " << error << "\n";
    return 1;
  }
  if (!runShell(*config, platform, error)) {
    std::cerr << "vodozor: running the application failed: " << error << "\n";
    return kStartFailure;
  }
  return 0;
}

}  // namespace vodozor::desktop
