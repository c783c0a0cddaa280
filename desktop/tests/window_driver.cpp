// vodozor_window_driver: the real window, shell and platform of `vodozor`, with switches the
// window smoke test needs and the product never reads. They act from a platform placed around
// the real one, so the product's code paths run unchanged:
//   --exit-after-boot      quit once the interface has drawn its first screen
//   --check-min-size       with --exit-after-boot: try 799x599 and print the size kept
//   --fake-opener FILE     append URLs to FILE instead of opening them
//   --eval-after-boot FILE run FILE (an async function body) in the page after boot and print
//                          its result as JSON
// Every other argument is the product's own.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "application.hpp"
#include "identity.hpp"

namespace vodozor::desktop {
namespace {

struct Switches {
  bool exitAfterBoot = false;
  bool checkMinSize = false;
  std::optional<std::filesystem::path> fakeOpenerLog;
  std::optional<std::filesystem::path> evalAfterBoot;
};

// Takes the driver's switches out of `args`, leaving the product's; false with `error` when a
// switch lacks its value.
bool takeSwitches(std::vector<std::string>& args, Switches& s, std::string& error) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesFile = arg == "--fake-opener" || arg == "--eval-after-boot";
    if (takesFile && i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    if (arg == "--fake-opener") {
      s.fakeOpenerLog = args[++i];
    } else if (arg == "--eval-after-boot") {
      s.evalAfterBoot = args[++i];
    } else if (arg == "--exit-after-boot") {
      s.exitAfterBoot = true;
    } else if (arg == "--check-min-size") {
      s.checkMinSize = true;
    } else {
      rest.push_back(arg);
    }
  }
  args = std::move(rest);
  return true;
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool isBootedCall(std::string_view message) {
  const auto call = nlohmann::json::parse(message, nullptr, false);
  return call.is_object() && call.value("op", "") == "booted";
}

// The real platform, with the opener replaced by a log and the first boot report followed by the
// switches' actions.
class DriverPlatform final : public Platform {
 public:
  DriverPlatform(std::unique_ptr<Platform> real, Switches switches)
      : real_(std::move(real)), switches_(std::move(switches)) {}

  PlatformFolders folders() const override { return real_->folders(); }
  bool connect(std::string& error) override { return real_->connect(error); }
  bool createWindow(const WindowProperties& window, WindowHooks hooks,
                    std::string& error) override {
    hooks.bridgeCall = [this, call = std::move(hooks.bridgeCall)](
                           std::string_view message, std::function<void(BridgeOutcome)> reply) {
      const bool booted = isBootedCall(message);
      call(message, std::move(reply));
      if (booted && !booted_) {
        booted_ = true;
        afterBoot();
      }
    };
    return real_->createWindow(window, std::move(hooks), error);
  }
  void run() override { real_->run(); }
  void quit() override { real_->quit(); }
  void openWithSystem(const std::string& url, std::function<void(std::string)> done) override {
    if (!switches_.fakeOpenerLog) return real_->openWithSystem(url, std::move(done));
    std::ofstream log(*switches_.fakeOpenerLog, std::ios::app);
    log << url << "\n";
    done(log ? std::string() : "cannot write the opener log");
  }
  void evaluateScript(const std::string& script) override { real_->evaluateScript(script); }
  void callAsyncScript(const std::string& body,
                       std::function<void(std::string, std::string)> done) override {
    real_->callAsyncScript(body, std::move(done));
  }
  void printPage() override { real_->printPage(); }
  void requestWindowSize(int width, int height) override {
    real_->requestWindowSize(width, height);
  }
  std::pair<int, int> windowSize() const override { return real_->windowSize(); }
  void runLater(int milliseconds, std::function<void()> task) override {
    real_->runLater(milliseconds, std::move(task));
  }
  void onTerminate(std::function<void()> handler) override {
    real_->onTerminate(std::move(handler));
  }

 private:
  void afterBoot() {
    if (!switches_.evalAfterBoot) return afterEval();
    callAsyncScript(readText(*switches_.evalAfterBoot),
                    [this](std::string json, std::string error) {
                      if (error.empty()) {
                        std::cout << "vodozor: eval " << json << std::endl;
                      } else {
                        std::cout << "vodozor: eval failed: " << error << std::endl;
                      }
                      afterEval();
                    });
  }

  void afterEval() {
    if (!switches_.exitAfterBoot) return;
    if (!switches_.checkMinSize) return quit();
    auto [w, h] = windowSize();
    std::cout << "vodozor: window " << w << "x" << h << std::endl;
    requestWindowSize(kWindowMinWidth - 1, kWindowMinHeight - 1);
    runLater(1000, [this] {
      auto [w2, h2] = windowSize();
      std::cout << "vodozor: window after " << kWindowMinWidth - 1 << "x" << kWindowMinHeight - 1
                << " request " << w2 << "x" << h2 << std::endl;
      quit();
    });
  }

  std::unique_ptr<Platform> real_;
  Switches switches_;
  bool booted_ = false;
};

}  // namespace
}  // namespace vodozor::desktop

int main(int argc, char** argv) {
  using namespace vodozor::desktop;
  std::vector<std::string> args(argv + 1, argv + argc);
  Switches switches;
  std::string error;
  if (!takeSwitches(args, switches, error)) {
    std::cerr << "vodozor_window_driver: " << error << "\n";
    return kStartFailure;
  }
  const SettingsResult parsed = parseSettings(args, environmentVariable);
  DriverPlatform platform(makePlatform(), std::move(switches));
  return runApplication(parsed, platform);
}
