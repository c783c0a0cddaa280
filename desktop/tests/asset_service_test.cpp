/*
 * Tests the asset rules that need no real table: turning a request path into a table key, decoding
 * percent-escapes and choosing a media type. Path lookup runs against a small set of made-up keys,
 * passed in as a membership test. Each test walks a list of cases and names the failing input in
 * its message.
 */
#include "asset_service.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vodozor::desktop {
namespace {

// Keys have no leading slash, while requests usually do. There is one key for each lookup rule,
// including one with a space that only a decoded request can reach.
const std::set<std::string> kTable = {"index.html", "assets/index-4f2a.js", "about.html",
                                      "docs/index.html", "a b.txt"};

std::string resolve(std::string_view path) {
  // The set holds std::string and its default ordering takes no string_view, hence the conversion.
  return resolveAssetPath(path, [](std::string_view p) { return kTable.contains(std::string(p)); });
}

struct PathCase {
  const char* request;
  const char* expected;
};

TEST(ResolveAssetPath, FollowsTheLookupOrder) {
  // A missing script also gets the start page, just as a screen path does, so this lookup does not
  // report a missing file.
  const PathCase cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/index-4f2a.js", "assets/index-4f2a.js"},
      {"/about", "about.html"},       // ".html" appended
      {"/docs", "docs/index.html"},   // folder index
      {"/docs/", "docs/index.html"},  // trailing slash dropped first
      {"/a%20b.txt", "a b.txt"},      // percent-escapes decoded
      {"/dashboard", "index.html"},   // screen paths fall back to the start page
      {"/404", "index.html"},
      {"/anything/else", "index.html"},
      {"/assets/missing.js", "index.html"},
      {"/../index.html", "index.html"},  // no escape from the table: exact keys only
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.request), c.expected) << c.request;
}

TEST(PercentDecode, DecodesValidEscapesAndKeepsBrokenOnes) {
  // An escape needs two hex digits after the percent sign; "%4" and "%zz" lack them and come
  // through unchanged. The last case shows that each escape yields one byte, so three of them
  // build a single UTF-8 character.
  const std::pair<const char*, const char*> cases[] = {
      {"a%2Fb", "a/b"}, {"%41%62", "Ab"}, {"100%", "100%"},
      {"%zz", "%zz"},   {"%4", "%4"},     {"%e2%82%ac", "\xe2\x82\xac"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percentDecode(in), out) << in;
}

TEST(MediaType, RecognisesImagesByContentAndTheRestByExtension) {
  // The lengths are spelled out because these literals contain zero bytes, where construction from
  // a plain C string would stop.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string jpeg("\xff\xd8\xff\xe0\0\x10JFIF", 10);
  const std::string webp("RIFF\x24\0\0\0WEBPVP8 ", 16);
  struct Case {
    const char* path;
    std::string content;
    const char* type;
  };
  // The upper-case extension checks that case is ignored. A name without a known extension falls
  // back to the general binary type, and so does an empty file named .png, as images are
  // recognised by their bytes alone.
  const Case cases[] = {
      {"images/a.png", png, "image/png"},
      {"images/photo.jpg", jpeg, "image/jpeg"},
      {"images/b.webp", webp, "image/webp"},
      {"images/misnamed.png", webp, "image/webp"},  // content wins over the name
      {"index.html", "<!doctype html>", "text/html"},
      {"assets/index.js", "export{}", "text/javascript"},
      {"assets/worker.mjs", "export{}", "text/javascript"},
      {"assets/INDEX.CSS", "body{}", "text/css"},
      {"locales/en.json", "{}", "application/json"},
      {"logo.svg", "<svg/>", "image/svg+xml"},
      {"robots.txt", "User-agent: *", "text/plain"},
      {"assets/engine.wasm", std::string("\0asm", 4), "application/wasm"},
      {"assets/font.woff2", "wOF2", "font/woff2"},
      {"manifest.webmanifest", "{}", "application/manifest+json"},
      {"sitemap.xml", "<urlset/>", "application/xml"},
      {"LICENSE", "text", "application/octet-stream"},
      {"data.bin", "\x01\x02", "application/octet-stream"},
      {"images/empty.png", "", "application/octet-stream"},  // not a PNG after all
  };
  for (const auto& c : cases) EXPECT_EQ(mediaTypeFor(c.path, c.content), c.type) << c.path;
}

}  // namespace
}  // namespace vodozor::desktop
