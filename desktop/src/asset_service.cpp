/*
 * Turns a request path into a response in three steps: find the table key, read the entry's body,
 * choose a media type. Key lookup is given its existence test as a function, so the path rules do
 * not depend on the table itself. The media type needs the body as well as the key, because image
 * signatures are checked before the extension.
 */
#include "asset_service.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vodozor::desktop {

namespace {

// Returns -1 for a character that is not a hex digit, which percentDecode uses to leave the escape
// untouched.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string lowerExtension(std::string_view path) {
  auto slash = path.rfind('/');
  // Looks only at the part after the last slash, so a dot in a folder name is not taken for an
  // extension: "a.b/c" gives none.
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kByExtension{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"xml", "application/xml"},
    {"wasm", "application/wasm"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ico", "image/x-icon"},
}};

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text. "%41" decodes to "A", while a trailing "%4" is copied
    // as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Together with the loop's own increment this steps over all three characters. Decoded
        // output is not scanned again, so "%2541" becomes "%41" and not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string resolveAssetPath(std::string_view requestPath,
                             const std::function<bool(std::string_view)>& exists) {
  if (!requestPath.empty() && requestPath.back() == '/') requestPath.remove_suffix(1);
  std::string path = percentDecode(requestPath);
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  // The order decides which entry wins: for "/docs/" the keys tried are "docs", "docs.html" and
  // "docs/index.html".
  for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
    if (exists(candidate)) return candidate;
  }
  return "index.html";
}

std::string mediaTypeFor(std::string_view path, std::string_view content) {
  if (startsWith(content, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (startsWith(content, "\xff\xd8\xff")) return "image/jpeg";
  // The size check comes first because substr(8, 4) throws when the content is shorter than 8
  // bytes.
  if (content.size() >= 12 && startsWith(content, "RIFF") && content.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  const std::string ext = lowerExtension(path);
  for (const auto& [extension, type] : kByExtension) {
    if (ext == extension) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<AssetResponse> serveAsset(const AssetTable& table, std::string_view requestPath) {
  std::string key =
      resolveAssetPath(requestPath, [&](std::string_view p) { return table.contains(p); });
  const AssetEntry* entry = table.find(key);
  // The fallback key is returned without an existence test, so this is reached when the table has
  // no "index.html" either.
  if (entry == nullptr) return std::nullopt;
  auto body = table.read(*entry);
  if (!body) return std::nullopt;
  // The type has to be worked out before the next line moves the key and the body away.
  std::string type = mediaTypeFor(key, *body);
  return AssetResponse{std::move(key), std::move(type), std::move(*body)};
}

}  // namespace vodozor::desktop
