// Saved dive plans and their folders.
#include "owned.hpp"
#include "sessions.hpp"

namespace vodozor::service::detail {

namespace {

// What readPlan extracts from a request body. The SqlValue members start as null, so a figure the
// body lacks is stored as NULL and not as 0.
struct PlanFields {
  std::string name;
  Json document;
  SqlValue circuitType = nullptr;
  SqlValue maxDepth = nullptr;
  SqlValue bottomTime = nullptr;
  SqlValue totalRuntime = nullptr;
};

// The document is kept as sent; the list columns are read from it.
PlanFields readPlan(Json body) {
  PlanFields plan;
  plan.name = recordName(body, "name", 200);
  // Gives a list column its value, or NULL when the body has no such number.
  auto number = [&](const char* key) -> SqlValue {
    const auto value = optionalNumber(body, key);
    return value ? SqlValue(*value) : SqlValue(nullptr);
  };
  plan.maxDepth = number("max_depth");
  plan.bottomTime = number("bottom_time");
  plan.totalRuntime = number("total_runtime");
  if (auto circuit = optionalString(body, "circuit_type")) {
    if (*circuit != "open" && *circuit != "closed") throw ApiError{400, "invalid_circuit_type"};
    plan.circuitType = *circuit;
  }
  // These belong to the row, not the document: the folder can change without the document being
  // rewritten, and the single-plan GET fills them in from the columns. This has to happen after
  // the columns are read and before the body is moved away.
  body.erase("id");
  body.erase("folder_id");
  body.erase("folder_name");
  plan.document = std::move(body);
  return plan;
}

// Keeps a figure that was never given as null, distinct from a real 0.
Json columnValue(const Statement& st, int column) {
  return st.isNull(column) ? Json(nullptr) : Json(st.real(column));
}

}  // namespace

void planRoutes(Context& c, Router& http) {
  http.Get("/api/dive-plans", c.wrap([&c](const Request& req, Response& res) {
    auto lease = c.db->read();
    const auto auth = authenticate(c, req);
    // The LEFT JOIN keeps plans that are in no folder; their folder_id and folder_name come out
    // null.
    auto st = c.db->prepare(
        "SELECT p.id, p.name, p.folder_id, f.name, p.circuit_type, p.max_depth, p.bottom_time, "
        "p.total_runtime, p.created_at, p.updated_at FROM plans p LEFT JOIN plan_folders f ON "
        "f.id = p.folder_id WHERE p.user_id = ? ORDER BY p.id DESC");
    st.bind(1, auth.userId);
    Json list = Json::array();
    while (st.step()) {
      // A plan saved without a circuit type has NULL in that column and is listed as "open".
      list.push_back({{"id", st.integer(0)},
                      {"name", st.text(1)},
                      {"folder_id", nullableInteger(st, 2)},
                      {"folder_name", nullableText(st, 3)},
                      {"circuit_type", st.isNull(4) ? Json("open") : Json(st.text(4))},
                      {"max_depth", columnValue(st, 5)},
                      {"bottom_time", columnValue(st, 6)},
                      {"total_runtime", columnValue(st, 7)},
                      {"created_at", st.text(8)},
                      {"updated_at", st.text(9)}});
    }
    reply(res, 200, list);
  }));
  http.Get(R"(/api/dive-plans/(\d{1,18}))", c.wrap([&c](const Request& req, Response& res) {
    auto lease = c.db->read();
    const auto auth = authenticate(c, req);
    auto st = c.db->prepare(
        "SELECT p.id, p.name, p.folder_id, f.name, p.document, p.created_at, p.updated_at FROM "
        "plans p LEFT JOIN plan_folders f ON f.id = p.folder_id WHERE p.id = ? AND p.user_id = "
        "?");
    st.bindAll({pathId(req), auth.userId});
    if (!st.step()) throw ApiError{404, "not_found"};
    // The stored document is the base and the columns are laid over it, so the row's name, folder
    // and times win over keys of the same name that the client sent inside the document.
    Json plan = Json::parse(st.text(4));
    plan["id"] = st.integer(0);
    plan["name"] = st.text(1);
    plan["folder_id"] = nullableInteger(st, 2);
    plan["folder_name"] = nullableText(st, 3);
    plan["created_at"] = st.text(5);
    plan["updated_at"] = st.text(6);
    reply(res, 200, plan);
  }));
  http.Post("/api/dive-plans", c.wrap([&c](const Request& req, Response& res) {
    const Json body = jsonObject(req);
    // Taken from the body before readPlan, whose result no longer carries it. When creating, a
    // missing folder_id means the same as null: no folder.
    const Json folderId = body.value("folder_id", Json(nullptr));
    auto plan = readPlan(body);
    // Parsing, validation and the size check are finished before the database lock is taken, so a
    // bad or oversized body does not hold it.
    const auto document = storedDocument(c, plan.document);
    const auto stamp = isoTime(c.now());
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    Transaction tx(*c.db);
    // The folder is checked before the quota, so a request failing both gets 404 folder_not_found,
    // not 409.
    ownFolder(c, "plan_folders", auth.userId, folderId);
    checkQuota(c, "plans", auth.userId, c.opt.storage.plans);
    // The same stamp is bound twice, so a new plan starts with created_at equal to updated_at.
    const auto id =
        c.db->prepare(
                "INSERT INTO plans (user_id, folder_id, name, circuit_type, max_depth, "
                "bottom_time, total_runtime, document, created_at, updated_at) VALUES (?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
            .bindAll({auth.userId, folderValue(folderId), plan.name, plan.circuitType,
                      plan.maxDepth, plan.bottomTime, plan.totalRuntime, document, stamp, stamp})
            .returningId();
    tx.commit();
    reply(res, 201, {{"id", id}, {"name", plan.name}});
  }));
  http.Put(R"(/api/dive-plans/(\d{1,18}))", c.wrap([&c](const Request& req, Response& res) {
    const Json body = jsonObject(req);
    std::optional<PlanFields> plan;
    std::string document;
    // A body of just {"folder_id": 7} moves the plan: it needs no name, and document and
    // updated_at stay as they were. With another key, as in {"folder_id": 7, "name": "Reef"}, it
    // is a full replacement, and a max_depth left out becomes NULL.
    if (!onlyFolderId(body)) {
      plan = readPlan(body);
      document = storedDocument(c, plan->document);
    }
    // Absent and null differ here: without the key the plan stays in its folder, while an explicit
    // null takes it out.
    const auto folderId =
        body.contains("folder_id") ? std::optional<Json>(body["folder_id"]) : std::nullopt;
    // The callback captures locals by reference, which holds because updateOwned calls it before
    // returning. The id it receives has already been checked against the user.
    updateOwned(c, req, res, {"plans", "plan_folders"}, folderId, [&](std::int64_t id) {
      if (!plan) return;
      c.db->prepare(
              "UPDATE plans SET name = ?, circuit_type = ?, max_depth = ?, bottom_time = ?, "
              "total_runtime = ?, document = ?, updated_at = ? WHERE id = ?")
          .bindAll({plan->name, plan->circuitType, plan->maxDepth, plan->bottomTime,
                    plan->totalRuntime, document, isoTime(c.now()), id})
          .run();
    });
  }));
  http.Delete(R"(/api/dive-plans/(\d{1,18}))", deleteOwned(c, "plans"));
  folderRoutes(c, http, "/api/dive-plan-folders", "plan_folders", "plans");
}

}  // namespace vodozor::service::detail
