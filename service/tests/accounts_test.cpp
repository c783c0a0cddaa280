// Accounts over HTTP: sign-up, codes, sessions, passwords, e-mail change, avatars, deletion,
// limits and CORS.
#include <fstream>
#include <functional>
#include <regex>

#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

// These tests drive the account endpoints over HTTP and judge the service by status codes, JSON
// bodies and the files it leaves behind. An account starts with signUp, which leaves the address
// unverified, or with newUser, which gives back a working session token; login yields an empty
// string when it is refused. Mailed codes are read back through latestCode, so a test must trigger
// the mail first and read the code next. Expiry is reached by moving the clock with advanceClock,
// and tests that need other limits or a UI folder call restart with changed options.
TEST_F(ServiceTest, SignUpVerifyLoginRefreshLogout) {
  ASSERT_EQ(signUp("ann@example.org").status, 201);
  // The password is right here, so the refusal comes from the unverified address alone and has its
  // own detail, apart from invalid_credentials.
  EXPECT_EQ(call("POST", "/api/auth/login", "",
                 Json{{"email", "ann@example.org"}, {"password", "correct horse"}})
                .body["detail"],
            "email_not_verified");

  const auto code = latestCode("ann@example.org");
  ASSERT_EQ(code.size(), 6u);
  auto verified = call("POST", "/api/auth/verify-email", "",
                       Json{{"email", "ann@example.org"}, {"code", code}});
  ASSERT_EQ(verified.status, 200) << verified.raw;
  EXPECT_EQ(verified.body["user"]["email"], "ann@example.org");
  EXPECT_FALSE(verified.body["user"]["is_superuser"].get<bool>());
  // The code is single-use.
  EXPECT_EQ(
      call("POST", "/api/auth/verify-email", "", Json{{"email", "ann@example.org"}, {"code", code}})
          .body["detail"],
      "email_already_verified");

  auto logged = call(
      "POST", "/api/auth/login", "",
      Json{{"email", "ANN@example.org "}, {"password", "correct horse"}, {"remember_me", true}});
  ASSERT_EQ(logged.status, 200);
  const std::string token = logged.body["token"];
  // The check measures length only. 22 characters can hold 128 bits at six bits each (22 x 6 =
  // 132), while a hex token would need 32.
  EXPECT_GE(token.size(), 22u);  // at least 128 random bits
  // regex_match must cover the whole string, so fractions of a second or an offset such as +00:00
  // would fail here as well as a wrong date layout.
  EXPECT_TRUE(std::regex_match(logged.body["expires_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  EXPECT_EQ(call("GET", "/api/auth/me", token).body["name"], "Diver");

  // A new account starts from the planner's defaults in metric.
  auto profile = call("GET", "/api/auth/profile/diver", token).body;
  EXPECT_EQ(profile["measurement_system"], "metric");
  EXPECT_EQ(profile["gf_low"], 30);
  EXPECT_EQ(profile["gf_high"], 70);
  EXPECT_EQ(profile["switch_deco_gas_on_mod"], true);

  // Refreshing trades one token for another rather than extending it. The checks below need both:
  // the new token works and the one handed in stops working at once.
  auto refreshed = call("POST", "/api/auth/refresh", token);
  ASSERT_EQ(refreshed.status, 200);
  const std::string fresh = refreshed.body["token"];
  EXPECT_NE(fresh, token);
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 401);  // the old token is revoked
  EXPECT_EQ(call("GET", "/api/auth/me", fresh).status, 200);

  EXPECT_EQ(call("POST", "/api/auth/logout", fresh).status, 200);
  // The logged-out token is tried on the account, on other data and on refresh. The last matters
  // most: if refresh still took it, a signed-out session could be brought back to life.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/api/auth/me"}, {"GET", "/api/dive-plans"}, {"POST", "/api/auth/refresh"}}) {
    auto reply = call(method, path, fresh);
    EXPECT_EQ(reply.status, 401) << path;
    EXPECT_TRUE(reply.body.contains("detail")) << path;
  }
}

TEST_F(ServiceTest, SignUpRefusals) {
  ASSERT_EQ(signUp("bo@example.org").status, 201);
  struct Case {
    std::string email, password, name;
    int status;
    std::string detail;
  };
  for (const auto& c : std::vector<Case>{
           {"BO@example.org", "long enough", "Bo", 409, "email_already_registered"},
           {"new@example.org", "short", "Bo", 400, "password_too_weak"},
           {"not-an-address", "long enough", "Bo", 400, "invalid_email"},
           {"x@example.org", "long enough", "", 400, "invalid_name"},
       }) {
    auto reply = signUp(c.email, c.password, c.name);
    EXPECT_EQ(reply.status, c.status) << c.email;
    EXPECT_EQ(reply.body["detail"], c.detail) << c.email;
  }
}

TEST_F(ServiceTest, LoginRefusalsDoNotTellAccountsApart) {
  newUser("cy@example.org");
  // One row has a real account with a wrong password, the other an address without an account.
  // Status and detail must be equal in both, or the answer would reveal which addresses are
  // registered.
  for (const auto& [email, password] : std::vector<std::pair<std::string, std::string>>{
           {"cy@example.org", "wrong password"}, {"nobody@example.org", "correct horse"}}) {
    auto reply =
        call("POST", "/api/auth/login", "", Json{{"email", email}, {"password", password}});
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.body["detail"], "invalid_credentials");
  }
}

