#include "platform/kept_process.hpp"

#include "keeper/keeper_protocol.hpp"
#include "platform/paths.hpp"
#include "platform/pipe_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <system_error>

namespace veldrane::platform {
namespace {

namespace kp = veldrane::keeper;

// The keeper answers as soon as the agent's program runs; a keeper that says nothing
// for this long is broken, and the page must not wait on it forever.
constexpr int kAnswerTimeoutMs = 10'000;

KeptSpawnResult kept_failure(int error_number) {
  return {std::nullopt, "spawn: " + error_text(error_number), error_number};
}

// Reads up to the first line feed; none on end of file, error or timeout.
std::optional<std::string> read_answer(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  while (line.size() < 64) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeeperAnswer> parse_keeper_answer(std::string_view line) {
  const auto blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view word = line.substr(0, blank);
  const std::string_view number = line.substr(blank + 1);
  long value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size() || value <= 0) return std::nullopt;
  if (word == kp::kStartedWord) return KeeperAnswer{true, value};
  if (word == kp::kFailedWord) return KeeperAnswer{false, value};
  return std::nullopt;
}

KeptSpawnResult spawn_kept(const SpawnRequest& request, const std::filesystem::path& keeper) {
  if (request.program.empty()) return kept_failure(ENOENT);
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return kept_failure(errno);
  FileDescriptor host_end(ends[0]);
  FileDescriptor keeper_end(ends[1]);
  // The keeper's end goes to its descriptor 3, so it must not be 3 already.
  if (keeper_end.get() <= kp::kKeeperLinkFd) {
    const int lifted = ::fcntl(keeper_end.get(), F_DUPFD_CLOEXEC, kp::kKeeperLinkFd + 1);
    if (lifted < 0) return kept_failure(errno);
    keeper_end.reset(lifted);
  }

  SpawnRequest through_keeper{keeper.string(), {"--", program_path(request)}, request.working_dir, keeper_end.get()};
  through_keeper.arguments.insert(through_keeper.arguments.end(), request.arguments.begin(), request.arguments.end());
  SpawnResult spawned = spawn_piped(through_keeper);
  keeper_end.reset();  // the keeper's alone now, so the host sees its end
  if (!spawned.child) return {std::nullopt, spawned.error, spawned.error_number};
  PipedChild& piped = *spawned.child;

  const auto line = read_answer(host_end.get());
  const auto answer = line ? parse_keeper_answer(*line) : std::nullopt;
  if (answer && answer->started) {
    return {KeptChild{std::move(piped), std::move(host_end), static_cast<pid_t>(answer->value)}, {}, 0};
  }
  // The keeper ends by itself once it has answered; one that did not answer is ended here.
  if (!answer) piped.process.kill_tree();
  piped.process.wait_for(std::chrono::milliseconds(kAnswerTimeoutMs));
  return kept_failure(answer ? static_cast<int>(answer->value) : EIO);
}

std::optional<std::filesystem::path> installed_keeper() {
  const auto folder = executable_dir();
  if (!folder) return std::nullopt;
  std::filesystem::path keeper = *folder / std::string(kp::kKeeperProgramName);
  if (::access(keeper.c_str(), X_OK) != 0) return std::nullopt;
  return keeper;
}

}  // namespace veldrane::platform
