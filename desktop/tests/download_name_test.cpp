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
  for (const char* name : expected) {
    auto path = uniqueDownloadPath(dir, "plan.pdf", isTaken);
    EXPECT_EQ(path, dir / name);
    taken.insert(path);
  }
  taken = {dir / "README", dir / ".hidden"};
  EXPECT_EQ(uniqueDownloadPath(dir, "README", isTaken), dir / "README (1)");
  EXPECT_EQ(uniqueDownloadPath(dir, ".hidden", isTaken), dir / ".hidden (1)");
}

}  // namespace
}  // namespace vodozor::desktop