TEST_F(ServiceTest, WrongExpiredAndExhaustedCodes) {
  ASSERT_EQ(signUp("di@example.org").status, 201);
  auto verify = [&](const std::string& code) {
    return call("POST", "/api/auth/verify-email", "",
                Json{{"email", "di@example.org"}, {"code", code}});
  };
  std::string code = latestCode("di@example.org");
  // Picks a code that is sure to be wrong: normally 000000, but 111111 in the rare case that the
  // mailed code is 000000 itself.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(verify(wrong).body["detail"], "invalid_verification_token");

  // Past fifteen minutes the right code has expired.
  advanceClock(std::chrono::minutes(16));
  // The earlier wrong try did not use the code up, so what is reported now is its age: 16 minutes
  // against a life of fifteen.
  EXPECT_EQ(verify(code).body["detail"], "link_expired");

  // A resent code replaces the old one; five wrong tries kill it even for the right code.
  ASSERT_EQ(
      call("POST", "/api/auth/resend-verification", "", Json{{"email", "di@example.org"}}).status,
      200);
  // Read only after the resend, because the first code is both expired and replaced by now.
  const std::string resent = latestCode("di@example.org");
  const std::string bad = resent == "000000" ? "111111" : "000000";
  // These five tries use up the new code. Only the status matters in the loop; the next line sends
  // the right code as the sixth try.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(verify(bad).status, 400);
  // The detail is the same as for a wrong code, so the caller is not told that this one was right
  // but used up.
  EXPECT_EQ(verify(resent).body["detail"], "invalid_verification_token");
  // Failed verification must leave the account as it was: present, with a working password, but
  // still unverified.
  EXPECT_EQ(call("POST", "/api/auth/login", "",
                 Json{{"email", "di@example.org"}, {"password", "correct horse"}})
                .body["detail"],
            "email_not_verified");
}

TEST_F(ServiceTest, SessionsExpire) {
  const auto token = newUser("ed@example.org");
  // 25 hours is simply beyond the life of the session newUser returns. The test pins no exact
  // lifetime, so a shorter one would pass too.
  advanceClock(std::chrono::hours(25));
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 401);
}

// Two sessions of one account are open. The one that changes the password stays signed in and the
// other ends.
TEST_F(ServiceTest, PasswordChangeEndsOtherSessions) {
  const auto first = newUser("fa@example.org");
  const auto second = login("fa@example.org");
  // Stops the test if the second login failed. With an empty token the later 401 for this session
  // would pass without proving anything.
  ASSERT_FALSE(second.empty());
  auto wrong = call("PUT", "/api/auth/profile/password", first,
                    Json{{"current_password", "not it"}, {"new_password", "new password 1"}});
  EXPECT_EQ(wrong.status, 400);  // never 401: that would sign the user out
  EXPECT_EQ(wrong.body["detail"], "wrong_current_password");
  // The current password is right here, so the refusal can only come from the strength check on
  // the new one.
  EXPECT_EQ(call("PUT", "/api/auth/profile/password", first,
                 Json{{"current_password", "correct horse"}, {"new_password", "short"}})
                .body["detail"],
            "password_too_weak");
  ASSERT_EQ(call("PUT", "/api/auth/profile/password", first,
                 Json{{"current_password", "correct horse"}, {"new_password", "new password 1"}})
                .status,
            200);
  EXPECT_EQ(call("GET", "/api/auth/me", second).status, 401);
  EXPECT_EQ(call("GET", "/api/auth/me", first).status, 200);
  // login tries the original password by default, so an empty result shows that the old password
  // no longer works; the next line shows that the new one does.
  EXPECT_TRUE(login("fa@example.org").empty());
  EXPECT_FALSE(login("fa@example.org", "new password 1").empty());
}

