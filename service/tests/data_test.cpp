// Stored data over HTTP: plans, tanks, folders, shares and administration, each user seeing only
// their own records.
#include <array>
#include <future>
#include <set>

#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

// Exercises stored records purely through HTTP requests, judging the service by status codes and
// JSON replies. A test obtains tokens from newUser or newAdmin, builds bodies with planDocument
// and tank, and takes ids from the replies to form later paths. Folders are created before the
// records filed in them, because a record refers to its folder by id. Refusals are usually
// followed by a fresh read, so that a request which answers with an error but still changes data
// is caught too.
Json planDocument(const std::string& name, Json folderId = nullptr) {
  return {{"name", name},
          {"folder_id", folderId},
          {"max_depth", 39.5},
          {"bottom_time", 20},
          {"total_runtime", 61.4},
          {"circuit_type", "open"},
          {"environment", {{"water_type", "salt"}, {"altitude", 0}}},
          {"ccr_config", {{"setpoint", {{"lowSetpoint", 0.7}}}}},
          {"final_tissue_state", {{"n2", Json::array({0.79, 0.8})}, {"he", Json::array({0, 0})}}}};
}

// The defaults form a valid tank: oxygen and helium are percentages and 32 + 0 stays within 100,
// unlike the 80 + 40 mix refused in the malformed-body test. A null folder leaves the tank
// unfiled.
Json tank(const std::string& name, Json folderId = nullptr) {
  return {{"name", name},          {"folder_id", folderId}, {"o2", 32},        {"he", 0},
          {"is_bottom_gas", true}, {"is_deco_gas", false},  {"tank_count", 2}, {"volume", 12},
          {"start_pressure", 232}, {"reserve_pressure", 50}};
}

// A reply object without an id yields -1, so a failed creation surfaces in a later check. The
// typed default also makes the id read as 64 bits.
std::int64_t idOf(const Reply& reply) { return reply.body.value("id", std::int64_t{-1}); }

TEST_F(ServiceTest, PlanDocumentIsKeptAsSentAndListed) {
  const auto token = newUser("pa@example.org");
  auto folder = call("POST", "/api/dive-plan-folders", token, Json{{"name", " Reef "}});
  ASSERT_EQ(folder.status, 201);
  // The name was sent with a space on either side and comes back trimmed.
  EXPECT_EQ(folder.body["name"], "Reef");
  auto created = call("POST", "/api/dive-plans", token, planDocument("Blue Hole", idOf(folder)));
  ASSERT_EQ(created.status, 201) << created.raw;

  auto plan = call("GET", "/api/dive-plans/" + std::to_string(idOf(created)), token).body;
  const auto sent = planDocument("Blue Hole", idOf(folder));
  // Compared key by key because the reply also carries fields that were not sent, such as the id.
  // Nested objects must match in full.
  for (const char* key : {"environment", "ccr_config", "final_tissue_state", "max_depth"}) {
    EXPECT_EQ(plan[key], sent[key]) << key;
  }
  EXPECT_EQ(plan["id"], idOf(created));

  auto list = call("GET", "/api/dive-plans", token).body;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["folder_name"], "Reef");
  EXPECT_EQ(list[0]["circuit_type"], "open");
  EXPECT_DOUBLE_EQ(list[0]["total_runtime"].get<double>(), 61.4);
  // The count belongs to the folder listing and must reflect the plan filed above.
  EXPECT_EQ(call("GET", "/api/dive-plan-folders", token).body[0]["plan_count"], 1);

  // Moving only changes the folder; a whole document replaces the plan.
  const auto path = "/api/dive-plans/" + std::to_string(idOf(created));
  // A body holding nothing but folder_id is a move, and null takes the plan out of its folder. The
  // name checked below would be lost if this body were treated as a whole document.
  ASSERT_EQ(call("PUT", path, token, Json{{"folder_id", nullptr}}).status, 200);
  plan = call("GET", path, token).body;
  EXPECT_TRUE(plan["folder_id"].is_null());
  EXPECT_EQ(plan["name"], "Blue Hole");
  auto replaced = planDocument("Blue Hole 2");
  replaced["max_depth"] = 45;
  ASSERT_EQ(call("PUT", path, token, replaced).status, 200);
  // 45 was sent as an integer; JSON numbers compare by value, so it equals 45.0.
  EXPECT_EQ(call("GET", "/api/dive-plans", token).body[0]["max_depth"], 45.0);
  EXPECT_EQ(call("DELETE", path, token).status, 200);
  EXPECT_EQ(call("GET", path, token).status, 404);
}

