// GTK 3 + WebKitGTK 4.1 implementation of the platform interface.
#include <gdk/gdkkeysyms.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <utility>

#include "identity.hpp"
#include "platform.hpp"

namespace vodozor::desktop {

namespace {

// Drops one reference when the pointer goes away, so a GObjectPtr may only be given a reference it
// owns, not a borrowed one.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e != nullptr) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Heap-held callback handed through a C callback's user data and released after the call.
template <class F>
gpointer boxed(F f) {
  return std::make_unique<F>(std::move(f)).release();  // owned by the C callback receiving it
}
// Takes back the ownership that boxed() gave away. It must run exactly once per box and with the
// same F; otherwise the callback leaks or is freed twice.
template <class F>
std::unique_ptr<F> unboxed(gpointer data) {
  return std::unique_ptr<F>(static_cast<F*>(data));
}

// Holds the one window with its web view and passes GTK and WebKit signals on to the hooks. The
// static handlers get this object as their user data, so it has to outlive whatever can still emit
// those signals. The order of use is connect(), createWindow(), run(); window_ and view_ are null
// before creation and again once the window is destroyed.
class GtkPlatform final : public Platform {
 public:
  ~GtkPlatform() override {
    if (window_ != nullptr) {
      // Disconnected first, so that destroying the window does not call onWindowDestroyed while
      // this object is going away.
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(window_);
    }
  }

  PlatformFolders folders() const override {
    PlatformFolders f;
    f.data = std::filesystem::path(g_get_user_data_dir()) / "vodozor";
    f.cache = std::filesystem::path(g_get_user_cache_dir()) / "vodozor";
    // GLib returns null when no download folder is configured for the user; the fallback is then
    // "Downloads" in the home folder.
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    f.downloads = downloads != nullptr ? std::filesystem::path(downloads)
                                       : std::filesystem::path(g_get_home_dir()) / "Downloads";
    return f;
  }

  bool connect(std::string& error) override {
    // GTK takes the window class, and on Wayland the app id, from the program name, so it has to
    // be set before GTK is initialised.
    g_set_prgname(kAppId);
    g_set_application_name(kProductName);
    // Unlike gtk_init, this reports a missing display by its result instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr)) {
      error = "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
      return false;
    }
    connected_ = true;
    return true;
  }

  // Builds everything the page depends on before loading it: the context with its scheme, the
  // injected script and message handler, the view, and then the window. The start URL is loaded
  // last, since the load at once needs the scheme handler and the script. Each failure return sets
  // error.
  bool createWindow(const WindowProperties& window, WindowHooks hooks,
                    std::string& error) override {
    if (!connected_) {
      error = "no display connection";
      return false;
    }
    // Stored before any handler is connected, because the handlers read the hooks through this
    // object.
    hooks_ = std::move(hooks);
    const PlatformFolders dirs = folders();
    const std::string webData = (dirs.data / "webview").string();
    const std::string webCache = (dirs.cache / "webview").string();
    GObjectPtr<WebKitWebsiteDataManager> dataManager(webkit_website_data_manager_new(
        "base-data-directory", webData.c_str(), "base-cache-directory", webCache.c_str(), nullptr));
    GObjectPtr<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(dataManager.get()));
    if (!context) {
      error = "cannot create the web context";
      return false;
    }
    webkit_web_context_register_uri_scheme(context.get(), kScheme, &GtkPlatform::onSchemeRequest,
                                           this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    // The scheme is declared secure and open to CORS requests before a page loads, since WebKit
    // assumes neither for a custom scheme.
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    g_signal_connect(context.get(), "download-started", G_CALLBACK(&GtkPlatform::onDownloadStarted),
                     this);

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // The two null lists mean that injection does not depend on the page's URL, only on it being
    // the top frame. The content manager keeps its own reference, so the script is released right
    // after being added.
    WebKitUserScript* script =
        webkit_user_script_new(hooks_.bridgeScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
    const std::string signal =
        std::string("script-message-with-reply-received::") + kBridgeHandlerName;
    // Connected before the handler is registered, so that no message arrives unheard. The part
    // after "::" must equal the registered name, or onBridgeMessage is not called.
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(&GtkPlatform::onBridgeMessage),
                     this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content.get(), kBridgeHandlerName, nullptr)) {
      error = "cannot register the native bridge";
      return false;
    }