TEST_F(ServiceTest, PasswordResetWithEmailedCode) {
  const auto old = newUser("gi@example.org");
  EXPECT_EQ(call("POST", "/api/auth/forgot-password", "", Json{{"email", "zz@example.org"}})
                .body["detail"],
            "user_not_found");
  ASSERT_EQ(call("POST", "/api/auth/forgot-password", "", Json{{"email", "gi@example.org"}}).status,
            200);
  // The code has to be read after the forgot-password request, since that request is what mails
  // it.
  const auto code = latestCode("gi@example.org");
  auto reset =
      call("POST", "/api/auth/reset-password", "",
           Json{{"email", "gi@example.org"}, {"code", code}, {"new_password", "fresh pass 2"}});
  ASSERT_EQ(reset.status, 200) << reset.raw;
  // Unlike a password change made from within a session, a reset spares no session: the one opened
  // before it ends too.
  EXPECT_EQ(call("GET", "/api/auth/me", old).status, 401);
  EXPECT_FALSE(login("gi@example.org", "fresh pass 2").empty());
  // Used once only.
  EXPECT_EQ(
      call("POST", "/api/auth/reset-password", "",
           Json{{"email", "gi@example.org"}, {"code", code}, {"new_password", "other pass 3"}})
          .status,
      400);
}

// A reset code mailed earlier must die when the password or the address changes. Otherwise someone
// who can read the old mailbox could still take the account over afterwards.
TEST_F(ServiceTest, PasswordOrAddressChangesCancelEveryPendingCode) {
  struct Case {
    std::string what, email;
    // The callback returns void because a failing ASSERT macro expands to a plain return. It
    // leaves only the callback, so the loop body still runs on after a failed change.
    std::function<void(const std::string& token)> change;
  };
  for (const auto& c : std::vector<Case>{
           {"a password change", "oa@example.org",
            [&](const std::string& token) {
              ASSERT_EQ(call("PUT", "/api/auth/profile/password", token,
                             Json{{"current_password", "correct horse"},
                                  {"new_password", "fresh pass 2"}})
                            .status,
                        200);
            }},
           {"an e-mail change", "ob@example.org",
            [&](const std::string& token) {
              ASSERT_EQ(call("POST", "/api/auth/profile/email/request-change", token,
                             Json{{"new_email", "ob.new@example.org"},
                                  {"current_password", "correct horse"}})
                            .status,
                        200);
              // The confirmation code goes to the new address, so it is looked up there and not
              // under the address the account still has.
              ASSERT_EQ(call("POST", "/api/auth/profile/email/confirm-change", token,
                             Json{{"code", latestCode("ob.new@example.org")}})
                            .status,
                        200);
            }},
       }) {
    const auto token = newUser(c.email);
    // A reset code mailed to the address before the change.
    ASSERT_EQ(call("POST", "/api/auth/forgot-password", "", Json{{"email", c.email}}).status, 200);
    // Fetched before the change runs, so that it is the reset code issued under the old state of
    // the account.
    const auto code = latestCode(c.email);
    c.change(token);
    // After an e-mail change the account is known by its new address. Trying the code with the old
    // one would be refused as an unknown user and would prove nothing about the code.
    const auto account = c.what == "an e-mail change" ? "ob.new@example.org" : c.email;
    auto reset = call("POST", "/api/auth/reset-password", "",
                      Json{{"email", account}, {"code", code}, {"new_password", "taken over 9"}});
    EXPECT_EQ(reset.status, 400) << c.what << ": " << reset.raw;
    // A refusal status alone would not show that the password was left untouched, so the login
    // checks that the new one was never set.
    EXPECT_TRUE(login(account, "taken over 9").empty()) << c.what;
  }
}