TEST_F(ServiceTest, ParallelCreationsAreAllAcknowledgedAndKept) {
  // Creations of two divers from eight clients at once (SQLite commits them in shared batches):
  // every acknowledged one is stored, under its own id and diver, and nothing else is.
  const std::array tokens = {newUser("pa@example.org"), newUser("pb@example.org")};
  std::vector<std::future<std::vector<std::pair<int, std::int64_t>>>> clients;
  for (int c = 0; c < 8; ++c) {
    // The client number is captured by value because the loop changes it while the threads run.
    // The tokens are captured by reference and outlive the threads, since destroying a future from
    // std::async waits for its task.
    clients.push_back(std::async(std::launch::async, [&, c] {
      httplib::Client client("127.0.0.1", server_->port());
      std::vector<std::pair<int, std::int64_t>> created;
      for (int i = 0; i < 25; ++i) {
        // Even clients write for the first diver and odd ones for the second. Names do not
        // collide: client 3, for example, writes 300 to 324.
        const auto reply = toReply(
            client.Post("/api/dive-plans", {{"Authorization", "Bearer " + tokens[c % 2]}},
                        planDocument(std::to_string(c * 100 + i)).dump(), "application/json"));
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this lambda
        // returns a value.
        EXPECT_EQ(reply.status, 201) << reply.raw;
        created.emplace_back(c % 2, idOf(reply));
      }
      return created;
    }));
  }
  std::array<std::set<std::int64_t>, 2> acknowledged;
  for (auto& client : clients) {
    for (const auto& [diver, id] : client.get()) acknowledged[diver].insert(id);
  }
  for (int diver = 0; diver < 2; ++diver) {
    std::set<std::int64_t> listed;
    for (const auto& plan : call("GET", "/api/dive-plans", tokens[diver]).body) {
      listed.insert(plan["id"].get<std::int64_t>());
    }
    // Four clients with 25 creations each make 100. The ids are in a set, so an id handed out
    // twice would leave fewer.
    EXPECT_EQ(acknowledged[diver].size(), 100u);
    // Equality works both ways: a lost plan would be missing from the list, and a plan stored
    // under the wrong diver would be an extra.
    EXPECT_EQ(listed, acknowledged[diver]) << diver;
  }
}

TEST_F(ServiceTest, DeletingFolderMovesItemsOut) {
  const auto token = newUser("qu@example.org");
  auto planFolder = idOf(call("POST", "/api/dive-plan-folders", token, Json{{"name", "Deep"}}));
  auto tankFolder = idOf(call("POST", "/api/saved-tank-folders", token, Json{{"name", "Deco"}}));
  ASSERT_EQ(call("POST", "/api/dive-plans", token, planDocument("P", planFolder)).status, 201);
  ASSERT_EQ(call("POST", "/api/saved-tanks", token, tank("T", tankFolder)).status, 201);

  EXPECT_EQ(call("DELETE", "/api/dive-plan-folders/" + std::to_string(planFolder), token).status,
            200);
  EXPECT_EQ(call("DELETE", "/api/saved-tank-folders/" + std::to_string(tankFolder), token).status,
            200);
  auto plans = call("GET", "/api/dive-plans", token).body;
  auto tanks = call("GET", "/api/saved-tanks", token).body;
  ASSERT_EQ(plans.size(), 1u);
  ASSERT_EQ(tanks.size(), 1u);
  // A null folder on a record that is still listed shows that deleting the folder detached its
  // contents instead of deleting them with it.
  EXPECT_TRUE(plans[0]["folder_id"].is_null());
  EXPECT_TRUE(tanks[0]["folder_id"].is_null());
  EXPECT_EQ(tanks[0]["o2"], 32);
  EXPECT_TRUE(call("GET", "/api/dive-plan-folders", token).body.empty());
}

