// Saved tanks and their folders.
#include "owned.hpp"
#include "sessions.hpp"

namespace vodozor::service::detail {

namespace {

// hasFolder tells a body without folder_id from one that sends null, since folderId is null in
// both cases.
struct TankFields {
  Json data;
  bool hasFolder = false;
  Json folderId;
};

// Builds the stored tank from known keys, so anything else in the body is dropped, unlike a plan's
// document. folder_id is kept out of data because it has its own column.
TankFields readTank(const Json& body) {
  TankFields tank;
  tank.data["name"] = recordName(body);
  // A missing value fails like one out of range, which makes these five numbers mandatory; both
  // bounds are allowed. The body's own JSON value is copied, so 21 is stored as 21 and not as
  // 21.0.
  auto number = [&](const char* key, double min, double max) {
    const auto value = optionalNumber(body, key);
    if (!value || *value < min || *value > max) throw ApiError{400, std::string("invalid_") + key};
    tank.data[key] = body.at(key);
  };
  number("o2", 1, 100);
  number("he", 0, 99);
  // Each share can be in range while the mix is impossible: o2 50 and he 60 make 110 and are
  // refused, o2 21 and he 35 make 56 and pass. Runs after both number calls, which establish that
  // the keys exist and are numeric.
  if (body.at("o2").get<double>() + body.at("he").get<double>() > 100) {
    throw ApiError{400, "invalid_he"};
  }
  number("volume", 0.1, 1000);
  number("start_pressure", 0, 1000);
  number("reserve_pressure", 0, 1000);
  const auto count = optionalInteger(body, "tank_count").value_or(1);
  if (count < 1 || count > 100) throw ApiError{400, "invalid_tank_count"};
  tank.data["tank_count"] = count;
  tank.data["is_bottom_gas"] = optionalBool(body, "is_bottom_gas").value_or(true);
  tank.data["is_deco_gas"] = optionalBool(body, "is_deco_gas").value_or(false);
  if (body.contains("folder_id")) {
    tank.hasFolder = true;
    tank.folderId = body.at("folder_id");
  }
  return tank;
}

}  // namespace

void tankRoutes(Context& c, Router& http) {
  // Expects the columns id, folder_id, data in that order, as both queries below select them. The
  // id and folder are set from the columns because data does not hold them and a move changes just
  // the column.
  auto tankJson = [](const Statement& st) {
    Json tank = Json::parse(st.text(2));
    tank["id"] = st.integer(0);
    tank["folder_id"] = nullableInteger(st, 1);
    return tank;
  };
  http.Get("/api/saved-tanks", c.wrap([&c, tankJson](const Request& req, Response& res) {
    auto lease = c.db->read();
    const auto auth = authenticate(c, req);
    auto st =
        c.db->prepare("SELECT id, folder_id, data FROM saved_tanks WHERE user_id = ? ORDER BY id");
    st.bind(1, auth.userId);
    Json list = Json::array();
    while (st.step()) list.push_back(tankJson(st));
    sortByName(list);
    reply(res, 200, list);
  }));
  http.Get(R"(/api/saved-tanks/(\d{1,18}))",
           c.wrap([&c, tankJson](const Request& req, Response& res) {
             auto lease = c.db->read();
             const auto auth = authenticate(c, req);
             auto st = c.db->prepare(
                 "SELECT id, folder_id, data FROM saved_tanks WHERE id = ? AND user_id = ?");
             st.bindAll({pathId(req), auth.userId});
             if (!st.step()) throw ApiError{404, "not_found"};
             reply(res, 200, tankJson(st));
           }));
  http.Post("/api/saved-tanks", c.wrap([&c](const Request& req, Response& res) {
    // Validated before the lock is taken, so a bad body is answered without holding the database.
    const auto tank = readTank(jsonObject(req));
    auto lock = c.db->lock();
    const auto auth = authenticate(c, req);
    Transaction tx(*c.db);
    // A body without folder_id leaves this null, which passes the check and is stored as no
    // folder.
    ownFolder(c, "tank_folders", auth.userId, tank.folderId);
    checkQuota(c, "saved_tanks", auth.userId, c.opt.storage.tanks);
    const auto id = c.db->prepare(
                            "INSERT INTO saved_tanks (user_id, folder_id, data) VALUES "
                            "(?, ?, ?) RETURNING id")
                        .bindAll({auth.userId, folderValue(tank.folderId), dump(tank.data)})
                        .returningId();
    tx.commit();
    reply(res, 201, {{"id", id}});
  }));
  http.Put(R"(/api/saved-tanks/(\d{1,18}))", c.wrap([&c](const Request& req, Response& res) {
    const Json body = jsonObject(req);
    // A body holding nothing but folder_id skips readTank, which would reject it for lacking a
    // name and the gas figures.
    const bool move = onlyFolderId(body);
    // For a move, data stays null and hasFolder is true, so {"folder_id": null} takes the tank out
    // of its folder. A full body without folder_id leaves the tank where it is.
    const auto tank = move ? TankFields{Json(), true, body.at("folder_id")} : readTank(body);
    const auto folderId = tank.hasFolder ? std::optional<Json>(tank.folderId) : std::nullopt;
    updateOwned(c, req, res, {"saved_tanks", "tank_folders"}, folderId, [&](std::int64_t id) {
      // Without this return a move would overwrite the stored tank with the empty data made above.
      if (move) return;
      c.db->prepare("UPDATE saved_tanks SET data = ? WHERE id = ?")
          .bindAll({dump(tank.data), id})
          .run();
    });
  }));
  http.Delete(R"(/api/saved-tanks/(\d{1,18}))", deleteOwned(c, "saved_tanks"));
  folderRoutes(c, http, "/api/saved-tank-folders", "tank_folders", "saved_tanks");
}

}  // namespace vodozor::service::detail
