// The PostgreSQL backend of the account store (libpq): a pool of connections, statements
// prepared once per connection, and the schema migrations of that dialect.
#pragma once

#include <memory>

#include "database.hpp"

namespace vodozor::service {

std::unique_ptr<Database> openPostgres(const DatabaseSettings& settings);

}  // namespace vodozor::service