TEST_F(ServiceTest, UsersSeeOnlyTheirOwnRecords) {
  const auto owner = newUser("ra@example.org");
  const auto other = newUser("sa@example.org");
  const auto planFolder =
      idOf(call("POST", "/api/dive-plan-folders", owner, Json{{"name", "Mine"}}));
  const auto tankFolder =
      idOf(call("POST", "/api/saved-tank-folders", owner, Json{{"name", "Mine"}}));
  const auto plan = idOf(call("POST", "/api/dive-plans", owner, planDocument("Mine", planFolder)));
  const auto tankId = idOf(call("POST", "/api/saved-tanks", owner, tank("Mine", tankFolder)));
  const auto p = [](const char* base, std::int64_t id) { return base + std::to_string(id); };

  // A null body marks a request sent without one; the loop below picks the matching form of call.
  struct Case {
    std::string method, path;
    Json body;
  };
  // The plan gets two PUT cases because replacing a document and moving it to another folder are
  // different operations, and each must check the owner.
  const std::vector<Case> cases = {
      {"GET", p("/api/dive-plans/", plan), nullptr},
      {"PUT", p("/api/dive-plans/", plan), planDocument("Stolen")},
      {"PUT", p("/api/dive-plans/", plan), Json{{"folder_id", nullptr}}},
      {"DELETE", p("/api/dive-plans/", plan), nullptr},
      {"GET", p("/api/saved-tanks/", tankId), nullptr},
      {"PUT", p("/api/saved-tanks/", tankId), tank("Stolen")},
      {"DELETE", p("/api/saved-tanks/", tankId), nullptr},
      {"PUT", p("/api/dive-plan-folders/", planFolder), Json{{"name", "Stolen"}}},
      {"DELETE", p("/api/dive-plan-folders/", planFolder), nullptr},
      {"PUT", p("/api/saved-tank-folders/", tankFolder), Json{{"name", "Stolen"}}},
      {"DELETE", p("/api/saved-tank-folders/", tankFolder), nullptr},
  };
  for (const auto& c : cases) {
    auto reply =
        c.body.is_null() ? call(c.method, c.path, other) : call(c.method, c.path, other, c.body);
    // The answer is 404, the same as for a record that has been deleted, so it does not tell the
    // caller that the id exists.
    EXPECT_EQ(reply.status, 404) << c.method << " " << c.path;
  }
  // Filing one's own record into someone else's folder is refused the same way.
  EXPECT_EQ(call("POST", "/api/dive-plans", other, planDocument("X", planFolder)).status, 404);
  EXPECT_EQ(call("POST", "/api/saved-tanks", other, tank("X", tankFolder)).status, 404);
  // The empty lists also show that the two refused creations stored nothing, and a count of one
  // shows that no DELETE took effect for the owner.
  for (const char* list : {"/api/dive-plans", "/api/saved-tanks", "/api/dive-plan-folders",
                           "/api/saved-tank-folders"}) {
    EXPECT_TRUE(call("GET", list, other).body.empty()) << list;
    EXPECT_EQ(call("GET", list, owner).body.size(), 1u) << list;
  }
  // The names and the folder link are read back as the owner, since a PUT could have written its
  // change and still answered 404.
  EXPECT_EQ(call("GET", p("/api/dive-plans/", plan), owner).body["name"], "Mine");
  EXPECT_EQ(call("GET", p("/api/saved-tanks/", tankId), owner).body["folder_id"], tankFolder);
  EXPECT_EQ(call("GET", "/api/dive-plan-folders", owner).body[0]["name"], "Mine");
}

