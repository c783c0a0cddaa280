// JSON form of the core records (environment, gases, tissues), camelCase field names.
// Writing is exact; reading goes through json/read.hpp and fails with json_read::JsonReadError
// naming the field. nlohmann finds these by argument-dependent lookup: json j = gas;
// j.get<GasMix>().
//
// Lenient reading, on purpose:
// - Environment: missing or null fields take the defaults ("salt", altitude 0).
// - GasMix: only `o2` is required. `he` defaults to 0; `n2` is always recomputed as
//   100 - o2 - he (a stored n2 is ignored); a missing `name` comes from gasMixName, `mod` from
//   maxOperatingDepth at 1.4, `minDepth` as the factory sets it; `isBottomGas` defaults to true,
//   `isDecoGas` to false and a missing `id` becomes a fresh random UUID.
//   o2 and he must each lie within 0..100 and together not exceed 100.
// Everything else is strict: a wrong type or a non-finite number is an error.
#pragma once

#include <nlohmann/json.hpp>

#include "vodozor/ceiling.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/json/read.hpp"

namespace vodozor {

void to_json(nlohmann::json& j, const Environment& environment);
void from_json(const nlohmann::json& j, Environment& environment);

void to_json(nlohmann::json& j, const GasMix& gas);
void from_json(const nlohmann::json& j, GasMix& gas);

void to_json(nlohmann::json& j, const TissueState& state);
void from_json(const nlohmann::json& j, TissueState& state);

void to_json(nlohmann::json& j, const GasSafety& safety);
void from_json(const nlohmann::json& j, GasSafety& safety);

void to_json(nlohmann::json& j, const GasColor& color);
void from_json(const nlohmann::json& j, GasColor& color);

void to_json(nlohmann::json& j, const GasPreset& preset);
void from_json(const nlohmann::json& j, GasPreset& preset);

}  // namespace vodozor
