/*
 * Reduces a suggested name to a single path component, looks for a path the caller's predicate
 * reports as free, and writes paths as file URIs, without creating anything on disk.
 */
#include "download_name.hpp"

namespace vodozor::desktop {

std::string sanitiseDownloadName(std::string_view suggested) {
  std::string name;
  name.reserve(suggested.size());
  for (char c : suggested) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would be replaced as control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    name.push_back(c == '/' || c == '\\' || u < 0x20 || u == 0x7f ? '_' : c);
  }
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

std::filesystem::path uniqueDownloadPath(
    const std::filesystem::path& dir, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& taken) {
  std::filesystem::path candidate = dir / name;
  if (!taken(candidate)) return candidate;
  // "report.pdf" -> "report (1).pdf"; a leading dot does not start an extension.
  auto dot = name.rfind('.');
  // ".profile" has its only dot at 0 and becomes ".profile (1)"; "a.tar.gz" splits at the last dot
  // and becomes "a.tar (1).gz".
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  const std::string stem = name.substr(0, dot);
  const std::string ext = name.substr(dot);
  for (int n = 1;; ++n) {
    candidate = dir / (stem + " (" + std::to_string(n) + ")" + ext);
    if (!taken(candidate)) return candidate;
  }
}

std::string fileUri(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char c : path.string()) {
    const auto u = static_cast<unsigned char>(c);
    const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      // High four bits first, then the low four: a space, 0x20, becomes "%20".
      uri.push_back(kHex[u >> 4]);
      uri.push_back(kHex[u & 0xF]);
    }
  }
  return uri;
}

}  // namespace vodozor::desktop
