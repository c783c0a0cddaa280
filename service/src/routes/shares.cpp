// Shared plans: a signed-in user publishes a copy; anyone with the token reads it.
#include "common.hpp"

namespace vodozor::service::detail {

void Service::shareRoutes() {
  http_.Post("/api/shared-plans", wrap([this](const Request& req, Response& res) {
               Json body = jsonObject(req);
               body.erase("id");
               body.erase("folder_id");
               if (body.contains("name") && !body["name"].is_string())
                 throw ApiError{400, "invalid_name"};
               const auto document = storedDocument(body);
               const auto token = randomToken();
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               Transaction tx(*db_);
               checkQuota("shared_plans", auth.userId, opt_.storage.shares);
               db_->prepare(
                      "INSERT INTO shared_plans (token, user_id, document, created_at) VALUES (?, "
                      "?, ?, ?)")
                   .bindAll({token, auth.userId, document, isoTime(now())})
                   .run();
               tx.commit();
               reply(res, 201, {{"share_token", token}});
             }));
  http_.Get(R"(/api/shared-plans/([A-Za-z0-9_-]{1,128}))",
            wrap([this](const Request& req, Response& res) {
              auto lease = db_->read();
              auto st = db_->prepare(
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
