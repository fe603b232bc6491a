#pragma once
// HTTP(S) requests of the updater, with libcurl: the manifest into memory and
// the package into a file. Both are bounded in time and size, run on the
// calling thread (a worker, never the main loop) and stop early when asked to.

#include "update/status.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veldrane::update {

struct FetchLimits {
  long connect_timeout_ms = 10'000;
  // The whole manifest request, redirects included.
  long manifest_timeout_ms = 20'000;
  std::uint64_t manifest_max_bytes = 1 << 20;
  // A package may be large and the link slow, so it has no overall deadline;
  // a transfer slower than this many bytes per second for stall_seconds is stalled.
  long stall_bytes_per_second = 1024;
  long stall_seconds = 30;
  // Refused beyond this, whatever the server announces.
  std::uint64_t package_max_bytes = std::uint64_t(1) << 30;
};

struct FetchOptions {
  FetchLimits limits;
  // Plain http is for test builds against a local server; releases use https only.
  bool allow_http = false;
  std::string user_agent = "Veldrane";
  // Set from another thread to stop the transfer soon.
  const std::atomic<bool>* cancel = nullptr;
};

// Must be called once on the main thread before any request (libcurl's global set-up).
void init_http();

Result<std::string> fetch_text(const std::string& url, const FetchOptions& options);

struct DownloadObserver {
  // Once, when the response starts: its announced length, if any.
  std::function<void(std::optional<std::uint64_t> total)> started;
  // For each block of bytes written.
  std::function<void(std::uint64_t length)> received;
  // Once the whole body is in (before anything checks it).
  std::function<void()> finished;
};

// Writes the response body to `fd` (at its current offset) and answers the number
// of bytes written. Fails when the body is cut off, exceeds what the server
// announced or the limit, the server answers an error, stalls or cannot be reached.
Result<std::uint64_t> download_to_file(const std::string& url, int fd, const FetchOptions& options,
                                       const DownloadObserver& observer);

}  // namespace veldrane::update
