/*
 * Gives the core records their nlohmann conversions in both directions, and completes a gas mix
 * once its fields have been read.
 */
#include "vodozor/json/core.hpp"

#include "field_lists.hpp"

namespace vodozor {

void afterRead(Reader& reader, GasMix& gas, const Present& present) {
  const auto requirePercent = [&reader](double value, const char* field) {
    if (value < 0 || value > 100) reader.failField(field, "must be between 0 and 100");
  };
  requirePercent(gas.o2, "o2");
  requirePercent(gas.he, "he");
  if (gas.o2 + gas.he > 100) reader.failField("he", "plus o2 must not exceed 100");
  // The factory fills every derived field; given fields then take precedence.
  const GasMix made = createGasMix(gas.o2, gas.he, gas.isBottomGas, gas.isDecoGas);
  // The read values must be set aside before the factory's gas replaces them. With o2 32 and mod
  // 30 given, mod stays 30 while id, name and minDepth come from the factory.
  const GasMix given = std::move(gas);
  gas = made;
  if (present.has("id")) gas.id = given.id;
  if (present.has("name")) gas.name = given.name;
  if (present.has("mod")) gas.mod = given.mod;
  if (present.has("minDepth")) gas.minDepth = given.minDepth;
}

VODOZOR_JSON_FROM_FIELDS(Environment)
VODOZOR_JSON_FROM_FIELDS(GasMix)
VODOZOR_JSON_FROM_FIELDS(TissueState)
VODOZOR_JSON_FROM_FIELDS(GasSafety)
VODOZOR_JSON_FROM_FIELDS(GasColor)
VODOZOR_JSON_FROM_FIELDS(GasPreset)

}  // namespace vodozor
