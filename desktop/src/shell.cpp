/*
 * Builds the shell's configuration and connects the window to the rest of the program. Building
 * checks the start page, then settles which account service the page will talk to, starting the
 * embedded one when no URL was given. Running creates a session whose members back the window's
 * hooks: asset requests, bridge calls, navigation and downloads all go through it. The session
 * must therefore stay in place until the event loop ends, and the configuration must outlive the
 * session, which refers to it.
 */
#include "shell.hpp"

#include <iostream>
#include <set>
#include <utility>

#include "asset_service.hpp"
#include "download_name.hpp"
#include "identity.hpp"
#include "open_scope.hpp"
#include "session_backup.hpp"

#ifdef VODOZOR_WITH_SERVICE
#include "vodozor/service/server.hpp"
#endif

namespace vodozor::desktop {

namespace {

// Starts the embedded account service and returns its API base URL.
std::optional<std::string> startEmbeddedService(const PlatformFolders& folders,
                                                std::shared_ptr<void>& handle, std::string& error) {
#ifdef VODOZOR_WITH_SERVICE
  service::ServerOptions options;
  options.host = "127.0.0.1";
  // Port 0 lets the system pick a free port; the real number is read back from the running server
  // for the URL.
  options.port = 0;
  options.dataDir = folders.data;
  options.allowedOrigins = {kOrigin};
  std::string startError;
  std::unique_ptr<service::Server> server = service::Server::start(options, startError);
  if (!server) {
    error = "the account service did not start: " + startError;
    return std::nullopt;
  }
  // The port has to be read before the next line moves the server out of `server`.
  const std::string url = "http://127.0.0.1:" + std::to_string(server->port()) + "/api";
  // The shared pointer is made with the concrete server type first, so the type-erased handle
  // still destroys it as a server. The service lives as long as a copy of that handle does.
  handle = std::shared_ptr<service::Server>(std::move(server));
  return url;
#else
  (void)folders;
  (void)handle;
  (void)error;
  std::cerr << "vodozor: this build has no embedded account service; use --service-url\n";
  // An empty string, unlike nothing, is no failure: the configuration is still built, with an
  // empty service URL, and the window can open.
  return std::string();
#endif
}

// State shared by the window's callbacks for as long as the event loop runs.
struct Session {
  // Both are references to the caller's objects, which must outlive the session.
  Configuration& config;
  Platform& platform;
  AssetTable assets = embeddedAssets();
  SessionBackupStore backup;
  BridgeServices services;
  // The files this window saved: the only ones whose folder the page may have shown.
  std::set<std::filesystem::path> saved;

  // The services keep a pointer to `backup` and lambdas that capture `this`, so a copied or moved
  // session would leave them pointing at the old object.
  Session(Configuration& c, Platform& p)
      : config(c), platform(p), backup(c.folders.data / "session-backup.json") {
    services.sessionBackup = &backup;
    services.open = [this](const std::string& url, std::function<void(std::string)> done) {
      openOutside(url, std::move(done));
    };
    services.booted = [this](const std::string& path) { onBooted(path); };
    // The print dialog runs its own loop: start it after the page has had its answer.
    services.print = [this] { platform.runLater(0, [this] { platform.printPage(); }); };
    services.openFolder = [this](const std::string& path, std::function<void(std::string)> done) {
      openFolderOf(path, std::move(done));
    };
  }

  // The folder of a saved file, handed to the system's handler for file: URIs (the file manager);
  // never a command line built from the path.
  void openFolderOf(const std::string& path, std::function<void(std::string)> done) {
    // The path must equal a saved one as spelled, since nothing is normalised: "/d/x/../a.txt"
    // does not match "/d/a.txt". A refusal answers through `done` straight away, without reaching
    // the platform.
    const std::filesystem::path file(path);
    if (!saved.contains(file)) return done("not a file this window saved: " + path);
    openOutside(fileUri(file.parent_path()), std::move(done));
  }

  void openOutside(const std::string& url, std::function<void(std::string)> done) {
    platform.openWithSystem(url, std::move(done));
  }

  // The interface reports each start of its boot; the line tells watchers the window is up.
  void onBooted(const std::string& path) { std::cout << "vodozor: booted " << path << std::endl; }

