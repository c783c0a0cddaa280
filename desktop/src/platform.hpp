// Everything the shell needs from the windowing system and the OS, behind one interface: one
// implementation per platform (GTK + WebKitGTK here).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "asset_service.hpp"
#include "bridge.hpp"

namespace vodozor::desktop {

struct WindowProperties {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
  std::string startUrl;
};

// What the window asks of the shell. All are called on the main thread.
struct WindowHooks {
  // Answers a request of the private scheme on the app's host (the URL path, still encoded).
  std::function<std::optional<AssetResponse>(std::string_view path)> serveAsset;
  std::string bridgeScript;  // injected into the top frame before the page's scripts
  std::function<void(std::string_view message, std::function<void(BridgeOutcome)> reply)>
      bridgeCall;
  // Whether a frame may navigate to `url`; may hand the URL elsewhere before refusing.
  std::function<bool(const std::string& url, bool userGesture)> allowNavigation;
  // Where to save a download the page started (empty: cancel it), and how it ended.
  std::function<std::filesystem::path(const std::string& suggestedName)> downloadDestination;
  std::function<void(const std::filesystem::path& path, const std::string& error)> downloadFinished;
};

struct PlatformFolders {
  std::filesystem::path data;       // the user's data folder for this application
  std::filesystem::path cache;      // the user's cache folder for this application
  std::filesystem::path downloads;  // the user's download folder
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Usable before connect(): the per-user folders of this application.
  virtual PlatformFolders folders() const = 0;
  // Connects to the display; false with `error` when there is none.
  virtual bool connect(std::string& error) = 0;
  // Creates the window with its web view and starts loading the start URL.
  virtual bool createWindow(const WindowProperties& window, WindowHooks hooks,
                            std::string& error) = 0;
  // Runs the event loop until the window closes or quit() is called.
  virtual void run() = 0;
  virtual void quit() = 0;

  // Hands a URL to the system's default handler for its scheme, asynchronously.
  virtual void openWithSystem(const std::string& url, std::function<void(std::string)> done) = 0;
  // Runs a script in the page (fire and forget).
  virtual void evaluateScript(const std::string& script) = 0;
  // Runs an async function body in the page and hands back its result as JSON (or an error).
  virtual void callAsyncScript(const std::string& body,
                               std::function<void(std::string json, std::string error)> done) = 0;

  // Opens the system print dialog for the page shown in the window.
  virtual void printPage() = 0;

  virtual void requestWindowSize(int width, int height) = 0;
  virtual std::pair<int, int> windowSize() const = 0;
  virtual void runLater(int milliseconds, std::function<void()> task) = 0;
  // Calls `handler` on the main thread when the process is asked to stop (SIGTERM, SIGINT).
  virtual void onTerminate(std::function<void()> handler) = 0;
};

std::unique_ptr<Platform> makePlatform();

}  // namespace vodozor::desktop
