#pragma once
// What the host and the agent's keeper say to each other.
//
// The host starts `veldrane-agent-keeper -- PROGRAM ARGS...` with the agent's three
// stream pipes as its standard streams and one end of a socket pair as descriptor
// kKeeperLinkFd. The keeper starts the agent and answers exactly one line on the
// link: "started PID" once the agent's program runs, or "failed ERRNO" when it could
// not be run. The host never writes; closing its end (or ending) asks the keeper to
// end the agent and everything the agent started. The keeper's exit code is the
// agent's (128 + the signal when a signal ended it).

#include <string_view>

namespace veldrane::keeper {

inline constexpr int kKeeperLinkFd = 3;
inline constexpr std::string_view kKeeperProgramName = "veldrane-agent-keeper";
inline constexpr std::string_view kStartedWord = "started";
inline constexpr std::string_view kFailedWord = "failed";
// The keeper's own failures (bad arguments, no link): not a code an agent is likely to use.
inline constexpr int kKeeperFailureCode = 125;

}  // namespace veldrane::keeper
