// Folders of saved tanks and of saved plans: list with item counts, create, rename, delete.
#include "common.hpp"

namespace vodozor::service::detail {

void Service::folderRoutes(const std::string& path, const char* table, const char* itemTable) {
  const std::string t = table;
  const std::string items = itemTable;
  const std::string countKey = items == "plans" ? "plan_count" : "tank_count";
  http_.Get(path, wrap([this, t, items, countKey](const Request& req, Response& res) {
              auto lease = db_->read();
              const auto auth = authenticate(req);
              auto st = db_->prepare("SELECT f.id, f.name, (SELECT COUNT(*) FROM " + items +
                                     " i WHERE i.folder_id = f.id) FROM " + t +
                                     " f WHERE f.user_id = ? ORDER BY f.id");
              st.bind(1, auth.userId);
              Json list = Json::array();
              while (st.step()) {
                Json folder = {{"id", st.integer(0)}, {"name", st.text(1)}};
                folder[countKey] = st.integer(2);
                list.push_back(folder);
              }
              sortByName(list);
              reply(res, 200, list);
            }));
  http_.Post(path, wrap([this, t, countKey](const Request& req, Response& res) {
               const Json body = jsonObject(req);
               const auto name = recordName(body);
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               Transaction tx(*db_);
               checkQuota(t.c_str(), auth.userId, opt_.storage.folders);
               const auto id =
                   db_->prepare("INSERT INTO " + t + " (user_id, name) VALUES (?, ?) RETURNING id")
                       .bindAll({auth.userId, name})
                       .returningId();
               tx.commit();
               reply(res, 201, {{"id", id}, {"name", name}, {countKey, 0}});
             }));
  http_.Put(path + R"(/(\d{1,18}))", wrap([this, t](const Request& req, Response& res) {
              const Json body = jsonObject(req);
              const auto name = recordName(body);
              auto lock = db_->lock();
              const auto auth = authenticate(req);
              const auto changed =
                  db_->prepare("UPDATE " + t + " SET name = ? WHERE id = ? AND user_id = ?")
                      .bindAll({name, pathId(req), auth.userId})
                      .run();
              if (changed == 0) throw ApiError{404, "not_found"};
              reply(res, 200, {{"id", pathId(req)}, {"name", name}});
            }));
  // Items in the folder stay, without a folder (ON DELETE SET NULL).
  http_.Delete(path + R"(/(\d{1,18}))", deleteOwned(t));
}

}  // namespace vodozor::service::detail
