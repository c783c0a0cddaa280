// The PostgreSQL backend of the account store (libpq): a pool of connections shared by every
// instance of the service, statements prepared once per connection, locks of an account across
// instances. Only the store and its tests include this; the routes see database.hpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "database.hpp"

namespace vodozor::service {

std::unique_ptr<Database> openPostgres(const DatabaseSettings& settings);

// The SQL text a PostgreSQL server takes for `sql`: `?N` becomes `$N` and a bare `?` the number
// after the largest so far (as SQLite numbers them); quoted text is left alone. `count` receives
// the number of parameters.
std::string postgresPlaceholders(std::string_view sql, int& count);

}  // namespace vodozor::service
