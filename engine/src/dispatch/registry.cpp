// Builds the function table from every group. Add one line per group source file here.
#include "function_table.hpp"

namespace vodozor::dispatch {

void registerPlanFunctions(FunctionTable& table);
void registerToolFunctions(FunctionTable& table);
void registerRebreatherFunctions(FunctionTable& table);
void registerContingencyFunctions(FunctionTable& table);
void registerReplayFunctions(FunctionTable& table);

const FunctionTable& functionTable() {
  static const FunctionTable table = [] {
    FunctionTable built;
    registerCoreFunctions(built);
    registerPlanFunctions(built);
    registerToolFunctions(built);
    registerRebreatherFunctions(built);
    registerContingencyFunctions(built);
    registerReplayFunctions(built);
    return built;
  }();
  return table;
}

}  // namespace vodozor::dispatch
