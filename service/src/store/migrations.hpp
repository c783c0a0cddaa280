// The schema migrations of both backends, one list (see migrations.cpp).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vodozor::service {

// One version step of the schema in each dialect; an empty text: nothing to do there.
struct Migration {
  std::string_view sqlite;
  std::string_view postgres;
};

// Every step, oldest first: a database at version N (0 when new) runs entries N onwards and is
// then at version migrations().size().
std::span<const Migration> migrations();

// Throws DatabaseError, saying so, when `version` is newer than this program knows: it would
// misread or damage a schema written by a later version.
void refuseNewerSchema(std::size_t version);

}  // namespace vodozor::service