TEST_F(ServiceTest, SharesArePublicByToken) {
  const auto token = newUser("ta@example.org");
  ASSERT_EQ(call("PUT", "/api/auth/profile/update", token, Json{{"name", "Tamsin"}}).status, 200);
  auto doc = planDocument("Shared");
  doc.erase("folder_id");
  auto shared = call("POST", "/api/shared-plans", token, doc);
  ASSERT_EQ(shared.status, 201);
  const std::string shareToken = shared.body["share_token"];
  // 22 characters from a 64-letter alphabet carry 22 x 6 = 132 bits, the shortest length that can
  // hold 128 bits.
  EXPECT_GE(shareToken.size(), 22u);
  // These characters need no escaping in a URL, which is why the token can be appended to the path
  // below as it is.
  EXPECT_EQ(shareToken.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);

  auto read = call("GET", "/api/shared-plans/" + shareToken);  // no authorisation
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.body["name"], "Shared");
  EXPECT_EQ(read.body["shared_by_name"], "Tamsin");
  EXPECT_TRUE(read.body.contains("created_at"));
  EXPECT_EQ(read.body["final_tissue_state"], doc["final_tissue_state"]);
  EXPECT_EQ(call("GET", "/api/shared-plans/unknown-token").status, 404);
  // Reading a share needs no login, but creating one does.
  EXPECT_EQ(call("POST", "/api/shared-plans", "", doc).status, 401);
}

TEST_F(ServiceTest, AdministrationIsForSuperusersOnly) {
  const auto user = newUser("ua@example.org");
  const auto admin = newAdmin("root@example.org");
  ASSERT_FALSE(admin.empty());
  // newUser gives only a token, so the id for the administration paths is asked for with it.
  const auto userId = call("GET", "/api/auth/me", user).body["id"].get<std::int64_t>();
  const auto u = "/api/admin/users/" + std::to_string(userId);
  struct Case {
    std::string method, path;
  };
  const std::vector<Case> paths = {{"GET", "/api/admin/users?page=1"},
                                   {"GET", u},
                                   {"PUT", u},
                                   {"DELETE", u},
                                   {"GET", "/api/admin/emails?page=1"},
                                   {"GET", "/api/admin/emails/1"}};
  // An ordinary user gets 403 and a request without a token 401. The DELETE and PUT cases must
  // have no effect, because the same user is looked up and changed further down.
  for (const auto& c : paths) {
    EXPECT_EQ(call(c.method, c.path, user, std::string("{}")).status, 403) << c.path;
    EXPECT_EQ(call(c.method, c.path, "", std::string("{}")).status, 401) << c.path;
  }

  auto users = call("GET", "/api/admin/users?page=1&search=ua%40", admin);
  ASSERT_EQ(users.status, 200);
  EXPECT_EQ(users.body["total"], 1);
  EXPECT_EQ(users.body["pages"], 1);
  EXPECT_EQ(users.body["items"][0]["email"], "ua@example.org");
  auto nobody = call("GET", "/api/admin/users?page=1&search=%25zz", admin);
  EXPECT_EQ(nobody.body["total"], 0);
  // An empty result still reports one page, where dividing zero items by a page size would give 0.
  EXPECT_EQ(nobody.body["pages"], 1);

  auto detail = call("GET", u, admin).body;
  EXPECT_EQ(detail["diver_profile"]["measurement_system"], "metric");
  // The single entry is the verification mail logged when the account was created.
  EXPECT_EQ(detail["email_logs"]["total"], 1);
  EXPECT_EQ(detail["email_logs"]["items"][0]["email_type"], "verification");

  auto emails = call("GET", "/api/admin/emails?page=1&email_type=verification&status=sent", admin);
  ASSERT_EQ(emails.status, 200);
  // Only a lower bound, because this listing spans the mail of all users.
  EXPECT_GE(emails.body["total"].get<int>(), 1);
  const auto emailId = emails.body["items"][0]["id"].get<std::int64_t>();
  auto email = call("GET", "/api/admin/emails/" + std::to_string(emailId), admin).body;
  EXPECT_FALSE(email["events"].empty());
  EXPECT_TRUE(email.contains("sendgrid_message_id"));

  // Deactivating ends the user's access; deleting removes the account.
  ASSERT_EQ(call("PUT", u, admin, Json{{"is_active", false}}).status, 200);
  // The token was issued before the deactivation, so it must be refused on its next use and not
  // merely at the next login.
  EXPECT_EQ(call("GET", "/api/auth/me", user).status, 401);
  // A string is not converted to a boolean; the wrong type is refused.
  EXPECT_EQ(call("PUT", u, admin, Json{{"is_active", "no"}}).status, 400);
  ASSERT_EQ(call("DELETE", u, admin).status, 200);
  EXPECT_EQ(call("GET", u, admin).status, 404);
}

