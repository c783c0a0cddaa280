#include "vodozor/json/rebreather.hpp"

namespace vodozor {

void to_json(nlohmann::json& j, const LoopComposition& loop) {
  j = {{"o2", loop.o2}, {"he", loop.he}, {"n2", loop.n2}};
}

}  // namespace vodozor