TEST_F(ServiceTest, AddressChangeAndDeletionNeedTheCurrentPassword) {
  const auto token = newUser("pa@example.org");
  struct Case {
    std::string method, path;
    Json body;  // the request without current_password
  };
  const std::vector<Case> cases = {
      {"POST", "/api/auth/profile/email/request-change", Json{{"new_email", "pa.new@example.org"}}},
      {"POST", "/api/auth/delete-account", Json::object()},
      {"PUT", "/api/auth/profile/password", Json{{"new_password", "fresh pass 2"}}},
  };
  // A bearer token alone, or with a wrong password, changes nothing and keeps the session.
  for (const auto& c : cases) {
    // Null is a marker for leaving the field out; it is not sent. The other values are an empty
    // string, a wrong password and a number, so each of the three requests is refused in four
    // ways, 12 calls in all.
    for (const Json& password : {Json(nullptr), Json(""), Json("not it"), Json(12)}) {
      Json body = c.body;
      if (!password.is_null()) body["current_password"] = password;
      const auto answer = call(c.method, c.path, token, body);
      EXPECT_EQ(answer.status, 400) << c.path << " " << password.dump();
      EXPECT_EQ(answer.body["detail"], "wrong_current_password") << c.path << " " << answer.raw;
    }
  }
  // Also a body-less deletion.
  EXPECT_EQ(call("POST", "/api/auth/delete-account", token).body["detail"],
            "wrong_current_password");
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 200);
  // No mail may have gone to the new address: the password has to be checked before a code is
  // sent.
  EXPECT_TRUE(latestCode("pa.new@example.org").empty());
  // Thirteen refused requests come before this login, 12 from the loops and one without a body. It
  // must still pass, so the default limits have to leave room for those that count as failed
  // guesses.
  EXPECT_FALSE(login("pa@example.org").empty());
}

TEST_F(ServiceTest, WrongCurrentPasswordsCountAsFailedLogins) {
  // A limit of three keeps the test short. It is set before the account is made, so the guesses
  // below meet it from the start.
  restart([](ServerOptions& o) { o.limits.loginPerAccount = 3; });
  const auto token = newUser("pb@example.org");
  for (int i = 0; i < 3; ++i) {
    // Three wrong guesses still get the ordinary answer. The fourth request is stopped by the
    // limit with 429 even though its password is right.
    EXPECT_EQ(call("POST", "/api/auth/delete-account", token, Json{{"current_password", "guess"}})
                  .body["detail"],
              "wrong_current_password");
  }
  // The guesses are spent: neither the next one, the right one, nor a login gets through.
  EXPECT_EQ(
      call("POST", "/api/auth/delete-account", token, Json{{"current_password", "correct horse"}})
          .status,
      429);
  // The login endpoint is blocked as well although nobody guessed there, so both share one count
  // per account. With separate counts, guesses could go on through the other route.
  EXPECT_EQ(call("POST", "/api/auth/login", "",
                 Json{{"email", "pb@example.org"}, {"password", "correct horse"}})
                .status,
            429);
  // The limit stops password checks only; the session that is already open keeps working.
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 200);
}

TEST_F(ServiceTest, SignOutEverywhereEndsEverySession) {
  const auto first = newUser("oc@example.org");
  const auto second = login("oc@example.org");
  ASSERT_FALSE(second.empty());
  // Called with the second token, yet it must end the first session too, along with the one that
  // made the call.
  EXPECT_EQ(call("POST", "/api/auth/logout-all", second).status, 200);
  EXPECT_EQ(call("GET", "/api/auth/me", first).status, 401);
  EXPECT_EQ(call("GET", "/api/auth/me", second).status, 401);
  EXPECT_FALSE(login("oc@example.org").empty());
}

TEST_F(ServiceTest, EmailChangeUsesCodeSentToNewAddress) {
  const auto token = newUser("ha@example.org");
  newUser("taken@example.org");
  // The password is right, so only the address already held by the other account can be the reason
  // for this refusal.
  EXPECT_EQ(call("POST", "/api/auth/profile/email/request-change", token,
                 Json{{"new_email", "taken@example.org"}, {"current_password", "correct horse"}})
                .body["detail"],
            "email_already_registered");
  ASSERT_EQ(call("POST", "/api/auth/profile/email/request-change", token,
                 Json{{"new_email", "ha.new@example.org"}, {"current_password", "correct horse"}})
                .status,
            200);
  const auto code = latestCode("ha.new@example.org");
  ASSERT_EQ(code.size(), 6u);
  auto confirmed =
      call("POST", "/api/auth/profile/email/confirm-change", token, Json{{"code", code}});
  ASSERT_EQ(confirmed.status, 200);
  EXPECT_EQ(confirmed.body["new_email"], "ha.new@example.org");
  // The confirmed address takes over the login completely: the new one works with the unchanged
  // password and the old one no longer does.
  EXPECT_FALSE(login("ha.new@example.org").empty());
  EXPECT_TRUE(login("ha@example.org").empty());
}