    // The view takes its own references to the context and the content manager, so both outlive
    // the local pointers here. The view itself starts with a floating reference, which the window
    // takes over in gtk_container_add below.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                         "user-content-manager", content.get(), nullptr));
    if (view_ == nullptr) {
      error = "cannot create the web view";
      return false;
    }
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // GPU compositing paints an empty window on displays without a usable GPU (virtual machines,
    // remote and virtual X servers); the interface is forms and charts and needs none.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Only the variable's presence counts; an empty value turns the output on as well.
    if (g_getenv("VODOZOR_CONSOLE") != nullptr) {
      webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    }
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkPlatform::onDecidePolicy), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window_ == nullptr) {
      error = "cannot create the window";
      return false;
    }
    gtk_widget_set_name(window_, window.label.c_str());
    gtk_window_set_title(GTK_WINDOW(window_), window.title.c_str());
    gtk_window_set_role(GTK_WINDOW(window_), window.label.c_str());
    gtk_window_set_icon_name(GTK_WINDOW(window_), kAppId);
    gtk_window_set_default_size(GTK_WINDOW(window_), window.width, window.height);
    GdkGeometry hints{};
    hints.min_width = window.minWidth;
    hints.min_height = window.minHeight;
    // Only the minimum size flag is given, so GTK ignores the zeroed fields of hints.
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkPlatform::onWindowDestroyed), this);
    addKeyboardShortcuts();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    webkit_web_view_load_uri(view_, window.startUrl.c_str());
    return true;
  }

  void run() override {
    // If the window is already gone, its quit() has passed without effect, and entering the loop
    // now would wait for an end that never comes.
    if (window_ != nullptr) gtk_main();
  }

  void quit() override {
    // gtk_main_quit is valid only inside a running loop. A quit() before run() does nothing and is
    // not remembered.
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  void openWithSystem(const std::string& url, std::function<void(std::string)> done) override {
    using Done = std::function<void(std::string)>;
    // GIO takes a plain function pointer, so the lambda captures nothing and done travels as boxed
    // user data. The lambda takes the box back, calls done once with an empty string or the error
    // text, and frees it on return.
    g_app_info_launch_default_for_uri_async(
        url.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          auto callback = unboxed<Done>(data);
          GError* raw = nullptr;
          const bool ok = g_app_info_launch_default_for_uri_finish(result, &raw);
          GErrorPtr error(raw);
          (*callback)(ok ? std::string() : std::string(error ? error->message : "launch failed"));
        },
        boxed<Done>(std::move(done)));
  }

  void evaluateScript(const std::string& script) override {
    if (view_ == nullptr) return;
    // The length of -1 means the text is null-terminated, and with no callback both the result and
    // any script error are dropped.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }

  void callAsyncScript(const std::string& body,
                       std::function<void(std::string, std::string)> done) override {
    using Done = std::function<void(std::string, std::string)>;
    // Without a view, done runs before this function returns; otherwise it runs later from the
    // main loop. Callers must cope with both.
    if (view_ == nullptr) return done({}, "no web view");
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto callback = unboxed<Done>(data);
          GError* raw = nullptr;
          GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(source), result, &raw));
          GErrorPtr error(raw);
          // No value means the script threw or could not run, so done gets an empty result and the
          // error text.
          if (!value) return (*callback)({}, error ? error->message : "script failed");
          // A script that returns undefined has no JSON form and gives null here; it is reported
          // as the text "null" with no error.
          GCharPtr json(jsc_value_to_json(value.get(), 0));
          (*callback)(json ? json.get() : "null", {});
        },
        boxed<Done>(std::move(done)));
  }

  void printPage() override {
    if (view_ == nullptr) return;
    WebKitPrintOperation* operation = webkit_print_operation_new(view_);
    webkit_print_operation_run_dialog(operation,
                                      window_ != nullptr ? GTK_WINDOW(window_) : nullptr);
    g_object_unref(operation);
  }

  void requestWindowSize(int width, int height) override {
    if (window_ != nullptr) gtk_window_resize(GTK_WINDOW(window_), width, height);
  }

  std::pair<int, int> windowSize() const override {
    if (window_ == nullptr) return {0, 0};
    // This is the size of GTK's last layout, so straight after requestWindowSize() it can still be
    // the old one.
    return {gtk_widget_get_allocated_width(window_), gtk_widget_get_allocated_height(window_)};
  }

  void runLater(int milliseconds, std::function<void()> task) override {
    using Task = std::function<void()>;
    // The box is freed by the destroy notify and not by the callback, so the task is released even
    // if the timer is removed before it fires. G_SOURCE_REMOVE makes it run once.
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(milliseconds),
        [](gpointer data) -> gboolean {
          (*static_cast<Task*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed<Task>(std::move(task)), [](gpointer data) { unboxed<Task>(data); });
  }

  void onTerminate(std::function<void()> handler) override {
    terminate_ = std::move(handler);
    // GLib calls this from the main loop and not inside the signal handler, so the handler may run
    // ordinary code, but only while the loop is running. G_SOURCE_CONTINUE keeps the source in
    // place for a repeated signal.
    auto forward = [](gpointer data) -> gboolean {
      auto* self = static_cast<GtkPlatform*>(data);
      if (self->terminate_) self->terminate_();
      return G_SOURCE_CONTINUE;
    };
    g_unix_signal_add(SIGTERM, forward, this);
    g_unix_signal_add(SIGINT, forward, this);
  }

 private:
  void addKeyboardShortcuts() {
    GtkAccelGroup* accel = gtk_accel_group_new();
    auto add = [&](guint key, GdkModifierType mods, GCallback action) {
      GClosure* closure = g_cclosure_new(action, this, nullptr);
      // The group takes over the closure's floating reference, so there is nothing to release
      // here.
      gtk_accel_group_connect(accel, key, mods, GTK_ACCEL_VISIBLE, closure);
    };
    // Ctrl+Q and Ctrl+W close the window (and so quit); F11 toggles full screen.
    add(GDK_KEY_q, GDK_CONTROL_MASK, G_CALLBACK(&GtkPlatform::onCloseShortcut));
    add(GDK_KEY_w, GDK_CONTROL_MASK, G_CALLBACK(&GtkPlatform::onCloseShortcut));
    add(GDK_KEY_F11, static_cast<GdkModifierType>(0),
        G_CALLBACK(&GtkPlatform::onFullscreenShortcut));
    gtk_window_add_accel_group(GTK_WINDOW(window_), accel);
    // The window now holds its own reference to the group, so the local one can go.
    g_object_unref(accel);
  }

  static gboolean onCloseShortcut(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    // Takes the same route as the window's close button: GTK destroys the window, and
    // onWindowDestroyed then ends the loop.
    gtk_window_close(GTK_WINDOW(self->window_));
    // TRUE marks the key as handled, so it does not go on to the page.
    return TRUE;
  }

  static gboolean onFullscreenShortcut(GtkAccelGroup*, GObject*, guint, GdkModifierType,
                                       gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    // The state is asked of GDK instead of being kept in a flag, because the window manager can
    // change it too. Before the window is realised there is no GdkWindow, and it counts as not
    // full screen.
    GdkWindow* gdk = gtk_widget_get_window(self->window_);
    const bool full = gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    if (full) {
      gtk_window_unfullscreen(GTK_WINDOW(self->window_));
    } else {
      gtk_window_fullscreen(GTK_WINDOW(self->window_));
    }
    return TRUE;
  }

  // The view is the window's child and is destroyed with it, so both pointers are cleared. Later
  // calls, and the destructor, then find null instead of a dead widget.
  static void onWindowDestroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    self->window_ = nullptr;
    self->view_ = nullptr;
    self->quit();
  }

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    GError* raw = nullptr;
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, &raw);
    GErrorPtr parseError(raw);
    std::optional<AssetResponse> asset;
    if (uri != nullptr) {
      const char* host = g_uri_get_host(uri);
      if (host != nullptr && std::string_view(host) == kHost && self->hooks_.serveAsset) {
        asset = self->hooks_.serveAsset(g_uri_get_path(uri));
      }
      g_uri_unref(uri);
    }
    // An unparsable URL, another host, an unset hook and an unknown path all end in the same "not
    // found" error.
    if (!asset) {
      GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
      webkit_uri_scheme_request_finish_error(request, error.get());
      return;
    }
    const auto size = static_cast<gint64>(asset->body.size());
    // g_bytes_new copies the body, because WebKit may read the stream after this function has
    // returned and asset is gone.
    GBytes* bytes = g_bytes_new(asset->body.data(), asset->body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), asset->mediaType.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", asset->mediaType.c_str());
    soup_message_headers_set_content_length(headers, size);
    // Makes WebKit check back before reusing a stored response, since the content behind the same
    // URL can change with a new build.
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  }

  static gboolean onBridgeMessage(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    // The answer may come after this handler has returned, so the reply and the script context
    // each need a reference of their own. They are shared pointers because the lambda goes into a
    // std::function, which must be copyable.
    std::shared_ptr<WebKitScriptMessageReply> held(webkit_script_message_reply_ref(reply),
                                                   webkit_script_message_reply_unref);
    std::shared_ptr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                        g_object_unref);
    std::string message;
    // A message that is not a string goes on as empty text and is not dropped, so the hook can
    // still answer it.
    if (jsc_value_is_string(value)) {
      GCharPtr text(jsc_value_to_string(value));
      message = text ? text.get() : "";
    }
    auto answer = [held, context](const BridgeOutcome& outcome) {
      if (!outcome.ok) {
        // Rejects the page's promise; the injected script wraps the reason in an Error if it is
        // not one already.
        webkit_script_message_reply_return_error_message(held.get(), outcome.error.c_str());
        return;
      }
      const std::string json = outcome.value.dump();
      // The value crosses over as JSON and is rebuilt in the page's own context: success(true)
      // travels as "true".
      GObjectPtr<JSCValue> result(jsc_value_new_from_json(context.get(), json.c_str()));
      webkit_script_message_reply_return_value(held.get(), result.get());
    };
    if (self->hooks_.bridgeCall) {
      self->hooks_.bridgeCall(message, answer);
    } else {
      answer(BridgeOutcome::failure("the native bridge is not available"));
    }
    // TRUE claims the message even when the reply is still pending.
    return TRUE;
  }

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;  // responses: the default handling (which also starts downloads)
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const bool gesture = webkit_navigation_action_is_user_gesture(action);
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    // With no URL or no hook the navigation is refused.
    const bool allow = uri != nullptr && self->hooks_.allowNavigation &&
                       self->hooks_.allowNavigation(uri, gesture);
    // An allowed new-window request is ignored too. The hook has been asked by then, so it can
    // already have handed the link to the system.
    if (allow && !newWindow) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);  // no second window, ever
    }
    // The decision has been made above, so WebKit's default handling must not run.
    return TRUE;
  }

  // Runs once for each download and hooks up that download's own signals; data is still the
  // platform object.
  static void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(&GtkPlatform::onDecideDestination),
                     data);
    g_signal_connect(download, "failed", G_CALLBACK(&GtkPlatform::onDownloadFailed), data);
    g_signal_connect(download, "finished", G_CALLBACK(&GtkPlatform::onDownloadFinished), data);
  }

  static gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    std::filesystem::path path;
    if (self->hooks_.downloadDestination)
      path = self->hooks_.downloadDestination(suggested ? suggested : "");
    // After cancelling, TRUE is still returned, so that WebKit does not choose a destination of
    // its own.
    if (path.empty()) {
      webkit_download_cancel(download);
      return TRUE;
    }
    // Gives null for a path that is not absolute, and the download is then cancelled.
    GCharPtr fileUri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!fileUri) {
      webkit_download_cancel(download);
      return TRUE;
    }
    // The copy lives on the download object and is freed with it. onDownloadFinished reads it
    // back, and its absence there means that no destination was set.
    g_object_set_data_full(G_OBJECT(download), "vodozor-path", g_strdup(path.c_str()), g_free);
    // If a file appears at this path after it was chosen, the download fails and the file is kept.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, fileUri.get());
    return TRUE;
  }

  // WebKit emits "finished" after "failed" as well, so the text is only stored here and
  // onDownloadFinished reports the outcome once.
  static void onDownloadFailed(WebKitDownload* download, GError* error, gpointer) {
    g_object_set_data_full(G_OBJECT(download), "vodozor-error",
                           g_strdup(error != nullptr ? error->message : "download failed"), g_free);
  }

  static void onDownloadFinished(WebKitDownload* download, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    const auto* path =
        static_cast<const char*>(g_object_get_data(G_OBJECT(download), "vodozor-path"));
    const auto* error =
        static_cast<const char*>(g_object_get_data(G_OBJECT(download), "vodozor-error"));
    if (path == nullptr) return;  // cancelled before a destination was chosen
    // An empty error tells the hook that the file was saved.
    if (self->hooks_.downloadFinished) {
      self->hooks_.downloadFinished(path, error != nullptr ? error : "");
    }
  }

  WindowHooks hooks_;
  // Set by a successful connect(); createWindow() refuses to start without it.
  bool connected_ = false;
  // Neither pointer owns a reference: GTK keeps the top-level window alive, and the window keeps
  // the view.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Held here and not boxed, because both signal sources call the same handler, possibly more than
  // once.
  std::function<void()> terminate_;
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<GtkPlatform>(); }

}  // namespace vodozor::desktop
