// Where a file the page offers for download is saved.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vodozor::desktop {

// The page's suggested name made safe as a single file name: path separators and control
// characters become "_", "" / "." / ".." become "download".
std::string sanitiseDownloadName(std::string_view suggested);

// `dir`/`name`, or "stem (1).ext", "stem (2).ext", … when that name is taken.
std::filesystem::path uniqueDownloadPath(
    const std::filesystem::path& dir, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& taken);

// The file: URI of an absolute path, each byte outside the unreserved set and "/" percent-encoded
// (so spaces, "#", "?" and letters of any language reach the file manager as the same path).
std::string fileUri(const std::filesystem::path& path);

}  // namespace vodozor::desktop
