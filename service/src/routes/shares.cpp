// Shared plans: a signed-in user publishes a copy; anyone with the token reads it; the owner
// lists their shares and revokes them. Only the token's digest is stored, so the database alone
// gives no link away.
#include "owned.hpp"
#include "sessions.hpp"

namespace vodozor::service::detail {

void shareRoutes(Context& c, Router& http) {
  http.Post("/api/shared-plans", c.wrap([&c](const Request& req, Response& res) {
    Json body = jsonObject(req);
    body.erase("id");
    body.erase("folder_id");
    if (body.contains("name") && !body["name"].is_string()) throw ApiError{400, "invalid_name"};
    // The name the owner's list shows; one that cleans to nothing is listed as unnamed.
    SqlValue name = nullptr;
    if (body.contains("name")) {
      try {
        name = cleanName(body["name"].get<std::string>(), "name", 200);
      } catch (const ApiError&) {
      }
    }
    const auto document = storedDocument(c, body);
    const auto token = randomToken();
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    Transaction tx(*c.db);
    checkQuota(c, "shared_plans", auth.userId, c.opt.storage.shares);
    auto insert = c.db->prepare(
        "INSERT INTO shared_plans (token_hash, user_id, name, document, created_at) VALUES (?, "
        "?, ?, ?, ?) RETURNING id");
    insert.bindAll({shareTokenHash(token), auth.userId, name, document, isoTime(c.now())});
    insert.step();
    const auto id = insert.integer(0);
    insert.run();
    tx.commit();
    reply(res, 201, {{"share_token", token}, {"id", id}});
  }));
  // The signed-in user's shares, newest first: what each link shows, never the link itself.
  http.Get("/api/shared-plans", c.wrap([&c](const Request& req, Response& res) {
    auto lease = c.db->read();
    const auto auth = authenticate(c, req);
    auto st = c.db->prepare(
        "SELECT id, name, created_at FROM shared_plans WHERE user_id = ? ORDER BY created_at "
        "DESC, id DESC");
    st.bind(1, auth.userId);
    Json list = Json::array();
    while (st.step()) {
      list.push_back(
          {{"id", st.integer(0)}, {"name", nullableText(st, 1)}, {"created_at", st.text(2)}});
    }
    reply(res, 200, list);
  }));
  // Revoking a share: its link answers 404 from now on.
  http.Delete(R"(/api/shared-plans/(\d{1,18}))", deleteOwned(c, "shared_plans"));
  http.Get(R"(/api/shared-plans/([A-Za-z0-9_-]{1,128}))",
           c.wrap([&c](const Request& req, Response& res) {
             auto lease = c.db->read();
             auto st = c.db->prepare(
                 "SELECT s.document, s.created_at, u.name FROM shared_plans s JOIN users u ON "
                 "u.id = s.user_id WHERE s.token_hash = ?");
             st.bind(1, shareTokenHash(req.matches[1].str()));
             if (!st.step()) throw ApiError{404, "not_found"};
             Json plan = Json::parse(st.text(0));
             plan["share_token"] = req.matches[1].str();
             plan["created_at"] = st.text(1);
             if (!trim(st.text(2)).empty()) plan["shared_by_name"] = st.text(2);
             reply(res, 200, plan);
           }));
}

}  // namespace vodozor::service::detail
