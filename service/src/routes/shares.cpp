// Shared plans: a signed-in user publishes a copy; anyone with the token reads it.
#include "owned.hpp"
#include "sessions.hpp"

namespace vodozor::service::detail {

void shareRoutes(Context& c, Router& http) {
  http.Post("/api/shared-plans", c.wrap([&c](const Request& req, Response& res) {
    Json body = jsonObject(req);
    body.erase("id");
    body.erase("folder_id");
    if (body.contains("name") && !body["name"].is_string()) throw ApiError{400, "invalid_name"};
    const auto document = storedDocument(c, body);
    const auto token = randomToken();
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    Transaction tx(*c.db);
    checkQuota(c, "shared_plans", auth.userId, c.opt.storage.shares);
    c.db->prepare(
            "INSERT INTO shared_plans (token, user_id, document, created_at) VALUES (?, "
            "?, ?, ?)")
        .bindAll({token, auth.userId, document, isoTime(c.now())})
        .run();
    tx.commit();
    reply(res, 201, {{"share_token", token}});
  }));
  http.Get(R"(/api/shared-plans/([A-Za-z0-9_-]{1,128}))",
           c.wrap([&c](const Request& req, Response& res) {
             auto lease = c.db->read();
             auto st = c.db->prepare(
                 "SELECT s.document, s.created_at, u.name FROM shared_plans s JOIN users u ON "
                 "u.id = s.user_id WHERE s.token = ?");
             st.bind(1, req.matches[1].str());
             if (!st.step()) throw ApiError{404, "not_found"};
             Json plan = Json::parse(st.text(0));
             plan["share_token"] = req.matches[1].str();
             plan["created_at"] = st.text(1);
             if (!trim(st.text(2)).empty()) plan["shared_by_name"] = st.text(2);
             reply(res, 200, plan);
           }));
}

}  // namespace vodozor::service::detail
