#pragma once
// The test process's own resident memory, for tests that show it stays bounded.

#include <cstddef>
#include <fstream>
#include <string>

namespace veldrane::rpc::testing {

// VmRSS or VmHWM (the peak) from /proc/self/status, in MiB; 0 when unknown.
inline std::size_t status_mib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1)) / 1024;
  }
  return 0;
}

inline std::size_t resident_mib() { return status_mib("VmRSS"); }
inline std::size_t peak_resident_mib() { return status_mib("VmHWM"); }

// Starts a new peak from the current resident size (Linux: "5" to clear_refs).
inline void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace veldrane::rpc::testing
