// Saved tanks and their folders.
#include "common.hpp"

namespace vodozor::service::detail {

namespace {

struct TankFields {
  Json data;
  bool hasFolder = false;
  Json folderId;
};

TankFields readTank(const Json& body) {
  TankFields tank;
  tank.data["name"] = recordName(body);
  auto number = [&](const char* key, double min, double max) {
    const auto value = optionalNumber(body, key);
    if (!value || *value < min || *value > max) throw ApiError{400, std::string("invalid_") + key};
    tank.data[key] = body.at(key);
  };
  number("o2", 1, 100);
  number("he", 0, 99);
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

void Service::tankRoutes() {
  auto tankJson = [](const Statement& st) {
    Json tank = Json::parse(st.text(2));
    tank["id"] = st.integer(0);
    tank["folder_id"] = nullableInteger(st, 1);
    return tank;
  };
  http_.Get("/api/saved-tanks", wrap([this, tankJson](const Request& req, Response& res) {
              auto lease = db_->read();
              const auto auth = authenticate(req);
              auto st = db_->prepare(
                  "SELECT id, folder_id, data FROM saved_tanks WHERE user_id = ? ORDER BY id");
              st.bind(1, auth.userId);
              Json list = Json::array();
              while (st.step()) list.push_back(tankJson(st));
              sortByName(list);
              reply(res, 200, list);
            }));
  http_.Get(R"(/api/saved-tanks/(\d{1,18}))",
            wrap([this, tankJson](const Request& req, Response& res) {
              auto lease = db_->read();
              const auto auth = authenticate(req);
              auto st = db_->prepare(
                  "SELECT id, folder_id, data FROM saved_tanks WHERE id = ? AND user_id = ?");
              st.bindAll({pathId(req), auth.userId});
              if (!st.step()) throw ApiError{404, "not_found"};
              reply(res, 200, tankJson(st));
            }));
  http_.Post("/api/saved-tanks", wrap([this](const Request& req, Response& res) {
               const auto tank = readTank(jsonObject(req));
               auto lock = db_->lock();
               const auto auth = authenticate(req);
               Transaction tx(*db_);
               ownFolder("tank_folders", auth.userId, tank.folderId);
               checkQuota("saved_tanks", auth.userId, opt_.storage.tanks);
               const auto id =
                   db_->prepare(
                          "INSERT INTO saved_tanks (user_id, folder_id, data) VALUES "
                          "(?, ?, ?) RETURNING id")
                       .bindAll({auth.userId, folderValue(tank.folderId), dump(tank.data)})
                       .returningId();
               tx.commit();
               reply(res, 201, {{"id", id}});
             }));
  http_.Put(
      R"(/api/saved-tanks/(\d{1,18}))", wrap([this](const Request& req, Response& res) {
        const Json body = jsonObject(req);
        const bool move = onlyFolderId(body);
        const auto tank = move ? TankFields{Json(), true, body.at("folder_id")} : readTank(body);
        auto lock = db_->lock();
        const auto auth = authenticate(req);
        const auto id = pathId(req);
        requireOwned("saved_tanks", id, auth.userId);
        Transaction tx(*db_);
        if (tank.hasFolder) {
          moveToFolder("saved_tanks", "tank_folders", id, auth.userId, tank.folderId);
        }
        if (!move) {
          db_->prepare("UPDATE saved_tanks SET data = ? WHERE id = ?")
              .bindAll({dump(tank.data), id})
              .run();
        }
        tx.commit();
        reply(res, 200, {{"id", id}});
      }));
  http_.Delete(R"(/api/saved-tanks/(\d{1,18}))", deleteOwned("saved_tanks"));
  folderRoutes("/api/saved-tank-folders", "tank_folders", "saved_tanks");
}

}  // namespace vodozor::service::detail