TEST_F(ServiceTest, AccountSettingsReturnTheUser) {
  const auto token = newUser("io@example.org");
  EXPECT_EQ(call("PUT", "/api/auth/profile/update", token, Json{{"name", "  Io  "}}).body["name"],
            "Io");
  // A name of spaces is empty once trimmed, as the line above trims its input, so it is refused
  // just like an empty name at sign-up.
  EXPECT_EQ(call("PUT", "/api/auth/profile/update", token, Json{{"name", "   "}}).status, 400);
  EXPECT_EQ(
      call("PUT", "/api/auth/profile/language", token, Json{{"language", "pl"}}).body["language"],
      "pl");
  EXPECT_EQ(call("PUT", "/api/auth/profile/language", token, Json{{"language", "xx"}}).status, 400);
  EXPECT_EQ(call("POST", "/api/auth/accept-responsibility", token).body["accepted_responsibility"],
            true);
}

TEST_F(ServiceTest, DiverProfilePartialUpdate) {
  const auto token = newUser("ju@example.org");
  // Only two fields are sent. The others must keep their values, which is why gf_high is still
  // expected to be the default of 70.
  auto updated = call("PUT", "/api/auth/profile/diver", token,
                      Json{{"measurement_system", "imperial"}, {"gf_low", 40}});
  ASSERT_EQ(updated.status, 200);
  EXPECT_EQ(updated.body["measurement_system"], "imperial");
  EXPECT_EQ(updated.body["gf_low"], 40);
  EXPECT_EQ(updated.body["gf_high"], 70);
  // The bad values are a number sent as a string, an unknown unit system, the integer 1 for
  // round_stops_to_minutes and a negative rate. Each must be refused, not converted or clamped.
  for (const auto& bad : {Json{{"gf_low", "40"}}, Json{{"measurement_system", "furlongs"}},
                          Json{{"round_stops_to_minutes", 1}}, Json{{"sac_rate", -3}}}) {
    EXPECT_EQ(call("PUT", "/api/auth/profile/diver", token, bad).status, 400) << bad.dump();
  }
  // The refused updates, one of which aimed at gf_low itself, must not have touched the stored
  // profile.
  EXPECT_EQ(call("GET", "/api/auth/profile/diver", token).body["gf_low"], 40);
}

TEST_F(ServiceTest, AvatarIsCroppedStoredAndServed) {
  const auto token = newUser("ka@example.org");
  // The crop fits exactly: columns 50 to 250 of 300, and the full height of 200.
  auto uploaded = multipart("PUT", "/api/auth/profile/avatar", token,
                            {{"avatar", makePng(300, 200), "me.png", "image/png"},
                             {"crop_x", "50", "", ""},
                             {"crop_y", "0", "", ""},
                             {"crop_width", "200", "", ""},
                             {"crop_height", "200", "", ""}});
  ASSERT_EQ(uploaded.status, 200) << uploaded.raw;
  const std::string large = uploaded.body["avatar"]["large"];
  // Cuts the avatar address down to its path, since call takes a path. If "/api/" were missing,
  // find would return npos and substr would throw, failing the test.
  const auto path = large.substr(large.find("/api/"));
  // No token is sent: avatars have to load without one, as an image tag in a page cannot add an
  // Authorization header.
  auto image = call("GET", path);
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.header("Content-Type"), "image/jpeg");
  // FF D8 opens every JPEG file. The upload was a PNG, so this shows that the picture was really
  // converted and not just relabelled.
  EXPECT_EQ(image.raw.substr(0, 2), "\xFF\xD8");

  struct Case {
    std::string file;
    std::string cropX;
    int status;
  };
  // In the second row the crop would end at column 150 of a 100 pixel wide image. The last file is
  // one byte over 5 MiB and is not an image either; 413 instead of 400 shows that size is judged
  // before the content.
  for (const auto& c : std::vector<Case>{{"not an image", "0", 400},
                                         {makePng(100, 100), "50", 400},  // crop leaves the image
                                         {std::string(5 * 1024 * 1024 + 1, 'x'), "0", 413}}) {
    auto reply = multipart("PUT", "/api/auth/profile/avatar", token,
                           {{"avatar", c.file, "a.png", "image/png"},
                            {"crop_x", c.cropX, "", ""},
                            {"crop_y", "0", "", ""},
                            {"crop_width", "100", "", ""},
                            {"crop_height", "100", "", ""}});
    EXPECT_EQ(reply.status, c.status);
    EXPECT_TRUE(reply.body.contains("detail"));
  }
  // The address from the first upload is still in place, so none of the refused uploads replaced
  // the picture.
  EXPECT_EQ(call("GET", "/api/auth/me", token).body["avatar"]["large"], large);
}

