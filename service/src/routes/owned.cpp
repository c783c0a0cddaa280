/*
 * Guards and writes rows that belong to one account, on behalf of the plan, tank, folder and share
 * routes. Table names arrive as parameters and become part of the SQL text, while ids and values
 * are bound. Failures leave as ApiError, so a handler runs these checks in sequence and reaches
 * its commit when none of them threw. deleteOwned tests ownership within its DELETE, whereas
 * updateOwned checks it first and then writes by id alone.
 */
#include "owned.hpp"

#include "sessions.hpp"

namespace vodozor::service::detail {

// Call after ownFolder has accepted the value: the conversion here does not itself check that the
// JSON holds an integer.
SqlValue folderValue(const Json& folderId) {
  return folderId.is_null() ? SqlValue(nullptr) : SqlValue(folderId.get<std::int64_t>());
}

bool onlyFolderId(const Json& body) { return body.size() == 1 && body.contains("folder_id"); }

// The account lock comes before the count is read; otherwise two creations could both see the last
// free place.
void checkQuota(Context& c, const char* table, std::int64_t userId, int max) {
  c.db->lockAccount(userId);
  // Kept by the database's triggers with every insert and delete of `table`.
  auto st = c.db->prepare("SELECT count FROM owned_counts WHERE user_id = ? AND kind = ?");
  st.bindAll({userId, std::string(table)});
  // No count row passes, like a count of zero. With max 50, a count of 49 lets one more in and 50
  // is refused.
  if (st.step() && st.integer(0) >= max) throw ApiError{409, "quota_exceeded"};
}

std::string storedDocument(Context& c, const Json& document) {
  auto text = dump(document);
  // Measures bytes of the serialised text, not characters; a document exactly at the limit is
  // accepted.
  if (text.size() > c.opt.storage.maxDocumentBytes) throw ApiError{413, "document_too_large"};
  return text;
}

void ownFolder(Context& c, const char* table, std::int64_t userId, const Json& folderId) {
  if (folderId.is_null()) return;
  // A number written with a fraction, such as 3.0, is not a JSON integer and is refused as well.
  if (!folderId.is_number_integer()) throw ApiError{400, "invalid_folder_id"};
  auto st = c.db->prepare(std::string("SELECT 1 FROM ") + table + " WHERE id = ? AND user_id = ?");
  st.bindAll({folderId.get<std::int64_t>(), userId});
  if (!st.step()) throw ApiError{404, "folder_not_found"};
}

void requireOwned(Context& c, const std::string& table, std::int64_t id, std::int64_t userId) {
  auto exists = c.db->prepare("SELECT 1 FROM " + table + " WHERE id = ? AND user_id = ?");
  exists.bindAll({id, userId});
  if (!exists.step()) throw ApiError{404, "not_found"};
}

Handler deleteOwned(Context& c, const std::string& table) {
  return c.wrap([&c, table](const Request& req, Response& res) {
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    const auto deleted = c.db->prepare("DELETE FROM " + table + " WHERE id = ? AND user_id = ?")
                             .bindAll({pathId(req), auth.userId})
                             .run();
    if (deleted == 0) throw ApiError{404, "not_found"};
    reply(res, 200, {{"status", "deleted"}});
  });
}

void updateOwned(Context& c, const Request& req, Response& res, const OwnedTable& owned,
                 const std::optional<Json>& folderId,
                 const std::function<void(std::int64_t id)>& update) {
  auto lock = c.db->lock();
  const auto auth = authenticate(c, req);
  const auto id = pathId(req);
  Transaction tx(*c.db);
  // Must precede both writes, since the folder UPDATE below and the callbacks passed in select the
  // row by id without the user.
  requireOwned(c, owned.table, id, auth.userId);
  if (folderId) {
    ownFolder(c, owned.folderTable, auth.userId, *folderId);
    c.db->prepare(std::string("UPDATE ") + owned.table + " SET folder_id = ? WHERE id = ?")
        .bind(1, folderValue(*folderId))
        .bind(2, id)
        .run();
  }
  // Runs in the same transaction as the move, so the new folder and the new contents are committed
  // together.
  if (update) update(id);
  tx.commit();
  reply(res, 200, {{"id", id}});
}

}  // namespace vodozor::service::detail
