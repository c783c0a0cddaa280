// Answers a request path of the private scheme from the asset table: the path rules, then the
// media type of what is served.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "asset_table.hpp"

namespace vodozor::desktop {

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// The table key a request path resolves to: drop one trailing "/", percent-decode, "" means
// "index.html", skip the leading "/"; then try the path, path + ".html", path + "/index.html",
// and finally "index.html".
std::string resolveAssetPath(std::string_view requestPath,
                             const std::function<bool(std::string_view)>& exists);

// Images by their content (PNG, JPEG, WebP), everything else by the file extension;
// "application/octet-stream" when neither tells.
std::string mediaTypeFor(std::string_view path, std::string_view content);

struct AssetResponse {
  std::string path;  // the table key served
  std::string mediaType;
  std::string body;
};

// Nothing only when the resolved entry fails to decompress.
std::optional<AssetResponse> serveAsset(const AssetTable& table, std::string_view requestPath);

}  // namespace vodozor::desktop