TEST_F(ServiceTest, SignUpWithCroppedAvatar) {
  auto reply = multipart("POST", "/api/auth/signup", "",
                         {{"email", "ko@example.org", "", ""},
                          {"name", "Ko", "", ""},
                          {"password", "correct horse", "", ""},
                          {"language", "de", "", ""},
                          {"avatar", makePng(120, 80), "ko.png", "image/png"},
                          {"crop_x", "10", "", ""},
                          {"crop_y", "0", "", ""},
                          {"crop_width", "80", "", ""},
                          {"crop_height", "80", "", ""}});
  ASSERT_EQ(reply.status, 201) << reply.raw;
  auto verified = call("POST", "/api/auth/verify-email", "",
                       Json{{"email", "ko@example.org"}, {"code", latestCode("ko@example.org")}});
  ASSERT_EQ(verified.status, 200);
  EXPECT_EQ(verified.body["user"]["language"], "de");
  ASSERT_TRUE(verified.body["user"].contains("avatar"));
  const std::string small = verified.body["user"]["avatar"]["small"];
  EXPECT_EQ(call("GET", small.substr(small.find("/api/"))).status, 200);

  // A refused picture leaves no account behind.
  auto refused = multipart("POST", "/api/auth/signup", "",
                           {{"email", "kp@example.org", "", ""},
                            {"name", "Kp", "", ""},
                            {"password", "correct horse", "", ""},
                            {"avatar", "garbage", "kp.png", "image/png"}});
  EXPECT_EQ(refused.status, 400);
  // A 201 instead of 409 proves that the refused sign-up did not keep the address.
  EXPECT_EQ(signUp("kp@example.org").status, 201);
}

TEST_F(ServiceTest, ServesBuiltInterfaceWithIndexFallback) {
  const auto ui = dataDir_ / "ui";
  std::filesystem::create_directories(ui / "assets");
  // The temporary streams close at the end of their statements, so both files are complete on disk
  // before the service restarts with this folder.
  std::ofstream(ui / "index.html") << "<html>app</html>";
  std::ofstream(ui / "assets" / "app.js") << "console.log(1)";
  restart([&](ServerOptions& o) { o.uiDir = ui; });
  EXPECT_EQ(call("GET", "/assets/app.js").raw, "console.log(1)");
  // No such file exists, so the index page is served and the interface can handle the path itself.
  // Paths under /api/ are left out of this: a mistyped call must get a JSON 404, not a page with
  // status 200.
  EXPECT_EQ(call("GET", "/dive-planner").raw, "<html>app</html>");
  EXPECT_EQ(call("GET", "/").raw, "<html>app</html>");
  auto api = call("GET", "/api/no-such-thing");
  EXPECT_EQ(api.status, 404);
  EXPECT_EQ(api.body["detail"], "not_found");
}

TEST_F(ServiceTest, DeletedAccountLosesEverything) {
  const auto token = newUser("lu@example.org");
  ASSERT_EQ(call("POST", "/api/dive-plans", token, Json{{"name", "Wreck"}}).status, 201);
  auto share = call("POST", "/api/shared-plans", token, Json{{"name", "Wreck"}});
  const std::string shareToken = share.body["share_token"];
  ASSERT_EQ(
      call("POST", "/api/auth/delete-account", token, Json{{"current_password", "correct horse"}})
          .status,
      200);
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 401);
  // The share is read without a token, so the deleted session cannot explain the refusal: 404
  // means that the shared plan itself is gone.
  EXPECT_EQ(call("GET", "/api/shared-plans/" + shareToken).status, 404);
  EXPECT_TRUE(login("lu@example.org").empty());
  // The address is free again.
  EXPECT_EQ(signUp("lu@example.org").status, 201);
}