TEST_F(ServiceTest, InjectionAndMalformedBodiesLeaveDataIntact) {
  const auto token = newUser("va@example.org");
  ASSERT_EQ(call("POST", "/api/dive-plans", token, planDocument("Keep")).status, 201);
  // The quote and bracket would end a string literal and its value list if the name were pasted
  // into an SQL statement.
  const std::string evil = "x'); DROP TABLE plans; --";
  ASSERT_EQ(call("POST", "/api/dive-plans", token, planDocument(evil)).status, 201);
  struct Case {
    std::string method, path, body;
  };
  // The cases cover text that is not complete JSON, values of the wrong type, missing or blank
  // names, and ids that are not whole numbers. The twenty-digit id exceeds the 64-bit maximum of
  // about 9.2 x 10^18, so it cannot be converted. The tank mix adds up to 120 percent. The last
  // body nests 200,000 arrays, enough to exhaust the stack of a parser that recurses once per
  // level.
  for (const auto& c : std::vector<Case>{
           {"POST", "/api/dive-plans", "{\"name\": "},
           {"POST", "/api/dive-plans", "\"just text\""},
           {"POST", "/api/dive-plans", R"({"name": 12})"},
           {"POST", "/api/dive-plans", R"({"name": "A", "max_depth": "deep"})"},
           {"POST", "/api/dive-plans", R"({"name": "A", "folder_id": "1 OR 1=1"})"},
           {"POST", "/api/dive-plans", R"({"max_depth": 10})"},
           {"PUT", "/api/dive-plans/1", R"({"folder_id": 1.5})"},
           {"PUT", "/api/dive-plans/99999999999999999999", R"({"folder_id": null})"},
           {"GET", "/api/dive-plans/1%20OR%201=1", ""},
           {"POST", "/api/saved-tanks", R"({"name": "T", "o2": 80, "he": 40, "volume": 12,
               "start_pressure": 200, "reserve_pressure": 50})"},
           {"POST", "/api/saved-tanks", R"({"name": "T", "o2": "32"})"},
           {"POST", "/api/dive-plan-folders", R"({"name": "   "})"},
           {"POST", "/api/saved-tank-folders", R"({})"},
           {"GET", "/api/admin/users?page=abc", ""},
           {"POST", "/api/dive-plans",
            R"({"name": "Deep", "segments": )" + std::string(200000, '[') +
                std::string(200000, ']') + "}"},
       }) {
    // The body goes out as raw text, since a Json value could not represent the broken documents.
    auto reply = call(c.method, c.path, token, c.body);
    EXPECT_GE(reply.status, 400) << c.method << " " << c.path << " " << c.body;
    // Any 4xx is accepted, but a 5xx would mean the bad input got past validation and failed
    // inside the service.
    EXPECT_LT(reply.status, 500) << c.method << " " << c.path << " " << c.body;
  }
  auto list = call("GET", "/api/dive-plans", token).body;
  // Still the two plans created at the start, so no refused creation left a record. The later one
  // is listed first.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], evil);  // stored as text, never run
  EXPECT_EQ(list[1]["name"], "Keep");
}

}  // namespace
}  // namespace vodozor::service::testing
