// Throughput of the agent output relay.
//
//   relay_bench [--data FILE] [--lines N] [--line-bytes B] [--huge-mib M]
//
// FILE (generated when missing) holds N JSON lines of about B bytes, like the agent's
// streamed events. Each measurement starts `cat FILE` as a child and reads its stdout
// through a pipe:
//   floor       the pipe alone: large reads, only counting line feeds
//   relay core  relay_lines (8 KiB reads, framing, UTF-8 check, JSON payload) into a
//               sink that only counts: the host's share of delivering events
//   huge line   one line of M MiB through the relay core
// Besides the human summary, every figure is printed as a key=value line for scripts.

#include "platform/pipe_io.hpp"
#include "platform/process.hpp"
#include "rpc/line_relay.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Options {
  std::string data = (fs::temp_directory_path() / "veldrane-relay-bench.jsonl").string();
  long lines = 200'000;
  long line_bytes = 200;
  long huge_mib = 16;
};

[[noreturn]] void usage(const char* problem) {
  std::fprintf(stderr, "relay_bench: %s\nusage: relay_bench [--data FILE] [--lines N] [--line-bytes B] [--huge-mib M]\n",
               problem);
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) usage("missing value");
    const char* value = argv[++i];
    if (arg == "--data") o.data = value;
    else if (arg == "--lines") o.lines = std::atol(value);
    else if (arg == "--line-bytes") o.line_bytes = std::atol(value);
    else if (arg == "--huge-mib") o.huge_mib = std::atol(value);
    else usage("unknown option");
  }
  if (o.lines <= 0 || o.line_bytes < 64) usage("need --lines > 0 and --line-bytes >= 64");
  return o;
}

// Lines like the agent's model.delta events, padded to the requested size.
void generate(const std::string& path, long lines, long line_bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string line;
  for (long i = 0; i < lines; ++i) {
    line = "{\"type\":\"model.delta\",\"tabId\":\"tab-1\",\"seq\":" + std::to_string(i) + ",\"text\":\"";
    const std::string_view filler = "Streaming answer text with \\\"quotes\\\" and \xC3\xA9 accents. ";
    while (static_cast<long>(line.size()) + static_cast<long>(filler.size()) + 2 < line_bytes) line += filler;
    while (static_cast<long>(line.size()) + 2 < line_bytes) line += 'x';
    line += "\"}\n";
    out << line;
  }
}

void generate_huge(const std::string& path, long mib) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block(1 << 20, 'a');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
  for (long i = 0; i < mib; ++i) out << block;
  out << '\n';
}

veldrane::platform::PipedChild cat(const std::string& path) {
  auto spawned = veldrane::platform::spawn_piped({"cat", {path}, std::nullopt});
  if (!spawned.child) {
    std::fprintf(stderr, "relay_bench: %s\n", spawned.error.c_str());
    std::exit(1);
  }
  spawned.child->stdin_write.reset();
  return std::move(*spawned.child);
}

class CountingSink : public veldrane::EventSink {
 public:
  void emit(std::string_view, std::string payload_json) override {
    events.fetch_add(1, std::memory_order_relaxed);
    payload_bytes.fetch_add(payload_json.size(), std::memory_order_relaxed);
  }
  std::atomic<long> events{0};
  std::atomic<long> payload_bytes{0};
};

struct Figures {
  double seconds;
  long lines;
};

Figures floor_cat(const std::string& path) {
  const auto start = Clock::now();
  auto child = cat(path);
  std::vector<char> buffer(1 << 16);
  long lines = 0;
  for (long n; (n = veldrane::platform::read_some(child.stdout_read.get(), buffer)) > 0;) {
    for (long i = 0; i < n; ++i) lines += buffer[static_cast<std::size_t>(i)] == '\n';
  }
  child.process.wait();
  return {std::chrono::duration<double>(Clock::now() - start).count(), lines};
}

Figures relay_core(const std::string& path) {
  CountingSink sink;
  const auto start = Clock::now();
  auto child = cat(path);
  veldrane::rpc::relay_lines(std::move(child.stdout_read), veldrane::rpc::kAgentStdout, sink,
                             std::make_shared<veldrane::EventSource>());
  child.process.wait();
  return {std::chrono::duration<double>(Clock::now() - start).count(), sink.events.load()};
}

void report(const char* label, const char* key, Figures f, double bytes) {
  const double lines_per_s = f.lines / f.seconds;
  const double mb_per_s = bytes / 1e6 / f.seconds;
  std::printf("%-12s %8.3f s  %10ld lines  %12.0f lines/s  %8.1f MB/s\n", label, f.seconds, f.lines, lines_per_s,
              mb_per_s);
  std::printf("%s_seconds=%.6f\n%s_lines=%ld\n%s_lines_per_second=%.0f\n%s_mb_per_second=%.2f\n", key, f.seconds,
              key, f.lines, key, lines_per_s, key, mb_per_s);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  if (!fs::exists(o.data)) generate(o.data, o.lines, o.line_bytes);
  const double bytes = static_cast<double>(fs::file_size(o.data));
  std::printf("data_file=%s\ndata_bytes=%.0f\n", o.data.c_str(), bytes);

  report("floor (cat)", "floor_cat", floor_cat(o.data), bytes);
  report("relay core", "relay_core", relay_core(o.data), bytes);

  if (o.huge_mib > 0) {
    const std::string huge = o.data + ".huge";
    if (!fs::exists(huge) || fs::file_size(huge) != static_cast<std::uintmax_t>(o.huge_mib) * (1 << 20) + 1) {
      generate_huge(huge, o.huge_mib);
    }
    report("huge line", "huge_line", relay_core(huge), static_cast<double>(fs::file_size(huge)));
  }
  std::fflush(stdout);
  return 0;
}