TEST_F(ServiceTest, LimitsAnswer429WithRetryAfter) {
  restart([](ServerOptions& o) { o.limits.loginPerAccount = 3; });
  newUser("mo@example.org");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(call("POST", "/api/auth/login", "",
                   Json{{"email", "mo@example.org"}, {"password", "wrong"}})
                  .status,
              401);
  }
  // The fourth attempt has the right password and is refused all the same, so the limit is applied
  // before the password can let anyone in.
  auto limited = call("POST", "/api/auth/login", "",
                      Json{{"email", "mo@example.org"}, {"password", "correct horse"}});
  EXPECT_EQ(limited.status, 429);
  // stoi throws if the header is missing or not a number, so this line also checks that
  // Retry-After is given in seconds and not as a date.
  EXPECT_GT(std::stoi(limited.header("Retry-After")), 0);
  advanceClock(std::chrono::minutes(16));
  EXPECT_FALSE(login("mo@example.org").empty());

  // The account made earlier has to survive the restart, because forgot-password refuses an
  // address it does not know.
  restart([](ServerOptions& o) { o.limits.resendsPerAccount = 2; });
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(
        call("POST", "/api/auth/forgot-password", "", Json{{"email", "mo@example.org"}}).status,
        200);
  }
  EXPECT_EQ(call("POST", "/api/auth/forgot-password", "", Json{{"email", "mo@example.org"}}).status,
            429);

  // Code checks are limited per account too, whatever the address.
  restart([](ServerOptions& o) { o.limits.codeChecksPerAccount = 3; });
  const Json guess = {
      {"email", "mo@example.org"}, {"code", "999999"}, {"new_password", "abcdefgh"}};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(call("POST", "/api/auth/reset-password", "", guess).status, 400);
  // Wrong codes answer 400, so the 429 on the fourth try can only come from the limit. The limit
  // of three also lies below the five wrong tries that use up a code.
  EXPECT_EQ(call("POST", "/api/auth/reset-password", "", guess).status, 429);
}

