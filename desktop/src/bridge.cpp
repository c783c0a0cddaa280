/*
 * Builds the script that gives the page its bridge object, and answers the calls that object
 * posts. dispatchBridgeCall parses the JSON text, turns the arguments into an object and picks a
 * handler by the operation's name. open and openFolder pass the reply on to a service callback and
 * answer when it reports back, while runSync returns a BridgeOutcome that is sent at once. A
 * missing service gives either a failure or a plain default, depending on the operation.
 */
#include "bridge.hpp"

#include "open_scope.hpp"

namespace vodozor::desktop {

namespace {

using nlohmann::json;

// Reads a string member of the call's arguments; empty when absent or of another type.
const json* stringArg(const json& args, const char* name) {
  // The returned pointer refers into args and is valid only while args lives; callers copy the
  // string out before passing it on.
  auto it = args.find(name);
  if (it == args.end() || !it->is_string()) return nullptr;
  return &*it;
}

std::string missingArgument(const char* op, const char* name) {
  return std::string(op) + ": argument \"" + name + "\" must be a string";
}

void open(const BridgeServices& services, const json& args,
          const std::function<void(BridgeOutcome)>& reply) {
  const json* path = stringArg(args, "path");
  if (path == nullptr) return reply(BridgeOutcome::failure(missingArgument("open", "path")));
  if (auto with = args.find("with"); with != args.end() && !with->is_null()) {
    // Choosing the program would let the page start any program on the machine.
    return reply(BridgeOutcome::failure("open: opening with a named program is not allowed"));
  }
  const std::string url = path->get<std::string>();
  if (!isInOpenScope(url)) {
    return reply(BridgeOutcome::failure("open: URL not allowed: " + url));
  }
  if (!services.open) return reply(BridgeOutcome::failure("open: no launcher available"));
  // The callback may run after this function has returned and the parsed call is gone, so it holds
  // its own copies of reply and url.
  services.open(url, [reply, url](const std::string& error) {
    if (error.empty()) {
      reply(BridgeOutcome::success(true));
    } else {
      reply(BridgeOutcome::failure("open: no launcher accepted " + url + ": " + error));
    }
  });
}

void openFolder(const BridgeServices& services, const json& args,
                const std::function<void(BridgeOutcome)>& reply) {
  const json* path = stringArg(args, "path");
  if (path == nullptr) return reply(BridgeOutcome::failure(missingArgument("openFolder", "path")));
  if (!services.openFolder) {
    return reply(BridgeOutcome::failure("openFolder: no file manager available"));
  }
  services.openFolder(path->get<std::string>(), [reply](const std::string& error) {
    if (error.empty()) {
      reply(BridgeOutcome::success(true));
    } else {
      reply(BridgeOutcome::failure("openFolder: " + error));
    }
  });
}

// Handles the operations whose result is known on return. A name that matches no branch reaches
// the failure at the end.
BridgeOutcome runSync(const BridgeServices& services, const std::string& op, const json& args) {
  const SessionBackupStore* backup = services.sessionBackup;
  if (op == "getSessionBackup") {
    // Without a store the page gets the same null as when the store yields no value, so reading is
    // not an error; setSessionBackup does fail in that case, because the value would be lost.
    if (backup == nullptr) return BridgeOutcome::success(nullptr);
    auto value = backup->get(services.now());
    return BridgeOutcome::success(value ? json(*value) : json(nullptr));
  }
  if (op == "setSessionBackup") {
    const json* value = stringArg(args, "value");
    const json* expiresAt = stringArg(args, "expiresAt");
    // Both arguments are checked before the store, so a malformed call is reported as such even
    // when no store exists.
    if (value == nullptr)
      return BridgeOutcome::failure(missingArgument("setSessionBackup", "value"));
    if (expiresAt == nullptr) {
      return BridgeOutcome::failure(missingArgument("setSessionBackup", "expiresAt"));
    }
    if (backup == nullptr) return BridgeOutcome::failure("setSessionBackup: no store available");
    if (auto error =
            backup->set(value->get<std::string>(), expiresAt->get<std::string>(), services.now())) {
      return BridgeOutcome::failure("setSessionBackup: " + *error);
    }
    return BridgeOutcome::success(true);
  }
  if (op == "clearSessionBackup") {
    // With no store there is nothing to clear, which counts as success.
    if (backup != nullptr) {
      if (auto error = backup->clear())
        return BridgeOutcome::failure("clearSessionBackup: " + *error);
    }
    return BridgeOutcome::success(true);
  }
  if (op == "booted") {
    const json* path = stringArg(args, "path");
    if (path == nullptr) return BridgeOutcome::failure(missingArgument("booted", "path"));
    if (services.booted) services.booted(path->get<std::string>());
    return BridgeOutcome::success(true);
  }
  if (op == "print") {
    if (!services.print) return BridgeOutcome::failure("print: printing is not available");
    services.print();
    return BridgeOutcome::success(true);
  }
  return BridgeOutcome::failure("unknown operation: " + op);
}

}  // namespace

std::string bridgeScript(const BridgeConfig& config) {
  const json configJson{{"accountServiceBaseUrl", config.accountServiceBaseUrl},
                        {"publicSiteBaseUrl", config.publicSiteBaseUrl}};
  // dump() escapes nothing that could end the script early: the text is a JSON literal.
  return std::string(R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[")JS") +
         kBridgeHandlerName + R"JS("];
  const config = Object.freeze()JS" +
         configJson.dump(-1, ' ', true) + R"JS();
  const asError = (e) => (e instanceof Error ? e : new Error(String(e)));
  const invoke = (op, args) => {
    try {
      if (!handler) throw new Error("the native bridge is not available");
      const message = JSON.stringify({ op: String(op), args: args === undefined ? {} : args });
      return handler.postMessage(message).catch((e) => { throw asError(e); });
    } catch (e) {
      return Promise.reject(asError(e));
    }
  };
  Object.defineProperty(window, "vodozor", {
    value: Object.freeze({ platform: "desktop", config, invoke }),
    writable: false, configurable: false, enumerable: true,
  });
})();
)JS";
}

void dispatchBridgeCall(const BridgeServices& services, std::string_view message,
                        std::function<void(BridgeOutcome)> reply) {
  // With exceptions turned off, invalid JSON gives a discarded value; that is not an object, so it
  // ends in the malformed-call failure below.
  json call = json::parse(message, nullptr, false);
  if (!call.is_object() || !call.contains("op") || !call["op"].is_string()) {
    return reply(
        BridgeOutcome::failure("malformed bridge call: expected {\"op\": text, \"args\": object}"));
  }
  const std::string op = call["op"].get<std::string>();
  // Absent and null arguments both become {}, so operations without arguments need none. An array,
  // number or string is refused.
  json args = call.value("args", json::object());
  if (args.is_null()) args = json::object();
  if (!args.is_object()) return reply(BridgeOutcome::failure(op + ": arguments must be an object"));
  // An exception from a handler, or from a service it calls directly, becomes a failure reply. A
  // callback that a service runs later is outside this block.
  try {
    if (op == "open") return open(services, args, reply);
    if (op == "openFolder") return openFolder(services, args, reply);
    reply(runSync(services, op, args));
  } catch (const std::exception& e) {
    reply(BridgeOutcome::failure(op + ": " + e.what()));
  }
}

}  // namespace vodozor::desktop
