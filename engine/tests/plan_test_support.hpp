// Builders and compact schedule texts for the planner tests: a schedule is compared whole as one
// readable line, so a failure shows every stop that moved.
#pragma once

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "vodozor/dive_planner.hpp"

namespace vodozor::testing {

// Gases carry the names written here, so that schedules read the same whatever the name factory.
inline GasMix named(GasMix gas, std::string name) {
  gas.name = std::move(name);
  return gas;
}
inline GasMix bottomGas(double o2, double he, std::string name) {
  return named(createGasMix(o2, he, true, false), std::move(name));
}
inline GasMix decoGas(double o2, double he, std::string name) {
  return named(createGasMix(o2, he, false, true, kDefaultDecoPpo2), std::move(name));
}

inline Tank tank(const GasMix& gas, double volume, double pressure, double reserve = 50,
                 std::optional<std::string> name = std::nullopt) {
  return createTank(gas, volume, pressure, reserve, std::move(name));
}

// Air in a 24 L tank at 232 bar, plus the given extra tanks.
inline std::vector<Tank> airAnd(std::vector<Tank> extra = {}) {
  std::vector<Tank> tanks{tank(bottomGas(21, 0, "Air"), 24, 232)};
  tanks.insert(tanks.end(), extra.begin(), extra.end());
  return tanks;
}
inline Tank ean50Stage() { return tank(decoGas(50, 0, "EAN50"), 11, 200); }
inline Tank oxygenStage() { return tank(decoGas(100, 0, "Oxygen"), 7, 200); }

inline DivePlanInput dive(double depth, double minutes, std::vector<Tank> tanks,
                          const std::function<void(DivePlanInput&)>& adjust = {}) {
  DivePlanInput input;
  input.maxDepth = depth;
  input.bottomTime = minutes;
  input.tanks = std::move(tanks);
  if (adjust) adjust(input);
  return input;
}

inline DiveLevel level(double depth, double duration, int order,
                       std::optional<std::string> gasId = std::nullopt) {
  return {"level-" + std::to_string(order), depth, duration, order, std::move(gasId)};
}

inline std::string n(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Appends `item` to `text`, separated by `separator` after the first item.
inline void join(std::string& text, const std::string& separator, const std::string& item) {
  if (!text.empty()) text += separator;
  text += item;
}

// "18:2@26 15:2@29 ..." (depth:minutes@arrival run time).
inline std::string stopsText(const DivePlanResult& plan) {
  std::string text;
  for (const auto& stop : plan.decoStops) {
    join(text, " ", n(stop.depth) + ":" + n(stop.duration) + "@" + n(stop.runTime));
  }
  return text;
}

// Stops without run times: "18:2 15:2 ...".
inline std::string stopLengths(const DivePlanResult& plan) {
  std::string text;
  for (const auto& stop : plan.decoStops) {
    join(text, " ", n(stop.depth) + ":" + n(stop.duration));
  }
  return text;
}

// "descent 0-3 0>40 Air | bottom 3-23 40 Air | ..."
inline std::string segmentsText(const DivePlanResult& plan) {
  std::string text;
  for (const auto& s : plan.segments) {
    const std::string depth =
        s.startDepth == s.endDepth ? n(s.startDepth) : n(s.startDepth) + ">" + n(s.endDepth);
    text += (text.empty() ? "" : " | ") + s.type + " " + n(s.startTime) + "-" + n(s.endTime) + " " +
            depth + " " + s.gasName;
  }
  return text;
}

// "21@26 Air>EAN50 | ..." (depth@time from>to).
inline std::string switchesText(const DivePlanResult& plan) {
  std::string text;
  for (const auto& s : plan.gasSwitches) {
    text += (text.empty() ? "" : " | ") + n(s.depth) + "@" + n(s.time) + " " + s.fromGasName + ">" +
            s.toGasName;
  }
  return text;
}

// Codes of the errors other than gas shortage (long test dives outgrow their tanks).
inline std::string planErrors(const DivePlanResult& plan) {
  std::string text;
  for (const auto& m : plan.errors) {
    if (m.code != "INSUFFICIENT_GAS") join(text, " ", m.code);
  }
  return text;
}

inline std::string codes(const std::vector<PlanMessage>& messages) {
  std::string text;
  for (const auto& m : messages) join(text, " ", m.code);
  return text;
}

}  // namespace vodozor::testing