  // Chooses where a download goes, creating the folder if needed. An empty path means there is no
  // destination.
  std::filesystem::path downloadDestination(const std::string& suggested) {
    const std::filesystem::path dir = config.folders.downloads;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::cerr << "vodozor: cannot create the download folder " << dir << ": " << ec.message()
                << "\n";
      return {};
    }
    // The suggested name is sanitised before it is joined to the folder. The check looks at the
    // link itself and not its target, so a dangling symbolic link also counts as a taken name.
    return uniqueDownloadPath(
        dir, sanitiseDownloadName(suggested), [](const std::filesystem::path& p) {
          std::error_code e;
          return std::filesystem::exists(std::filesystem::symlink_status(p, e));
        });
  }

  // An empty `error` means success. The page hears of both outcomes through the same event, with
  // an "error" key only on failure.
  void downloadFinished(const std::filesystem::path& path, const std::string& error) {
    nlohmann::json detail{{"path", path.string()}};
    if (!error.empty()) {
      detail["error"] = error;
      std::cerr << "vodozor: download to " << path << " failed: " << error << "\n";
    } else {
      // Recorded before the event goes out, so a page that reacts by asking for the folder finds
      // the path already listed. Failed downloads are not added.
      saved.insert(path);
      std::cout << "vodozor: saved " << path.string() << std::endl;
    }
    platform.evaluateScript("window.dispatchEvent(new CustomEvent(\"vodozor-download\", {detail: " +
                            detail.dump(-1, ' ', true) + "}));");
  }
};

}  // namespace

std::optional<Configuration> buildConfiguration(const Settings& settings,
                                                const PlatformFolders& folders,
                                                std::string& error) {
  Configuration config;
  config.settings = settings;
  config.folders = folders;
  config.window = WindowProperties{kWindowLabel,    kWindowTitle,     kWindowWidth, kWindowHeight,
                                   kWindowMinWidth, kWindowMinHeight, kStartUrl};
  // The start page is checked before the service starts, so a failure here leaves no server to
  // stop. Reading the entry as well as finding it also catches damaged data.
  const AssetTable assets = embeddedAssets();
  const AssetEntry* index = assets.find("index.html");
  if (index == nullptr || !assets.read(*index)) {
    error = "the embedded interface has no readable index.html";
    return std::nullopt;
  }
  if (settings.serviceUrl) {
    config.bridge.accountServiceBaseUrl = *settings.serviceUrl;
  } else {
    auto url = startEmbeddedService(folders, config.service, error);
    if (!url) return std::nullopt;
    config.bridge.accountServiceBaseUrl = *url;
  }
  config.bridge.publicSiteBaseUrl = settings.publicSiteBaseUrl;
  return config;
}

bool runShell(Configuration& config, Platform& platform, std::string& error) {
  // The hooks below capture this local by reference; it stays alive because run() returns only
  // when the event loop ends.
  Session session(config, platform);
  WindowHooks hooks;
  hooks.bridgeScript = bridgeScript(config.bridge);
  hooks.serveAsset = [&session](std::string_view path) { return serveAsset(session.assets, path); };
  hooks.bridgeCall = [&session](std::string_view message,
                                std::function<void(BridgeOutcome)> reply) {
    dispatchBridgeCall(session.services, message, std::move(reply));
  };
  hooks.allowNavigation = [&session](const std::string& url, bool userGesture) {
    switch (classifyNavigation(url, userGesture)) {
      case NavigationChoice::Allow:
        return true;
      case NavigationChoice::OpenOutside:
        // The page stays where it is, whether or not the system opens the address. The callback
        // holds its own copy of `url`, because it may run after this hook has returned.
        session.openOutside(url, [url](const std::string& failure) {
          if (!failure.empty())
            std::cerr << "vodozor: cannot open " << url << ": " << failure << "\n";
        });
        return false;
      case NavigationChoice::Refuse:
        break;
    }
    std::cerr << "vodozor: navigation refused: " << url << "\n";
    return false;
  };
  hooks.downloadDestination = [&session](const std::string& suggested) {
    return session.downloadDestination(suggested);
  };
  hooks.downloadFinished = [&session](const std::filesystem::path& path, const std::string& e) {
    session.downloadFinished(path, e);
  };
  if (!platform.createWindow(config.window, std::move(hooks), error)) return false;
  // Registered before run(), which blocks until the loop is told to quit.
  platform.onTerminate([&platform] { platform.quit(); });
  platform.run();
  return true;
}

}  // namespace vodozor::desktop