TEST_F(ServiceTest, CorsAllowsOnlyConfiguredOrigins) {
  auto preflight =
      call("OPTIONS", "/api/auth/me", "", std::string(), {{"Origin", "app://vodozor"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "app://vodozor");
  // Without Authorization in this list a browser would refuse to send the bearer token from the
  // desktop's page, and every signed-in call from there would fail.
  EXPECT_NE(preflight.header("Access-Control-Allow-Headers").find("Authorization"),
            std::string::npos);
  // The real request needs the headers as well as the preflight. Without them the browser would
  // hide the answer from the page, even an error that the page has to show.
  auto plain = call("GET", "/api/auth/me", "", std::string(), {{"Origin", "app://vodozor"}});
  EXPECT_EQ(plain.header("Access-Control-Allow-Origin"), "app://vodozor");
  // Vary tells caches that the answer depends on the origin, so a stored reply for one origin is
  // not handed to another.
  EXPECT_EQ(plain.header("Vary"), "Origin");
  auto foreign =
      call("OPTIONS", "/api/auth/me", "", std::string(), {{"Origin", "https://evil.example"}});
  EXPECT_EQ(foreign.header("Access-Control-Allow-Origin"), "");
  EXPECT_GE(foreign.status, 400);
}

TEST_F(ServiceTest, PagesOfOtherSitesChangeNothing) {
  const auto token = newUser("cs@example.org");
  // The port is known only once the server runs, so the service's own origin is put together here.
  const auto own = "http://127.0.0.1:" + std::to_string(server_->port());
  const httplib::MultipartFormDataItems signup = {{"email", "cs.new@example.org", "", ""},
                                                  {"name", "New", "", ""},
                                                  {"password", "correct horse", "", ""}};
  struct Case {
    std::string what, method, path, body, type;
    httplib::Headers headers;
    int status;
  };
  // Holds valid credentials, so a 403 below cannot be blamed on the password. The name hides the
  // login helper for the rest of this test.
  const std::string login = R"({"email":"cs@example.org","password":"correct horse"})";
  // Origins must match as a whole: one row merely begins with the service's own host and another
  // differs only in its port. The deletion carries no token, so its 403 instead of 401 shows that
  // the origin is checked before the session. The read passes because a GET changes nothing.
  for (const auto& c : std::vector<Case>{
           {"a form post",
            "POST",
            "/api/auth/login",
            login,
            "application/x-www-form-urlencoded",
            {{"Origin", "https://evil.example"}},
            403},
           {"a text/plain post",
            "POST",
            "/api/auth/login",
            login,
            "text/plain",
            {{"Origin", "https://evil.example"}},
            403},
           {"a JSON post",
            "POST",
            "/api/auth/login",
            login,
            "application/json",
            {{"Origin", "http://127.0.0.1.evil.example"}},
            403},
           {"an opaque origin",
            "POST",
            "/api/auth/login",
            login,
            "application/json",
            {{"Origin", "null"}},
            403},
           {"another port",
            "POST",
            "/api/auth/login",
            login,
            "application/json",
            {{"Origin", "http://127.0.0.1:1"}},
            403},
           {"no Origin, a cross-site fetch",
            "POST",
            "/api/auth/login",
            login,
            "application/json",
            {{"Sec-Fetch-Site", "cross-site"}},
            403},
           {"a deletion",
            "DELETE",
            "/api/dive-plans/1",
            "",
            "",
            {{"Origin", "https://evil.example"}},
            403},
           {"the service's own page",
            "POST",
            "/api/auth/login",
            login,
            "application/json",
            {{"Origin", own}, {"Sec-Fetch-Site", "same-origin"}},
            200},
           {"the desktop's page",
            "POST",
            "/api/auth/login",
            login,
            "application/json",
            {{"Origin", "app://vodozor"}},
            200},
           {"a tool without Origin", "POST", "/api/auth/login", login, "application/json", {}, 200},
           {"a read from another site",
            "GET",
            "/api/auth/me",
            "",
            "",
            {{"Origin", "https://evil.example"}, {"Authorization", "Bearer " + token}},
            200},
       }) {
    // Rows with a body go straight through the HTTP client, because the content type has to be
    // chosen freely. That branch ignores the method, so any new row with a body must be a POST.
    auto reply = c.body.empty() ? call(c.method, c.path, "", std::string(), c.headers)
                                : toReply(client_->Post(c.path, c.headers, c.body, c.type));
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.raw;
    if (c.status == 403) {
      EXPECT_EQ(reply.body["detail"], "cross_site_request") << c.what;
    }
  }
  // A multipart sign-up from another site makes no account.
  EXPECT_EQ(toReply(client_->Post("/api/auth/signup", {{"Origin", "https://evil.example"}}, signup))
                .status,
            403);
  // Sign-up mails a code, so an empty result shows that the refused request did not get as far as
  // creating an account.
  EXPECT_TRUE(latestCode("cs.new@example.org").empty());
}

TEST_F(ServiceTest, MalformedAccountRequestsAnswer4xx) {
  const auto token = newUser("ne@example.org");
  struct Case {
    std::string method, path, body;
  };
  // Covers broken JSON, an array in place of an object, values of the wrong type, a null, missing
  // fields and an empty subject. Bodies are raw strings because some of them could not be built as
  // the expected JSON.
  for (const auto& c : std::vector<Case>{
           {"POST", "/api/auth/login", "{not json"},
           {"POST", "/api/auth/login", "[1,2]"},
           {"POST", "/api/auth/login", R"({"email": 5, "password": "x"})"},
           {"POST", "/api/auth/login", R"({"email": "ne@example.org"})"},
           {"POST", "/api/auth/verify-email", R"({"email": "ne@example.org", "code": null})"},
           {"PUT", "/api/auth/profile/update", R"({"name": ["x"]})"},
           {"POST", "/api/auth/signup", R"({"email": "q@example.org"})"},
           {"POST", "/api/contact/",
            R"({"email": "q@example.org", "subject": "", "message": "x"})"},
       }) {
    auto reply = call(c.method, c.path, token, c.body);
    EXPECT_GE(reply.status, 400) << c.path << " " << c.body;
    // Bad input must end as a client error with a detail. A 5xx would mean that a parse or type
    // error got past the request handling.
    EXPECT_LT(reply.status, 500) << c.path << " " << c.body;
    EXPECT_TRUE(reply.body.contains("detail")) << c.path << " " << c.body;
  }
  EXPECT_EQ(call("GET", "/api/auth/me", token).status, 200);
}

TEST_F(ServiceTest, ContactMessageIsMailedAndLogged) {
  // The subject carries a line break followed by a Bcc line. Copied unchanged into the mail, it
  // would end the subject header and add a hidden recipient.
  auto reply = call("POST", "/api/contact/", "",
                    Json{{"email", "who@example.org"},
                         {"subject", "Hi\r\nBcc: victim@example.org"},
                         {"message", "Hello"},
                         {"recipient_token", ""}});
  ASSERT_EQ(reply.status, 200);
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_ / "outbox")) {
    std::ifstream in(entry.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The outbox may hold other mail, so only messages to the contact address are examined.
    if (text.find("To: contact@vodozor.app") == std::string::npos) continue;
    found = true;
    // Only a line that starts with Bcc is forbidden. The same letters may remain inside the
    // subject, where they do no harm.
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);  // no header injection
  }
  // Without this the test would pass on an outbox that holds no contact message, as the check in
  // the loop would never run.
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vodozor::service::testing
