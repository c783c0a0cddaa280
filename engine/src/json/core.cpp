#include "vodozor/json/core.hpp"

#include "fields.hpp"

#include <string>

namespace vodozor {

using json_read::JsonReadError;
using json_read::Object;

namespace {

void requirePercent(double value, const char* field) {
  if (value < 0 || value > 100) throw JsonReadError(field, "must be between 0 and 100");
}

void readCompartments(const Object& object, const char* field,
                      std::array<double, kCompartments>& pressures) {
  const nlohmann::json& array = object.require(field);
  if (!array.is_array() || array.size() != kCompartments) {
    throw JsonReadError(field, "must be an array of " + std::to_string(kCompartments) + " numbers");
  }
  for (int i = 0; i < kCompartments; ++i) {
    pressures[i] =
        json_read::finiteNumber(array[i], std::string(field) + "[" + std::to_string(i) + "]");
  }
}

}  // namespace

void to_json(nlohmann::json& j, const Environment& environment) {
  j = {{"waterType", environment.waterType}, {"altitude", environment.altitude}};
}

void from_json(const nlohmann::json& j, Environment& environment) {
  const Environment defaults;
  const Object object(j);
  environment.waterType = object.text("waterType", defaults.waterType);
  environment.altitude = object.number("altitude", defaults.altitude);
}

void to_json(nlohmann::json& j, const GasMix& gas) {
  j = {{"id", gas.id},
       {"name", gas.name},
       {"o2", gas.o2},
       {"he", gas.he},
       {"n2", gas.n2},
       {"isBottomGas", gas.isBottomGas},
       {"isDecoGas", gas.isDecoGas},
       {"mod", gas.mod},
       {"minDepth", gas.minDepth}};
}

void from_json(const nlohmann::json& j, GasMix& gas) {
  const Object object(j);
  const double o2 = object.number("o2");
  const double he = object.number("he", 0);
  requirePercent(o2, "o2");
  requirePercent(he, "he");
  if (o2 + he > 100) throw JsonReadError("he", "plus o2 must not exceed 100");
  // The factory fills every derived field; given fields then take precedence.
  const bool isBottomGas = object.boolean("isBottomGas", true);
  const bool isDecoGas = object.boolean("isDecoGas", false);
  const GasMix made = createGasMix(o2, he, isBottomGas, isDecoGas);
  gas = made;
  gas.id = object.text("id", made.id);
  gas.name = object.text("name", made.name);
  gas.mod = object.integer("mod", made.mod);
  gas.minDepth = object.integer("minDepth", made.minDepth);
}

void to_json(nlohmann::json& j, const TissueState& state) { j = json_write::tree(state); }

void from_json(const nlohmann::json& j, TissueState& state) {
  const Object object(j);
  readCompartments(object, "n2", state.n2);
  readCompartments(object, "he", state.he);
}

void to_json(nlohmann::json& j, const GasSafety& safety) {
  j = {{"isSafe", safety.isSafe},
       {"ppo2", safety.ppo2},
       {"isHypoxic", safety.isHypoxic},
       {"isHyperoxic", safety.isHyperoxic},
       {"warnings", safety.warnings}};
}

void from_json(const nlohmann::json& j, GasSafety& safety) {
  const Object object(j);
  safety.isSafe = object.boolean("isSafe");
  safety.ppo2 = object.number("ppo2");
  safety.isHypoxic = object.boolean("isHypoxic");
  safety.isHyperoxic = object.boolean("isHyperoxic");
  safety.warnings.clear();
  const nlohmann::json& warnings = object.require("warnings");
  if (!warnings.is_array()) throw JsonReadError("warnings", "must be an array");
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    if (!warnings[i].is_string()) {
      throw JsonReadError("warnings[" + std::to_string(i) + "]", "must be a string");
    }
    safety.warnings.push_back(warnings[i].get<std::string>());
  }
}

void to_json(nlohmann::json& j, const GasColor& color) {
  j = {{"colorClass", color.colorClass}, {"color", color.color}};
}

void from_json(const nlohmann::json& j, GasColor& color) {
  const Object object(j);
  color.colorClass = object.text("colorClass");
  color.color = object.text("color");
}

void to_json(nlohmann::json& j, const GasPreset& preset) {
  j = {{"name", preset.name}, {"o2", preset.o2}, {"he", preset.he}};
}

void from_json(const nlohmann::json& j, GasPreset& preset) {
  const Object object(j);
  preset.name = object.text("name");
  preset.o2 = object.number("o2");
  preset.he = object.number("he");
}

}  // namespace vodozor
