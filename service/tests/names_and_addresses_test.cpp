// What the service keeps of the text people type: e-mail addresses compared and stored
// case-folded (accounts made before still sign in), names without control or direction
// characters, diver-profile numbers within the planner's ranges.
#include "security.hpp"
#include "store/database.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

TEST_F(ServiceTest, AddressesAreComparedCaseFolded) {
  ASSERT_EQ(signUp("Ärger.Straße@Example.ORG").status, 201);
  const auto code = latestCode("ärger.strasse@example.org");
  ASSERT_EQ(code.size(), 6u);
  ASSERT_EQ(call("POST", "/api/auth/verify-email", "",
                 Json{{"email", "ÄRGER.STRASSE@example.org"}, {"code", code}})
                .status,
            200);
  for (const auto* typed : {"ärger.straße@example.org", "ÄRGER.STRASSE@EXAMPLE.ORG",
                            "ärger.strasse@example.org", " Ärger.Straße@example.org "}) {
    EXPECT_FALSE(login(typed).empty()) << typed;
  }
  EXPECT_EQ(signUp("ÄRGER.strasse@example.org").status, 409);
  // Not UTF-8: refused, never stored.
  EXPECT_EQ(signUp("a\xff@example.org").body["detail"], "invalid_email");
}

TEST_F(ServiceTest, AccountsMadeBeforeFoldingStillSignIn) {
  const auto hash = hashPassword("correct horse", {1, 8192});
  ASSERT_TRUE(hash);
  server_.reset();
  {
    // As stored before: only the ASCII letters lowercased.
    const auto db = openDatabase();
    db->prepare(
          "INSERT INTO users (email, name, password_hash, is_email_verified, date_joined) "
          "VALUES (?, 'Old', ?, 1, 'now')")
        .bindAll({std::string("Øystein@example.org"), *hash})
        .run();
  }
  restart([](ServerOptions&) {});
  for (const auto* typed : {"Øystein@example.org", "ØYSTEIN@EXAMPLE.ORG", "øystein@example.org"}) {
    EXPECT_FALSE(login(typed).empty()) << typed;
  }
  EXPECT_EQ(signUp("øystein@example.org").status, 409);
}

TEST_F(ServiceTest, NamesLoseControlAndDirectionCharacters) {
  const auto token = newUser("nm@example.org");
  struct Case {
    std::string sent, kept;  // kept "" : refused
  };
  for (const auto& c : std::vector<Case>{
           {"Ann\xE2\x80\xAE"
            "evil",
            "Annevil"},  // U+202E right-to-left override
           {"\xE2\x81\xA6"
            "Bob\xE2\x81\xA9",
            "Bob"},                                              // U+2066 .. U+2069 isolates
           {"Cy\xE2\x80\x8F", "Cy"},                             // U+200F right-to-left mark
           {std::string("D\0i", 3) + "\x07\x1b[31m", "Di[31m"},  // NUL, BEL, ESC
           {"E\xC2\x85"
            "d\xC2\x9B",
            "Ed"},  // C1 controls
           {"Zoë Ångström", "Zoë Ångström"},
           {"\xE2\x80\x8E\xE2\x80\x8F\t\n", ""},
       }) {
    auto reply = call("PUT", "/api/auth/profile/update", token, Json{{"name", c.sent}});
    if (c.kept.empty()) {
      EXPECT_EQ(reply.status, 400) << reply.raw;
      continue;
    }
    EXPECT_EQ(reply.body["name"], c.kept) << reply.raw;
    auto plan = call("POST", "/api/dive-plans", token, Json{{"name", c.sent}});
    ASSERT_EQ(plan.status, 201) << plan.raw;
    EXPECT_EQ(plan.body["name"], c.kept);
  }
}

}  // namespace
}  // namespace vodozor::service::testing
