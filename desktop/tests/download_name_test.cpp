/*
 * Checks three helpers for saving downloads: one turns a suggested name into a single path
 * component, one picks a free path, and one writes a path as a file URI. The free-path test
 * supplies its own isTaken over a set, so taken names need not exist on disk.
 */
#include "download_name.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vodozor::desktop {
namespace {

TEST(DownloadName, KeepsTheNameInsideTheDownloadFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"dive-plan.pdf", "dive-plan.pdf"},
      {"../../.bashrc", ".._.._.bashrc"},
      {"/etc/passwd", "_etc_passwd"},
      {"a\\b.pdf", "a_b.pdf"},
      {"line\nbreak.pdf", "line_break.pdf"},
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {"Plán ponoru.pdf", "Plán ponoru.pdf"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitiseDownloadName(in), out) << in;
}

TEST(DownloadName, NeverPicksATakenName) {
  const std::filesystem::path dir = "/home/diver/Downloads";
  std::set<std::filesystem::path> taken;
  auto isTaken = [&](const std::filesystem::path& p) { return taken.contains(p); };
  const char* expected[] = {"plan.pdf", "plan (1).pdf", "plan (2).pdf", "plan (3).pdf"};
  // Each result joins the taken set, so the next round must move on one number: plan.pdf, then
  // plan (1).pdf.
  for (const char* name : expected) {
    auto path = uniqueDownloadPath(dir, "plan.pdf", isTaken);
    EXPECT_EQ(path, dir / name);
    taken.insert(path);
  }
  // With no extension the number goes at the end; the leading dot of .hidden does not count as the
  // start of one.
  taken = {dir / "README", dir / ".hidden"};
  EXPECT_EQ(uniqueDownloadPath(dir, "README", isTaken), dir / "README (1)");
  EXPECT_EQ(uniqueDownloadPath(dir, ".hidden", isTaken), dir / ".hidden (1)");
}

TEST(DownloadName, FileUriNamesTheSamePath) {
  // Non-ASCII letters are escaped per UTF-8 byte: the first Cyrillic letter becomes %D0%B4.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/diver/Downloads", "file:///home/diver/Downloads"},
      {"/home/diver/My Plans", "file:///home/diver/My%20Plans"},
      {"/home/дайвер/Загрузки",
       "file:///home/%D0%B4%D0%B0%D0%B9%D0%B2%D0%B5%D1%80/"
       "%D0%97%D0%B0%D0%B3%D1%80%D1%83%D0%B7%D0%BA%D0%B8"},
      // Characters that would start a query or a fragment, or end a quoted word, stay in the path.
      {"/tmp/a#b?c'd\"e;f&g", "file:///tmp/a%23b%3Fc%27d%22e%3Bf%26g"},
      {"/tmp/100%", "file:///tmp/100%25"},
  };
  for (const auto& [path, uri] : cases) EXPECT_EQ(fileUri(path), uri) << path;
}

}  // namespace
}  // namespace vodozor::desktop
