// Records a user owns (plans, tanks, folders, shares): ownership checks, quotas, folders, and
// the shared DELETE and PUT of an owned row.
#pragma once

#include <functional>

#include "context.hpp"

namespace vodozor::service::detail {

// A table of owned rows and the table of their folders.
struct OwnedTable {
  const char* table;
  const char* folderTable;
};

// A folder id from a body (null or an integer) as a column value.
SqlValue folderValue(const Json& folderId);
// A body that only moves a record to another folder.
bool onlyFolderId(const Json& body);
// 409 quota_exceeded when the user already has `max` rows in `table`. Inside a transaction:
// holds the account until it ends, so parallel creations cannot pass the quota together.
void checkQuota(Context& c, const char* table, std::int64_t userId, int max);
// A plan document as stored; 413 document_too_large past the storage limit.
std::string storedDocument(Context& c, const Json& document);
// 404 folder_not_found unless `folderId` is null or one of the user's folders in `table`.
void ownFolder(Context& c, const char* table, std::int64_t userId, const Json& folderId);
// 404 unless the row `id` of `table` belongs to the user.
void requireOwned(Context& c, const std::string& table, std::int64_t id, std::int64_t userId);
// DELETE of an owned row addressed by the path id.
Handler deleteOwned(Context& c, const std::string& table);
// PUT of an owned row addressed by the path id, in one transaction: 404 unless it is the
// user's; when `folderId` is given, moves the row there (after checking the folder is the
// user's); then `update(id)` writes the rest (not called for a body that only moves the row).
// Answers {"id": id}.
void updateOwned(Context& c, const Request& req, Response& res, const OwnedTable& owned,
                 const std::optional<Json>& folderId,
                 const std::function<void(std::int64_t id)>& update);

}  // namespace vodozor::service::detail
