// Administration: accounts and the e-mail log, for superusers only.
#include "profile.hpp"
#include "sessions.hpp"
#include "users.hpp"

#include <charconv>

namespace vodozor::service::detail {

namespace {

Json adminUserSummary(const UserRow& user) {
  return {{"id", user.id},
          {"email", user.email},
          {"name", user.name},
          {"is_email_verified", user.emailVerified},
          {"is_active", user.active},
          {"last_login", user.lastLogin ? Json(*user.lastLogin) : Json(nullptr)},
          {"date_joined", user.dateJoined}};
}

// emailSummary reads columns 0 to 7 by position and the single e-mail route reads column 8, so a
// new column belongs at the end. A query using this list must name its tables e and u.
const char* kEmailColumns =
    "e.id, e.email_type, e.status, e.subject, e.recipient_email, e.created_at, u.name, u.email, "
    "e.message_id";

Json emailSummary(const Statement& st) {
  Json email = {{"id", st.integer(0)},           {"email_type", st.text(1)},
                {"status", st.text(2)},          {"subject", st.text(3)},
                {"recipient_email", st.text(4)}, {"created_at", st.text(5)}};
  // The left join gives nulls when a log entry has no matching user; the "user" object is then
  // left out.
  if (!st.isNull(7)) email["user"] = {{"name", st.text(6)}, {"email", st.text(7)}};
  return email;
}

// No parameter means page 1. An empty value, "2x", "0" and "1000001" all answer 400; the upper
// bound also limits the offset computed from the page.
std::int64_t pageOf(const Request& req) {
  if (!req.has_param("page")) return 1;
  const auto text = req.get_param_value("page");
  std::int64_t page = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (ec != std::errc() || end != text.data() + text.size() || page < 1 || page > 1000000) {
    throw ApiError{400, "invalid_page"};
  }
  return page;
}

// An administrator never deactivates or deletes a superuser, nor their own account.
void protect(const Auth& admin, std::int64_t target, bool targetIsSuperuser) {
  if (target == admin.userId || targetIsSuperuser) throw ApiError{409, "protected_account"};
}

Json paged(Json items, std::int64_t total) {
  return {{"items", std::move(items)},
          {"total", total},
          {"pages", std::max<std::int64_t>(1, (total + kPageSize - 1) / kPageSize)}};
}

}  // namespace

// Each handler calls superuser under its lease or lock before it reads or changes a row, and a new
// route has to do the same. Query and body values are checked before that where they need no
// database.
void adminRoutes(Context& c, Router& http) {
  http.Get("/api/admin/users", c.wrap([&c](const Request& req, Response& res) {
    const auto page = pageOf(req);
    const auto search = trim(req.get_param_value("search"));
    auto lease = c.db->read();
    superuser(c, req);
    const std::string where = search.empty() ? "" : " WHERE " + likeAny({"email", "name"});
    std::vector<SqlValue> params;
    // One pattern for each column given to likeAny; the two lists have to stay the same length.
    if (!search.empty()) params = {likePattern(search), likePattern(search)};
    auto count = c.db->prepare("SELECT COUNT(*) FROM users" + where);
    // Bound before the limit and offset are appended, since the count has only the search
    // placeholders.
    count.bindAll(params);
    count.step();
    auto st = c.db->prepare(std::string("SELECT ") + kUserColumns + " FROM users" + where +
                            " ORDER BY id DESC LIMIT ? OFFSET ?");
    params.emplace_back(std::int64_t{kPageSize});
    // Page 1 starts at offset 0. Ordering by id, newest first, keeps the pages from overlapping
    // while the rows stay the same.
    params.emplace_back((page - 1) * kPageSize);
    st.bindAll(params);
    Json items = Json::array();
    while (st.step()) items.push_back(adminUserSummary(readUser(st)));
    // The count statement was stepped once and still stands on its only row, so the total can be
    // read this late.
    reply(res, 200, paged(std::move(items), count.integer(0)));
  }));
  // Builds the full view of one user for both the GET and the PUT route, and the caller must
  // already hold the lease or lock. The handlers capture it by value because this local is gone
  // once adminRoutes returns.
  auto detail = [&c](std::int64_t id, const std::string& base) {
    const auto row = findUser(c, id);
    if (!row) throw ApiError{404, "user_not_found"};
    Json user = adminUserSummary(*row);
    user["is_superuser"] = row->superuser;
    user["is_staff"] = row->superuser;
    user["language"] = row->language;
    if (row->avatarKey) {
      // The path has to match the avatar route in account.cpp, which takes the key followed by a
      // size.
      user["avatar"] = {{"medium", base + "/api/media/avatars/" + *row->avatarKey + "-medium.jpg"}};
    }
    user["diver_profile"] = profileOf(c, id);
    auto logs = c.db->prepare(std::string("SELECT ") + kEmailColumns +
                              " FROM email_logs e LEFT JOIN users u ON u.id = e.user_id WHERE "
                              "e.user_id = ? ORDER BY e.id DESC");
    logs.bind(1, id);
    Json items = Json::array();
    while (logs.step()) items.push_back(emailSummary(logs));
    // Taken before the list is moved into the answer, after which its size could no longer be
    // relied on. All of the user's e-mails are listed, without paging.
    const auto total = static_cast<std::int64_t>(items.size());
    user["email_logs"] = {{"total", total}, {"items", std::move(items)}};
    return user;
  };
  // At most 18 digits, so the id always fits a signed 64-bit integer; a longer one does not match
  // the route at all.
  http.Get(R"(/api/admin/users/(\d{1,18}))",
           c.wrap([&c, detail](const Request& req, Response& res) {
             auto lease = c.db->read();
             superuser(c, req);
             reply(res, 200, detail(pathId(req), c.baseUrl(req)));
           }));
  http.Put(R"(/api/admin/users/(\d{1,18}))",
           c.wrap([&c, detail](const Request& req, Response& res) {
             const Json body = jsonObject(req);
             // A flag that is absent or null leaves its column alone, and one that is no boolean
             // is refused before the lock is taken.
             const auto verified = optionalBool(body, "is_email_verified");
             const auto active = optionalBool(body, "is_active");
             auto lock = c.db->lock();
             const auto admin = superuser(c, req);
             const auto id = pathId(req);
             Transaction tx(*c.db);
             const auto target = detail(id, "");  // 404 for an unknown user
             // An optional equals false only when false was really sent, so the protection applies
             // to deactivating and not to a request that omits the flag or sets it to true.
             if (active == false) protect(admin, id, target["is_superuser"].get<bool>());
             if (verified) {
               c.db->prepare("UPDATE users SET is_email_verified = ? WHERE id = ?")
                   .bindAll({std::int64_t{*verified}, id})
                   .run();
             }
             if (active) {
               c.db->prepare("UPDATE users SET is_active = ? WHERE id = ?")
                   .bindAll({std::int64_t{*active}, id})
                   .run();
             }
             tx.commit();
             // Built again after the updates, still under the lock, so the answer shows what was
             // stored.
             reply(res, 200, detail(id, c.baseUrl(req)));
           }));
  http.Delete(R"(/api/admin/users/(\d{1,18}))", c.wrap([&c](const Request& req, Response& res) {
    auto lock = c.db->lock();
    const auto admin = superuser(c, req);
    const auto id = pathId(req);
    const auto user = findUser(c, id);
    if (!user) throw ApiError{404, "user_not_found"};
    // Comes after the lookup because it needs the superuser flag; an unknown id has answered 404
    // by then.
    protect(admin, id, user->superuser);
    deleteUser(c, id, user->avatarKey);
    reply(res, 200, {{"status", "deleted"}});
  }));
  http.Get("/api/admin/emails", c.wrap([&c](const Request& req, Response& res) {
    const auto page = pageOf(req);
    // The condition that always holds lets each filter add its own AND without knowing whether it
    // is the first.
    std::string where = " WHERE 1=1";
    std::vector<SqlValue> params;
    if (const auto type = req.get_param_value("email_type"); !type.empty()) {
      where += " AND e.email_type = ?";
      // Values must be added in the order in which their placeholders enter the WHERE text.
      params.emplace_back(type);
    }
    if (const auto status = req.get_param_value("status"); !status.empty()) {
      where += " AND e.status = ?";
      params.emplace_back(status);
    }
    // The alternatives are put in brackets so that they narrow the type and status filters instead
    // of competing with them.
    if (const auto search = trim(req.get_param_value("search")); !search.empty()) {
      where += " AND (" + likeAny({"e.recipient_email", "e.subject", "u.name", "u.email"}) + ")";
      // One copy of the pattern for each of the four columns searched.
      for (int i = 0; i < 4; ++i) params.emplace_back(likePattern(search));
    }
    auto lease = c.db->read();
    superuser(c, req);
    const std::string from = " FROM email_logs e LEFT JOIN users u ON u.id = e.user_id";
    // The count needs the join too, because a search may refer to the user's name and e-mail.
    auto count = c.db->prepare("SELECT COUNT(*)" + from + where);
    count.bindAll(params);
    count.step();
    auto st = c.db->prepare(std::string("SELECT ") + kEmailColumns + from + where +
                            " ORDER BY e.id DESC LIMIT ? OFFSET ?");
    params.emplace_back(std::int64_t{kPageSize});
    params.emplace_back((page - 1) * kPageSize);
    st.bindAll(params);
    Json items = Json::array();
    while (st.step()) items.push_back(emailSummary(st));
    reply(res, 200, paged(std::move(items), count.integer(0)));
  }));
  http.Get(R"(/api/admin/emails/(\d{1,18}))", c.wrap([&c](const Request& req, Response& res) {
    auto lease = c.db->read();
    superuser(c, req);
    auto st = c.db->prepare(std::string("SELECT ") + kEmailColumns +
                            " FROM email_logs e LEFT JOIN users u ON u.id = e.user_id "
                            "WHERE e.id = ?");
    st.bind(1, pathId(req));
    if (!st.step()) throw ApiError{404, "not_found"};
    Json email = emailSummary(st);
    // Column 8 is read only here; the list routes leave the message id out.
    email["sendgrid_message_id"] = nullableText(st, 8);
    auto events = c.db->prepare(
        "SELECT id, event_type, timestamp, reason FROM email_events WHERE email_id = ? "
        "ORDER BY id");
    events.bind(1, pathId(req));
    Json list = Json::array();
    while (events.step()) {
      Json event = {
          {"id", events.integer(0)}, {"event_type", events.text(1)}, {"timestamp", events.text(2)}};
      // Events without a reason get no such key, rather than a null.
      if (!events.isNull(3)) event["reason"] = events.text(3);
      list.push_back(event);
    }
    email["events"] = list;
    reply(res, 200, email);
  }));
}

}  // namespace vodozor::service::detail
