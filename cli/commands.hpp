// The subcommands of vodozor-cli. Each takes the arguments after its own name and returns the
// process exit code. To add one: declare it here, implement it in its own <name>_command.cpp and
// add a line to the table in main.cpp.
#pragma once

namespace vodozor::cli {

// Exit codes shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;  // bad command line, bad input, engine error

// call <function>: JSON arguments on stdin, the result JSON on stdout.
int runCallCommand(int argc, char** argv);
// plan: plans a dive.
int runPlanCommand(int argc, char** argv);
// replay: replays a logged dive from a UDDF or Subsurface file.
int runReplayCommand(int argc, char** argv);

}  // namespace vodozor::cli
