// Folders of saved tanks and of saved plans: list with item counts, create, rename, delete.
#include "owned.hpp"
#include "sessions.hpp"

namespace vodozor::service::detail {

// Registers list, create, rename and delete for one kind of folder; planRoutes and tankRoutes both
// call it. Both table names are pasted into the SQL text, so they must stay constants from the
// code and never come from a request.
void folderRoutes(Context& c, Router& http, const std::string& path, const char* table,
                  const char* itemTable) {
  // Copied into strings because the handlers below capture them by value and run long after this
  // call has returned.
  const std::string t = table;
  const std::string items = itemTable;
  // Folders over "plans" report plan_count; any other item table reports tank_count.
  const std::string countKey = items == "plans" ? "plan_count" : "tank_count";
  http.Get(path, c.wrap([&c, t, items, countKey](const Request& req, Response& res) {
    auto lease = c.db->read();
    const auto auth = authenticate(c, req);
    auto st = c.db->prepare("SELECT f.id, f.name, (SELECT COUNT(*) FROM " + items +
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
  http.Post(path, c.wrap([&c, t, countKey](const Request& req, Response& res) {
    const Json body = jsonObject(req);
    const auto name = recordName(body);
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    Transaction tx(*c.db);
    // Counts rows of the folder table itself, so folders have a quota apart from the items in
    // them.
    checkQuota(c, t.c_str(), auth.userId, c.opt.storage.folders);
    const auto id =
        c.db->prepare("INSERT INTO " + t + " (user_id, name) VALUES (?, ?) RETURNING id")
            .bindAll({auth.userId, name})
            .returningId();
    tx.commit();
    reply(res, 201, {{"id", id}, {"name", name}, {countKey, 0}});
  }));
  http.Put(path + R"(/(\d{1,18}))", c.wrap([&c, t](const Request& req, Response& res) {
    const Json body = jsonObject(req);
    const auto name = recordName(body);
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    // The owner is part of the WHERE clause, so a folder of another user and a missing one both
    // change 0 rows and get the same 404.
    const auto changed = c.db->prepare("UPDATE " + t + " SET name = ? WHERE id = ? AND user_id = ?")
                             .bindAll({name, pathId(req), auth.userId})
                             .run();
    if (changed == 0) throw ApiError{404, "not_found"};
    reply(res, 200, {{"id", pathId(req)}, {"name", name}});
  }));
  // Items in the folder stay, without a folder (ON DELETE SET NULL).
  http.Delete(path + R"(/(\d{1,18}))", deleteOwned(c, t));
}

}  // namespace vodozor::service::detail
